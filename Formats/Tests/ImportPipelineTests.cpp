// The import: how each kind of file settles (content type, stored encoding,
// alert), the progress alert on the virtual clock, the DOC and DOCX worker
// with its cancel, and the EPUB questions, with the app's alerts as the
// import presenter; without one, an import shows nothing.
#include "Formats/Converters/VLNTextConverter.hpp"

#include "Editor/Pages/VLNImportAlertPresenter.hpp"

#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Formats/Testing/CompoundFileWriter.hpp"
#include "Formats/Tests/EpubTestSupport.hpp"
#include "Platform/Data/Testing/StoreFixture.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Services/PhotoLibrary.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/Text/StyledTextDocument.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"
#include "Editor/TextRules/VLNEditorSettings.hpp"

#include <gtest/gtest.h>

namespace {

using formats::testing::utf8;
// Expected titles are looked up by key like the alerts' own, so rewording a string in the
// resources doesn't break a test. SetUp must have set the bundle path first.
ns::String localized(const char* key) { return ns::LocalizedString(ns::String(key)); }

// Sets up the store, the bundle, the font settings and the converter's static hooks. The hooks
// belong to the class and not to one converter, so whatever a test registers must be taken out
// again in TearDown.
class ImportPipelineTest : public cd::testing::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        ns::Bundle::setMainBundlePath(EDITOR_RESOURCES_DIR);
        auto defaults = ns::UserDefaults::standardUserDefaults();
        // A fixed font face and size, so imported text gets its base font from known settings and
        // not from whatever an earlier test stored.
        defaults->setObject_forKey(ns::String(u"HelveticaNeue"), VLN_Settings_FontFace);
        defaults->setInteger_forKey(18, VLN_Settings_FontSize);
        ns::ErrorPtr error;
        auto model = VLNStoreModel::managedObjectModel(std::nullopt, &error);
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, so
        // TearDown has to cope with a setup that stopped half way.
        ASSERT_TRUE(model) << (error ? utf8(error->description()) : "");
        auto failure = open(model);
        ASSERT_FALSE(failure) << utf8(failure->description());
        // The list of shown alerts is static; an alert left by an earlier test would be taken for
        // this one's by lastAlert().
        NYXAlertView::getShownAlertViewsList().clear();
        VLNTextConverter::setImportPresenter(std::make_shared<VLNImportAlertPresenter>());
    }
    void TearDown() override {
        // Takes out every hook a test may have set, including lambdas that capture the fixture or
        // a test's locals and would dangle after it. The store fixture is torn down last, in the
        // reverse order of SetUp.
        VLNTextConverter::setImportQueueFactory(nullptr);
        VLNTextConverter::registerEpubReader(nullptr);
        VLNTextConverter::setFailurePresenter(nullptr);
        VLNTextConverter::setImportPresenter(nullptr);
        NYXAlertView::getShownAlertViewsList().clear();
        ns::Bundle::setMainBundlePath(u"");
        StoreFixture::TearDown();
    }

    // A document with a remote document, and a local copy with the extension holding the bytes.
    VLNDocumentPtr document(const std::string& extension, const std::optional<ns::Data>& bytes) {
        auto made = VLNDocument::insertIntoManagedObjectContext(context);
        made->setPRemoteDocument(VLNRemoteDocument::insertIntoManagedObjectContext(context));
        // An empty extension leaves the document without a relative path and so without a local
        // copy. The test of a book without a local copy uses this.
        if (!extension.empty()) {
            const ns::String relative = ns::String("Auto-Backups/copy." + extension);
            made->setPRelativePath(relative);
            auto& files = ns::FileManager::defaultManager();
            files.createDirectoryAtPath_withIntermediateDirectories_error(VLNDocument::backupFolderPath(), true, nullptr);
            // Without bytes the document still has its path, but no file is written there.
            if (bytes) bytes->writeToFile_options_error(*made->pPath(), 0, nullptr);
        }
        return made;
    }

    struct Outcome {
        VLNTextConverterObjectPtr converter;
        VLNTextConverting::ConverterPtr completed;  // what the completion received
        int completions = 0;
    };
    Outcome import(const std::optional<ns::Data>& bytes, const VLNDocumentPtr& owner) {
        // Shared with the completion, which holds its own reference: if the wait below gives up, a
        // late call still has a place to write.
        auto outcome = std::make_shared<Outcome>();
        outcome->converter = VLNTextConverter::initWithContent_forVLNDocument_withCompletion(
            bytes, owner, [outcome](const VLNTextConverting::ConverterPtr& converter) {
                ++outcome->completions;
                outcome->completed = converter;
            });
        runUntil([outcome] { return outcome->completions > 0; }, 30);
        // The completion must receive the same converter object that the start of the import
        // returned.
        EXPECT_EQ(outcome->completed.get(), outcome->converter.get());
        return *outcome;
    }
    // Returns null when no alert was shown or the newest one is of another class. The list it
    // reads is cleared by the tests between cases, so it answers for the current case.
    static std::shared_ptr<NYXAlertView> lastAlert() {
        auto& shown = NYXAlertView::getShownAlertViewsList();
        return shown.empty() ? nullptr : std::dynamic_pointer_cast<NYXAlertView>(shown.back());
    }
    // No alert gives "", the same value the case tables use for "no alert expected", so both
    // situations go through one comparison.
    static std::string alertTitle() {
        auto alert = lastAlert();
        return alert ? utf8(alert->title().value_or(u"")) : "";
    }
    // The progress alert the import keeps while it shows, if any.
    static std::shared_ptr<NYXAlertView> progressAlert(const VLNTextConverterObjectPtr& converter) {
        // Null both when no progress is kept and when it is of another kind than the app's
        // progress alert.
        auto progress = std::dynamic_pointer_cast<VLNImportProgressAlert>(converter->pProgress());
        return progress ? progress->pAlert() : nullptr;
    }
    static std::optional<ns::UInteger> storedEncoding(const VLNDocumentPtr& owner) { return owner->pRemoteDocument()->pEncoding(); }
    static ns::Data bytes(const std::string& text) { return ns::Data::fromString(text); }
    static ns::Data file(const std::string& name) {
        return *ns::Data::dataWithContentsOfFile_error(ns::String(std::string(TEST_DATA_DIR) + "/" + name), nullptr);
    }
    // Goes through a real temporary archive and reads it back, so the import sees a well-formed
    // zip instead of a bare signature.
    static ns::Data zipOf(const std::vector<formats::testing::ZipEntry>& entries) {
        return *ns::Data::dataWithContentsOfFile_error(ns::String(formats::testing::writeTemporaryZip("entries.zip", entries)), nullptr);
    }
    // Wraps the body in the prolog, document type and en-note element of a complete note, so a
    // case only spells out the markup it is about.
    static ns::String note(const std::string& body) {
        return ns::String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE en-note SYSTEM \"" +
                          utf8(cVLNENML2SystemIdentifier) + "\">\n<en-note>" + body + "</en-note>");
    }
};

TEST_F(ImportPipelineTest, EachKindOfFileSettlesWithItsTypeEncodingAndAlert) {
    struct Case {
        const char* name;
        std::string extension;
        std::optional<ns::Data> bytes;
        ns::Integer type;
        std::optional<ns::UInteger> encoding;  // the remote document's, when the case stores one
        const char* alert;                     // title key, or "" for none
        const char* text;                      // a piece of the text, for editable results
    };
    const std::string html = "<html><body><p>Hello <b>bold</b> world</p></body></html>";
    // Content outweighs the extension where it can: words named .doc settle as text, and a .txt
    // that mentions <html is read as HTML. Markup is applied when its tag is present, so "**bold**
    // words" loses its asterisks. A note with a table can't become editable text and settles as a
    // preview. The garbage bytes are given with their length, 11, because they begin with a zero
    // byte that would end a plain C string at once.
    const Case cases[] = {
        {"absentBytes", "", std::nullopt, VLNContentTypeStyledText, ns::UTF8StringEncoding, "", ""},
        {"plainText", "txt", bytes("Plain words."), VLNContentTypeStyledText, ns::UTF8StringEncoding, "", "Plain words."},
        {"html", "html", bytes(html), VLNContentTypeStyledText, std::nullopt, "", "Hello bold world"},
        {"textMentioningHtml", "txt", bytes("A note about the <html tag and more."), VLNContentTypeStyledText, std::nullopt, "",
         "A note about the"},
        {"rtf", "rtf", bytes("{\\rtf1\\ansi Hello {\\b bold}.\\par}"), VLNContentTypeStyledText, std::nullopt, "", "Hello bold."},
        {"losslessNote", "enex", ns::Data::fromString(utf8(note("<div>One line of the note</div>"))), VLNContentTypeStyledText,
         std::nullopt, "", "One line of the note"},
        {"noteWithTable", "enex", ns::Data::fromString(utf8(note("<table><tr><td>x</td></tr></table>"))), VLNContentTypePreview,
         std::nullopt, "", ""},
        {"markupWithTag", "txt", ns::Data::fromString("**bold** words\n" + utf8(cZVMarkdownTag)), VLNContentTypeStyledText, ns::UTF8StringEncoding, "",
         "bold words"},
        {"plainTextAsDoc", "doc", bytes("Just text saved as a document."), VLNContentTypeStyledText, ns::UTF8StringEncoding, "",
         "Just text saved"},
        {"garbage", "bin", ns::Data("\x00\xa2\xa3\xa4\xa5\xa6\xa8\xa9\xb0\xb1\x00", 11),
         VLNContentTypeNone, std::nullopt, "VLN_FileNotReadableTitle", ""},
        {"epubWithoutReader", "epub", bytes("PK\x03\x04 not really a book"), VLNContentTypePreview, std::nullopt,
         "VLN_ConversionError_EPUB_Title", ""},
        // Made by pandoc: read by the book reader, then the question about its metadata.
        {"pandocEpub", "epub", file("extraction/pandoc-book.epub"), VLNContentTypeStyledText, std::nullopt,
         "VLN_EPUB_Title_ImportMetaData", "Some text of the book."},
        // A zip named as a DOCX is reported as a DOCX that cannot be read, never as a book.
        {"brokenDocx", "docx", bytes("PK\x03\x04 no parts"), VLNContentTypePreview, std::nullopt, "VLN_ConversionError_DOCX_Title", ""},
        {"zipOfOtherFiles", "zip", zipOf({{"picture.png", "not a book"}, {"notes.txt", "words"}}), VLNContentTypePreview, std::nullopt,
         "VLN_FileNotReadableTitle", ""},
        // A book that is no archive at all fails as a book instead of reading as text.
        {"epubOfPlainWords", "epub", bytes("Some words that are not a book."), VLNContentTypePreview, std::nullopt,
         "VLN_ConversionError_EPUB_Title", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, or a case that expects no alert would find the title of the one
        // before.
        NYXAlertView::getShownAlertViewsList().clear();
        auto owner = document(c.extension, c.bytes);
        Outcome outcome = import(c.bytes, owner);
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_EQ(outcome.converter->pContentType(), c.type);
        // A case without an encoding makes no claim about the stored one; it isn't checked to be
        // absent.
        if (c.encoding) {
            EXPECT_EQ(storedEncoding(owner), c.encoding);
        }
        EXPECT_EQ(alertTitle(), std::string(c.alert).empty() ? "" : utf8(localized(c.alert)));
        if (c.type == VLNContentTypeStyledText) {
            ASSERT_TRUE(outcome.converter->getPlainString());
            // An empty expected piece is found at position 0, so absentBytes passes here with an
            // empty text.
            EXPECT_NE(utf8(*outcome.converter->getPlainString()).find(c.text), std::string::npos) << utf8(*outcome.converter->getPlainString());
            EXPECT_TRUE(outcome.converter->getBaseFont());
        } else {
            // A preview or an unreadable file must offer no text at all, not even an empty string.
            EXPECT_FALSE(outcome.converter->getPlainString()) << utf8(outcome.converter->getPlainString().value_or(u""));
        }
    }
}

// The decoder reads a real book's zip bytes as 8-bit text, so the book is
// recognised on its decoded text as the order of tests has it; the test of
// the bytes themselves only serves zip bytes that decode to nothing.
TEST_F(ImportPipelineTest, PandocEpubIsRecognisedOnItsDecodedText) {
    const ns::Data book = file("extraction/pandoc-book.epub");
    // Passed by address to the decoder, which reports the encoding it settled on; the value shows
    // up in the message if the check fails.
    ns::StringEncoding encoding = ns::UTF8StringEncoding;
    auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&book, &encoding, nullptr);
    ASSERT_TRUE(text);
    EXPECT_TRUE(NYXTextConverter::isEPUB(*text)) << "decoded as " << encoding;
}

TEST_F(ImportPipelineTest, TextInEightEncodingsKeepsItsDetectedEncoding) {
    struct Case {
        const char* name;
        const char* text;
        ns::StringEncoding encoding;
    };
    // Cases share their sentences on purpose: Windows-1252 and Mac Roman encode the same German
    // text, and the three Japanese encodings the same Japanese text. The bytes alone have to tell
    // them apart.
    const Case cases[] = {
        {"utf8", "Grüße aus Köln, où l'été est chaud.", ns::UTF8StringEncoding},
        {"utf16", "Grüße aus Köln, où l'été est chaud.", ns::UTF16StringEncoding},
        {"windows1252", "Grüße aus Köln, wo die Straßen schön sind und die Bäume grün.", ns::WindowsCP1252StringEncoding},
        {"macRoman", "Grüße aus Köln, wo die Straßen schön sind und die Bäume grün.", ns::MacOSRomanStringEncoding},
        {"shiftJIS", "日本語のテキストです。これは文字コードの判定のための文章です。", ns::ShiftJISStringEncoding},
        {"eucJP", "日本語のテキストです。これは文字コードの判定のための文章です。", ns::JapaneseEUCStringEncoding},
        {"windows1251", "Съешь же ещё этих мягких французских булок, да выпей чаю. Это русский текст.", ns::WindowsCP1251StringEncoding},
        {"iso2022jp", "日本語のテキストです。これは文字コードの判定のための文章です。", ns::ISO2022JPStringEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto encoded = ns::String(c.text).dataUsingEncoding(c.encoding);
        // Fails early if the sentence can't be written in the encoding, which would be a mistake
        // in the table and not in the detection.
        ASSERT_TRUE(encoded);
        auto owner = document("txt", encoded);
        Outcome outcome = import(encoded, owner);
        ASSERT_EQ(outcome.converter->pContentType(), VLNContentTypeStyledText);
        // The exact comparison catches an encoding that decodes without error but yields the wrong
        // letters.
        EXPECT_EQ(utf8(*outcome.converter->getPlainString()), c.text);
        EXPECT_EQ(storedEncoding(owner), c.encoding);
    }
}

TEST_F(ImportPipelineTest, ProgressAlertFromFiftyKilobytesGoesOneSecondAfterTheCompletion) {
    // The two sides of the limit: 51200 bytes, which is 50 times 1024, show no progress alert, and
    // one byte more does.
    for (std::size_t size : {std::size_t(51200), std::size_t(51201)}) {
        SCOPED_TRACE(size);
        NYXAlertView::getShownAlertViewsList().clear();
        std::string html = "<html><body><p>words</p></body></html>";
        // Position 6 is just behind "<html>". Filling up with blanks there reaches the exact size
        // without changing the text that is imported.
        html.insert(6, std::string(size - html.size(), ' '));
        Outcome outcome = import(bytes(html), document("html", std::nullopt));
        ASSERT_EQ(outcome.converter->pContentType(), VLNContentTypeStyledText);
        auto alert = progressAlert(outcome.converter);
        if (size == 51200) {
            EXPECT_FALSE(alert);
            EXPECT_TRUE(NYXAlertView::visibleAlertViews().empty());
            continue;
        }
        ASSERT_TRUE(alert);
        // The completion has already run at this point; the alert stays up with its last message
        // until the delay is over.
        EXPECT_EQ(alert->message(), localized("VLN_Import_Finalizing"));
        // 0.999 and 0.001 seconds add up to the one second after which the alert goes. Checking on
        // both sides pins the delay to that moment.
        advanceBy(0.999);
        EXPECT_EQ(NYXAlertView::visibleAlertViews().size(), 1u);
        EXPECT_TRUE(progressAlert(outcome.converter));
        advanceBy(0.001);
        EXPECT_TRUE(NYXAlertView::visibleAlertViews().empty());
        EXPECT_FALSE(progressAlert(outcome.converter));
    }
}

// Gives the import a queue that runs its work only when the test drains it. A test can thus look
// at the converter, or cancel it, between the start and the worker's first step.
class WordImportTest : public ImportPipelineTest {
protected:
    void SetUp() override {
        ImportPipelineTest::SetUp();
        // The factory stores the queue in the fixture, so a non-null member also shows that the
        // import asked for one. It captures `this` and must not outlive the fixture; the base
        // TearDown removes it.
        VLNTextConverter::setImportQueueFactory([this](const ns::String& label) {
            queue = ns::DispatchQueue::serial(label);
            queue->setStepMode(true);
            return queue;
        });
    }
    void TearDown() override {
        // Done before the base class takes the store down, so no queued import is left that could
        // run later. The pointer is null when a test brought its own factory.
        if (queue) queue->resetForTesting();
        ImportPipelineTest::TearDown();
    }
    std::shared_ptr<ns::DispatchQueue> queue;
};

TEST_F(WordImportTest, DocAndDocxImportOnTheWorkerWithTheirMarkers) {
    // A DOCX whose extension is "DOC" in capitals is read as DOCX: the content decides.
    for (const char* name : {"typical.doc", "typical.docx"}) {
        SCOPED_TRACE(name);
        const ns::Data content = file(std::string("extraction/") + name);
        auto owner = document(std::string(name) == "typical.docx" ? "DOC" : "doc", content);
        int completions = 0;
        auto converter = VLNTextConverter::initWithContent_forVLNDocument_withCompletion(
            content, owner, [&](const VLNTextConverting::ConverterPtr&) { ++completions; });
        // The call returns before any reading has been done: the type stays None until the queue
        // is drained.
        EXPECT_EQ(converter->pContentType(), VLNContentTypeNone);
        ASSERT_TRUE(queue);
        EXPECT_EQ(utf8(queue->label()), "org.velmora.pindle.importqueue");
        // The worker runs here; its completion arrives afterwards, so runUntil has to follow
        // before the counter is checked.
        queue->drain();
        runUntil([&] { return completions > 0; }, 10);
        EXPECT_EQ(completions, 1);
        ASSERT_EQ(converter->pContentType(), VLNContentTypeStyledText);
        const std::string text = utf8(*converter->getPlainString());
        EXPECT_NE(text.find("Plain first paragraph."), std::string::npos);
        // The imported text keeps marker text that starts with "<<<", next to the ordinary
        // paragraphs.
        EXPECT_NE(text.find("<<<"), std::string::npos);
        // Cleared so that the assertion on the next pass proves the factory was called again,
        // instead of finding the old queue.
        queue.reset();
    }
}

TEST_F(WordImportTest, CancelledWorkerCallsNoCompletionAndLeavesNoContent) {
    ns::Data content = file("extraction/typical.docx");
    auto owner = document("docx", content);
    // 60000 zero bytes lift the size over the 51200-byte limit for the progress alert. Without the
    // alert there would be no button to cancel with.
    ns::Data padded = ns::Data::fromString(std::string(content.asStringView()) + std::string(60000, '\0'));
    int completions = 0;
    auto converter = VLNTextConverter::initWithContent_forVLNDocument_withCompletion(
        padded, owner, [&](const VLNTextConverting::ConverterPtr&) { ++completions; });
    auto alert = progressAlert(converter);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("VLN_Import_Title"));
    // Button 0 is the alert's cancel button. The tap must come before the drain below, so that the
    // worker finds the cancel already set.
    ASSERT_TRUE(alert->tapButtonAtIndex(0));
    advanceBy(1.0);
    EXPECT_TRUE(converter->pImportCancel());
    queue->drain();
    runUntilIdle();
    // Goes well past the second after which the progress alert closes, so a completion that was
    // merely late would still be counted.
    advanceBy(2.0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(converter->pContentType(), VLNContentTypeNone);
    EXPECT_FALSE(converter->getPlainString());
    bool left = false;
    // No completion and no content would also be true of a worker that never ran. The log line
    // shows that it started and left early.
    for (const auto& line : log().lines()) left = left || line.find("Leaving thread!") != std::string::npos;
    EXPECT_TRUE(left);
}

TEST_F(WordImportTest, QueueThatCannotBeMadeSettlesAsAPreview) {
    // Replaces the factory from SetUp, so the fixture's queue stays null. The import must still
    // settle and complete once, with the alert for a DOCX that can't be read.
    VLNTextConverter::setImportQueueFactory([](const ns::String&) { return nullptr; });
    const ns::Data content = file("extraction/typical.docx");
    Outcome outcome = import(content, document("docx", content));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.converter->pContentType(), VLNContentTypePreview);
    EXPECT_EQ(alertTitle(), utf8(localized("VLN_ConversionError_DOCX_Title")));
}

TEST_F(ImportPipelineTest, RtfRewriteTurnsListLevelsIntoTabsAndHighlightsIntoBackgrounds) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // A list level becomes that many tabs behind its control word, and the tab inside the list
    // text goes: \ilvl2 gains two tabs, \ilvl0 none. The group name matches in capitals too.
    // \highlight3 becomes \cb3, but the word after an escaped backslash is plain text and stays.
    // \ilvl without a number is left alone.
    const Case cases[] = {
        {"\\ilvl2{\\listtext\t1.}", "\\ilvl2\t\t{\\listtext1.}"},
        {"\\ilvl0 a\\ilvl1{\\LISTTEXT\tb}", "\\ilvl0 a\\ilvl1\t{\\LISTTEXTb}"},
        {"\\highlight3 x \\\\highlight", "\\cb3 x \\\\highlight"},
        {"\\ilvl a", "\\ilvl a"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(VLNTextConverter::rewriteRTFForImport(ns::String(c.input))), c.expected) << c.input;
}

TEST_F(ImportPipelineTest, EpubQuestionsTakeTheMetadataAndTheCover) {
    // The length is given explicitly: 8 bytes of PNG signature and 9 of filler make 17.
    const std::string png("\x89PNG\r\n\x1a\n-picture-", 17);
    // Stands in for the real reader, so the content below only has to begin like a zip to be taken
    // for a book.
    VLNTextConverter::registerEpubReader([png](const ns::String&, const ns::Data&) {
        VLNEpubImport book;
        book.text = std::make_shared<ns::AttributedString>(ns::String(u"Chapter one."));
        book.metaData = std::make_shared<VLNExportMetaData>();
        book.metaData->setTitle(ns::String(u"A Book"));
        book.coverImages.push_back(ns::Data(png.data(), png.size()));
        return book;
    });
    auto stored = std::make_shared<VLNExportMetaData>();
    stored->setTitle(ns::String(u"Mine"));
    // A setting the book's metadata doesn't contain. It must survive when the book's title
    // replaces the stored one.
    stored->setMetaValue_forKey(ns::Id(true), cVLN_MetaDataKey_AutoChapterSplit);
    // Saved before the import, because the question is about taking the book's metadata over this
    // record.
    stored->saveMetaDataToUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);

    const ns::Data content = bytes("PK\x03\x04 a book");
    Outcome outcome = import(content, document("epub", content));
    EXPECT_EQ(outcome.converter->pContentType(), VLNContentTypeStyledText);
    EXPECT_EQ(outcome.converter->pDocumentType(), ui::HTMLTextDocumentType);
    ASSERT_EQ(alertTitle(), utf8(localized("VLN_EPUB_Title_ImportMetaData")));
    ASSERT_TRUE(lastAlert()->tapButtonAtIndex(1));  // Yes
    // The cover question comes only after the first one is answered and the clock has moved on, so
    // the second title can't be checked earlier.
    advanceBy(1.0);
    // Loaded again from user defaults: the answer has to change the saved record, not just the one
    // the reader returned.
    auto taken = VLNExportMetaData::exportMetaDataFromUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);
    EXPECT_EQ(utf8(taken->getTitle()), "A Book");
    EXPECT_TRUE(taken->getMetaValueForKey(cVLN_MetaDataKey_AutoChapterSplit).boolValue());
    ASSERT_EQ(alertTitle(), utf8(localized("VLN_EPUB_Title_CoverFound")));
    ASSERT_TRUE(lastAlert()->tapButtonAtIndex(1));
    advanceBy(1.0);
    EXPECT_EQ(svc::PhotoLibrary::sharedLibrary().imagePaths().size(), 1u);
}

TEST_F(ImportPipelineTest, EpubWithoutLocalCopySettlesAsABookThatDoesNotOpen) {
    VLNTextConverter::registerEpubReader([](const ns::String&, const ns::Data&) -> std::optional<VLNEpubImport> {
        // With no local copy there is no path to hand over. Being called at all fails the test,
        // while returning nothing lets the import finish.
        ADD_FAILURE() << "no path to read";
        return std::nullopt;
    });
    Outcome outcome = import(bytes("PK\x03\x04 a book"), document("", std::nullopt));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.converter->pContentType(), VLNContentTypePreview);
    EXPECT_EQ(alertTitle(), utf8(localized("VLN_ConversionError_EPUB_Title")));
}

}  // namespace

namespace {

// Every import leaves a record: the format it read, the encoding, the text,
// and for a failure the code and a one-line message, which names the
// reader's own reason (a limit) when there is one. The record is what the
// failure presenter gets; with another presenter set, no alert is shown.
TEST_F(ImportPipelineTest, ImportRecordCarriesFormatEncodingAndFailure) {
    std::vector<VLNImportResult> presented;
    // With this hook set, failures arrive here in place of an alert, although the import presenter
    // from SetUp is still registered.
    VLNTextConverter::setFailurePresenter([&presented](const VLNImportResult& record) { presented.push_back(record); });
    struct Case {
        const char* name;
        std::string extension;
        ns::Data bytes;
        formats::DocumentFormat format;
        VLNImportError error;
        std::string message;  // a piece of the record's message
    };
    // 2000 groups, all closed again, so the nesting depth is the only thing the reader can object
    // to.
    const std::string deepRtf = "{\\rtf1\\ansi " + std::string(2000, '{') + "x" + std::string(2000, '}') + "}";
    const Case cases[] = {
        {"plainText", "txt", bytes("Plain words."), formats::DocumentFormat::Text, VLNImportError::None, ""},
        {"html", "html", bytes("<html><body>Hi</body></html>"), formats::DocumentFormat::HTML, VLNImportError::None, ""},
        {"archive", "zip", zipOf({{"picture.png", "p"}}), formats::DocumentFormat::Zip, VLNImportError::Archive,
         utf8(localized("VLN_FileNotReadableTitle")) + ": " + utf8(localized("VLN_FileErrorArchive"))},
        {"notText", "bin", ns::Data("\x00\xa2\xa3\xa4\xa5\xa6\xa8\xa9\xb0\xb1\x00", 11), formats::DocumentFormat::Unreadable,
         VLNImportError::NotText, utf8(localized("VLN_FileNotReadableTitle")) + ": "},
        {"rtfPastTheReadersLimit", "rtf", bytes(deepRtf), formats::DocumentFormat::RTF, VLNImportError::RTFUnreadable,
         "the document passes a limit of the reader: groups nested deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presented.clear();
        NYXAlertView::getShownAlertViewsList().clear();
        Outcome outcome = import(c.bytes, document(c.extension, c.bytes));
        const VLNImportResult& record = outcome.converter->pImportResult();
        EXPECT_EQ(record.format, c.format);
        EXPECT_EQ(record.error, c.error);
        // The successful cases give an empty piece, which is always found, so they make no claim
        // about the message.
        EXPECT_NE(utf8(record.message).find(c.message), std::string::npos) << utf8(record.message);
        EXPECT_EQ(utf8(record.message).find('\n'), std::string::npos);
        EXPECT_TRUE(NYXAlertView::getShownAlertViewsList().empty());
        if (c.error == VLNImportError::None) {
            EXPECT_TRUE(presented.empty());
            ASSERT_TRUE(record.text);
            // Of the two successful cases only the plain text records an encoding; the HTML one
            // must leave it empty.
            EXPECT_EQ(record.encoding.has_value(), c.format == formats::DocumentFormat::Text);
        } else {
            // Exactly one report for each failure, and it carries the same error as the
            // converter's own record.
            ASSERT_EQ(presented.size(), 1u);
            EXPECT_EQ(presented.front().error, c.error);
        }
    }
}

}  // namespace

namespace {

// The command-line conversions and the fuzz targets import with no presenter:
// no alert of any kind, no progress to cancel, no book question answered on
// the person's behalf, and the failure is still in the record.
TEST_F(ImportPipelineTest, WithoutAPresenterAnImportShowsNothingAndKeepsItsRecord) {
    // Undoes the presenter from SetUp; everything else stays as it is for an import in the app.
    VLNTextConverter::setImportPresenter(nullptr);
    VLNTextConverter::registerEpubReader([](const ns::String&, const ns::Data&) {
        VLNEpubImport book;
        book.text = std::make_shared<ns::AttributedString>(ns::String(u"Chapter one."));
        book.metaData = std::make_shared<VLNExportMetaData>();
        book.metaData->setTitle(ns::String(u"The Book's Own"));
        return book;
    });
    auto stored = std::make_shared<VLNExportMetaData>();
    // The book brings a title of its own. With nobody to ask, the stored one has to stay, which
    // the last line of the test checks.
    stored->setTitle(ns::String(u"Mine"));
    stored->saveMetaDataToUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey);
    std::string largeHtml = "<html><body><p>words</p></body></html>";
    // Well above the 51200 bytes from which a progress alert would appear if there were a
    // presenter.
    largeHtml.insert(6, std::string(60000, ' '));
    struct Case {
        const char* name;
        std::string extension;
        ns::Data bytes;
        ns::Integer type;
        VLNImportError error;
    };
    const Case cases[] = {
        {"notText", "bin", ns::Data("\x00\xa2\xa3\xa4\xa5\xa6\xa8\xa9\xb0\xb1\x00", 11), VLNContentTypeNone, VLNImportError::NotText},
        {"largeHtml", "html", bytes(largeHtml), VLNContentTypeStyledText, VLNImportError::None},
        {"brokenDocx", "docx", bytes("PK\x03\x04 no parts"), VLNContentTypePreview, VLNImportError::NotWordDocument},
        {"book", "epub", bytes("PK\x03\x04 a book"), VLNContentTypeStyledText, VLNImportError::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = import(c.bytes, document(c.extension, c.bytes));
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_EQ(outcome.converter->pContentType(), c.type);
        EXPECT_EQ(outcome.converter->pImportResult().error, c.error);
        EXPECT_FALSE(outcome.converter->pProgress());
        // Moves past the delays after which a question or an alert would otherwise still turn up.
        advanceBy(2.0);
        EXPECT_TRUE(NYXAlertView::getShownAlertViewsList().empty());
    }
    EXPECT_EQ(utf8(VLNExportMetaData::exportMetaDataFromUserDefaultsWithKey(cVLN_ExportMetaDataUserDefaultsKey)->getTitle()), "Mine");
}

// The record names the text the import made; once the document's text is
// replaced (the page's save), the record lets it go instead of keeping a
// second text of the document alive beside the new one.
TEST_F(ImportPipelineTest, TheRecordLetsTheImportedTextGoOnceTheTextIsReplaced) {
    const ns::Data html = bytes("<html><body><p>Hello <b>bold</b> <i>world</i></p></body></html>");
    Outcome outcome = import(html, document("html", html));
    ASSERT_EQ(outcome.converter->pContentType(), VLNContentTypeStyledText);
    // A weak reference, so the test itself doesn't keep the text alive and expired() speaks for
    // the converter and its record.
    std::weak_ptr<ns::AttributedString> imported = outcome.converter->getAttributedString();
    // lock() makes a temporary owner that ends with this statement; keeping it in a variable would
    // make the expiry check below fail.
    ASSERT_EQ(outcome.converter->pImportResult().text, imported.lock()) << "the record names the imported text";

    auto replacement = std::make_shared<ns::AttributedString>(ns::String(u"Edited"));
    outcome.converter->updateAttributedString_withBaseFont(replacement, outcome.converter->getBaseFont());
    // Expires only if no owner is left: a reference kept by the converter or the record would hold
    // the old text in memory.
    EXPECT_TRUE(imported.expired());
    EXPECT_FALSE(outcome.converter->pImportResult().text);
    // Only the text leaves the record; the result of the import stays readable after the edit.
    EXPECT_EQ(outcome.converter->pImportResult().error, VLNImportError::None);
    EXPECT_EQ(*outcome.converter->getPlainString(), ns::String(u"Edited"));
}

}  // namespace
