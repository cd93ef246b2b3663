// The text page's load, editing, quick save, dirty flag, selection,
// placeholder and upload bytes, on the real converter, local storage and
// object store.
#include "Editor/Pages/Testing/PagesFixture.hpp"

#include "Platform/Data/StoreEnvironment.hpp"
#include "Platform/Foundation/Text/EncodingDetector.hpp"

namespace {

class TextPageTest : public PagesTest {};

std::string hex(const std::optional<ns::Data>& bytes, size_t count) {
    if (!bytes) return "<nil>";
    std::string out;
    const auto view = bytes->asStringView();
    for (size_t i = 0; i < std::min(count, view.size()); ++i) {
        char cell[4];
        std::snprintf(cell, sizeof cell, "%02X ", static_cast<unsigned char>(view[i]));
        out += cell;
    }
    return out;
}

TEST_F(TextPageTest, ThreeKeystrokesWithinTwoSecondsSaveOnceTwoSecondsAfterTheLast) {
    open("Start", "a.txt");
    page->beginEditing();
    page->pTextView->setSelectedRange(ns::MakeRange(5, 0));
    const int before = storeSaves;
    type("a");
    advance(0.9);
    type("b");
    advance(0.9);
    type("c");
    advance(1.99);
    EXPECT_EQ(storeSaves, before) << "saved before 2.0 s had passed after the last keystroke";
    advance(0.02);
    EXPECT_EQ(storeSaves, before + 1);
    advance(5);
    EXPECT_EQ(storeSaves, before + 1) << "one change, one save";
    // The store holds the new text, and the selection with it.
    EXPECT_EQ(page->pDocument->pTextConverter()->getAttributedString()->string(), ns::String("Startabc"));
    EXPECT_EQ(page->pDocument->pTextSelectedRange().value_or(u""), ns::StringFromRange(ns::MakeRange(8, 0)));
}

TEST_F(TextPageTest, TheFirstChangeOfAStorageDocumentMarksItDirtyOnce) {
    open("Start", "a.txt");
    auto remote = page->pDocument->pRemoteDocument();
    ASSERT_FALSE(remote->pDirty());
    page->beginEditing();
    type("x");
    EXPECT_TRUE(remote->pDirty());
    advance(2.5);  // the quick save writes the flag
    ASSERT_FALSE(remote->hasChanges());
    type("y");
    EXPECT_TRUE(remote->pDirty());
    EXPECT_FALSE(remote->isUpdated()) << "a document already dirty is not touched again";
}

TEST_F(TextPageTest, AStoredSelectionThatDoesNotFitPutsTheCaretAtTheEnd) {
    const std::string hundred(100, 'w');
    struct Case {
        const char* stored;
        ns::Range expected;
    } cases[] = {
        {"{500, 10}", ns::MakeRange(100, 0)},
        {"{95, 10}", ns::MakeRange(100, 0)},
        {"{90, 10}", ns::MakeRange(90, 10)},
        {"{3, 18446744073709551615}", ns::MakeRange(100, 0)},  // overflows
        {"{9223372036854775807, 2}", ns::MakeRange(100, 0)},
        {"not a range", ns::MakeRange(100, 0)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.stored);
        auto stored = storedPage(hundred);
        stored->pDocument()->setPTextSelectedRange(ns::String(each.stored));
        show(stored);
        EXPECT_EQ(page->pTextView->selectedRange().location, each.expected.location);
        EXPECT_EQ(page->pTextView->selectedRange().length, each.expected.length);
        page->view()->removeFromSuperview();
    }
}

TEST_F(TextPageTest, AnEmptyLocalPageShowsThePlaceholderOnlyWhileNotEditing) {
    open("");
    ASSERT_EQ(page->pTextView->text(), ns::String());
    page->beginEditing();
    page->finishEditing();
    EXPECT_EQ(page->pTextView->text(), VLNTextDocumentViewController::placeholderText());
    page->beginEditing();
    EXPECT_EQ(page->pTextView->text(), ns::String()) << "editing starts empty";
    page->finishEditing();

    // A page bound to a storage file never shows it.
    page->view()->removeFromSuperview();
    open("", "empty.txt");
    page->beginEditing();
    page->finishEditing();
    EXPECT_EQ(page->pTextView->text(), ns::String());
}

TEST_F(TextPageTest, FinishingEditingSavesWithTheCorpusAndCallsBack) {
    open("Hello", "a.txt");
    int finished = 0;
    page->pDidFinishEditingCallback = [&](VLNTextDocumentViewController&) { ++finished; };
    page->beginEditing();
    EXPECT_TRUE(page->pTextView->isFirstResponder());
    page->pTextView->setSelectedRange(ns::MakeRange(5, 0));
    type("!");
    page->finishEditing();
    EXPECT_FALSE(page->pIsEditing);
    EXPECT_FALSE(page->pTextView->isFirstResponder());
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(page->pDocument->hasChanges()) << "saved at once";
    EXPECT_EQ(services->corpus.back(), "Hello!");
    advance(3);
    EXPECT_EQ(storeSaves > 0, true);
}

TEST_F(TextPageTest, AResignRequestedBySomeoneElseIsRefusedAndBecomesAProperFinish) {
    open("Hello", "a.txt");
    page->beginEditing();
    page->pTextView->setSelectedRange(ns::MakeRange(5, 0));
    type("!");
    EXPECT_FALSE(page->pTextView->resignFirstResponder()) << "the first request is refused";
    EXPECT_TRUE(page->pTextView->isFirstResponder());
    advance(0.25);
    EXPECT_FALSE(page->pTextView->isFirstResponder());
    EXPECT_FALSE(page->pIsEditing);
    EXPECT_EQ(page->pDocument->pTextConverter()->getAttributedString()->string(), ns::String("Hello!"));
}

TEST_F(TextPageTest, UploadBytesFollowTheDestinationAndKeepEncodingSettings) {
    open("caf\xC3\xA9", "a.txt", ns::UTF8StringEncoding);
    setSetting(u"VLN_Settings_KeepEncoding", ns::Id(false));
    setSetting(u"VLN_Settings_Destination", ns::Id(ns::Integer{2}));
    EXPECT_EQ(hex(page->getDataForRemoteSaving(), 8), "63 61 66 E9 ") << "Windows-1252, no byte-order mark";
    setSetting(u"VLN_Settings_Destination", ns::Id(ns::Integer{0}));
    EXPECT_EQ(hex(page->getDataForRemoteSaving(), 3), "EF BB BF ");
    // Keep-encoding on uses the file's encoding; a stored 0 counts as none.
    setSetting(u"VLN_Settings_KeepEncoding", ns::Id(true));
    setSetting(u"VLN_Settings_Destination", ns::Id(ns::Integer{2}));
    page->pDocument->pRemoteDocument()->setPEncoding(ns::UInteger{0});
    EXPECT_EQ(page->getEncodingForRemoteSaving(), ns::WindowsCP1252StringEncoding);
    page->pDocument->pRemoteDocument()->setPEncoding(ns::UInteger{ns::MacOSRomanStringEncoding});
    EXPECT_EQ(page->getEncodingForRemoteSaving(), ns::MacOSRomanStringEncoding);
    // An empty view has nothing to upload.
    page->pTextView->setText(ns::String());
    EXPECT_FALSE(page->getDataForRemoteSaving());
}

TEST_F(TextPageTest, StyledTextIsUploadedAsMarkupAndPlainTextAsPlainText) {
    open("Hello *world*\n\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->", "styled.md", ns::UTF8StringEncoding);
    auto bytes = page->getDataForRemoteSaving();
    ASSERT_TRUE(bytes);
    const std::string text(bytes->asStringView());
    EXPECT_NE(text.find("*world*"), std::string::npos) << text;
    EXPECT_NE(text.find("<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->"), std::string::npos);
    page->view()->removeFromSuperview();
    open("just words", "plain.txt", ns::UTF8StringEncoding);
    EXPECT_EQ(std::string(page->getDataForRemoteSaving()->asStringView()), "\xEF\xBB\xBFjust words");
}

// Encoding value 10 is written as the mark FF FE and little-endian units, and
// the app's encoding detection reads the bytes back as the same text.
TEST_F(TextPageTest, UTF16IsLittleEndianWithItsMarkAndReadsBack) {
    open("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x99\x82", "a.txt", ns::UInteger{ns::UTF16StringEncoding});
    auto bytes = page->getDataForRemoteSaving();
    EXPECT_EQ(hex(bytes, 4), "FF FE 47 00 ");
    auto detected = ns::EncodingDetector::standard().detect(*bytes);
    ASSERT_TRUE(detected);
    EXPECT_EQ(detected->text, page->pTextView->text());
    // Saved and opened again through the storage, it stays what it was.
    page->finishEditing();
    ASSERT_FALSE(upload());
    EXPECT_EQ(readFile("a.txt").substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(page->pDocument->pRemoteDocument()->pEncoding(), ns::UInteger{ns::UTF16StringEncoding});
}

// Characters the file's encoding cannot hold make the saved file UTF-8 with
// its mark, and the document remembers UTF-8; nothing is dropped.
TEST_F(TextPageTest, AnEmojiInAWindows1252FileSavesTheFileAsUTF8) {
    open("caf\xE9", "latin.txt", ns::UInteger{ns::WindowsCP1252StringEncoding});
    ASSERT_EQ(page->pTextView->text(), ns::String("caf\xC3\xA9"));
    page->beginEditing();
    page->pTextView->setSelectedRange(ns::MakeRange(4, 0));
    type(" \xF0\x9F\x98\x80");
    page->finishEditing();
    EXPECT_EQ(page->pDocument->pRemoteDocument()->pEncoding(), ns::UInteger{ns::UTF8StringEncoding});
    ASSERT_FALSE(upload());
    EXPECT_EQ(readFile("latin.txt"), "\xEF\xBB\xBF" "caf\xC3\xA9 \xF0\x9F\x98\x80");
    // Text that fits keeps the file's encoding.
    page->view()->removeFromSuperview();
    open("caf\xE9", "fits.txt", ns::UInteger{ns::WindowsCP1252StringEncoding});
    page->beginEditing();
    type("s");
    page->finishEditing();
    ASSERT_FALSE(upload());
    EXPECT_EQ(readFile("fits.txt"), "scaf\xE9");
    EXPECT_EQ(page->pDocument->pRemoteDocument()->pEncoding(), ns::UInteger{ns::WindowsCP1252StringEncoding});
}

// Every keystroke is counted, also once the document is dirty, so an upload
// whose bytes were taken before a keystroke leaves the document dirty and the
// next upload takes it.
TEST_F(TextPageTest, EveryEditIsCountedSoAnUploadTakenBeforeItKeepsTheDocumentDirty) {
    open("one", "a.txt", ns::UTF8StringEncoding);
    auto remote = page->pDocument->pRemoteDocument();
    page->beginEditing();
    page->pTextView->setSelectedRange(ns::MakeRange(3, 0));
    const ns::UInteger before = remote->pChangeCount();
    type(" two");
    EXPECT_EQ(remote->pChangeCount(), before + 4);
    page->finishEditing();
    // The bytes of an upload in flight, then more typing before it answers.
    const auto taken = remote->contentsForUpload();
    const ns::UInteger takenAt = remote->pChangeCount();
    page->beginEditing();
    type(" three");
    EXPECT_GT(remote->pChangeCount(), takenAt) << "changes made while an upload runs are recorded";
    page->finishEditing();
    ASSERT_FALSE(upload());
    EXPECT_EQ(readFile("a.txt"), "\xEF\xBB\xBFone two three");
    EXPECT_FALSE(remote->pDirty());
    EXPECT_EQ(std::string(taken->asStringView()), "\xEF\xBB\xBFone two");
}

// A refused store save is logged and posted for the app shell; the backup
// copy written before it holds the text.
TEST_F(TextPageTest, AFailedStoreSaveIsPostedAndTheBackupCopyHoldsTheText) {
    open("Draft", "a.txt", ns::UTF8StringEncoding);
    std::vector<ns::ErrorPtr> posted;
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNDocumentStoreSaveFailedNotification, {}, [&](const ns::Notification& note) {
            posted.push_back(note.userInfo().objectForKey(u"error").objectAs<ns::Error>());
        });
    page->beginEditing();
    page->pTextView->setSelectedRange(ns::MakeRange(5, 0));
    type(" two");
    cd::testing::failNextSave(ns::Error::errorWithDomain_code_userInfo(u"Test", 5, {}));
    advance(2.1);
    ns::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted[0]);
    auto backup = page->pDocument->pRelativePath();
    ASSERT_TRUE(backup);
    auto copy = ns::Data::dataWithContentsOfFile_error(ns::Sandbox::documentsPath().stringByAppendingPathComponent(*backup), nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::string(copy->asStringView()), "\xEF\xBB\xBF" "Draft two");
}

// A stored converter of the wrong class: the page opens empty, and saving
// leaves the stored content as it was.
TEST_F(TextPageTest, AConverterArchiveOfTheWrongClassLosesNothing) {
    auto stored = storedPage("Kept bytes");
    auto document = stored->pDocument();
    document->setValue_forKey(ns::Id(std::make_shared<DXFile>()), u"pTextConverter");
    ASSERT_TRUE(context->save(nullptr));
    show(stored);
    EXPECT_EQ(page->pTextView->text(), ns::String());
    page->beginEditing();
    page->finishEditing();
    EXPECT_EQ(page->pTextView->text(), VLNTextDocumentViewController::placeholderText());
    EXPECT_EQ(std::string(document->pContents()->asStringView()), "Kept bytes");
    EXPECT_FALSE(document->pTextConverter());
    EXPECT_TRUE(document->valueForKey(u"pTextConverter").objectAs<DXFile>()) << "the stored value is untouched";
}

// A save hands the document a fresh converter that holds the view's styled
// text as its own, and the converter it replaced lets go of its copy: a long
// text is held by the view and one converter, however often it is saved.
TEST_F(TextPageTest, ASaveLeavesTheViewsTextInOneFreshConverter) {
    open("Hello *world*\n\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->", "styled.md", ns::UTF8StringEncoding);
    auto before = page->pDocument->pTextConverter();
    ASSERT_TRUE(before);
    std::weak_ptr<ns::AttributedString> importedText = before->getAttributedString();
    page->beginEditing();
    page->pTextView->setSelectedRange(ns::MakeRange(0, 0));
    type("Oh ");
    page->finishEditing();

    auto after = page->pDocument->pTextConverter();
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_TRUE(importedText.expired()) << "the text the page opened with is held by no converter";
    ASSERT_TRUE(before->getAttributedString());
    EXPECT_EQ(before->getAttributedString()->length(), 0) << "the replaced converter keeps no copy of the text";
    auto text = after->getAttributedString();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isEqualToAttributedString(page->pTextView->attributedText()));
    EXPECT_NE(text.get(), static_cast<const ns::AttributedString*>(&page->pTextView->attributedText()));
    EXPECT_EQ(after->pContentType(), VLNContentTypeStyledText);
    // Typing on changes the view alone until the next save.
    page->beginEditing();
    type("!");
    EXPECT_EQ(text->string(), ns::String(u"Oh Hello world"));
}

TEST_F(TextPageTest, APrepareClosingNoticeForAnotherPageLeavesTheLayoutAlone) {
    auto other = storedPage("other");
    open("mine");
    auto& center = ns::NotificationCenter::defaultCenter();
    center.postNotificationName_object(cVLN_PrepareDocumentClosing_Notification, ns::Id(other));
    EXPECT_FALSE(page->pTextView->layoutManager()->allowsNonContiguousLayout());
    center.postNotificationName_object(cVLN_PrepareDocumentClosing_Notification, ns::Id(page->pPage));
    EXPECT_TRUE(page->pTextView->layoutManager()->allowsNonContiguousLayout());
}

TEST_F(TextPageTest, ResigningActiveSavesAtOnce) {
    open("Hello", "a.txt");
    page->beginEditing();
    type("!");
    const int before = storeSaves;
    ns::NotificationCenter::defaultCenter().postNotificationName_object(ui::UIApplicationWillResignActiveNotification);
    EXPECT_EQ(storeSaves, before + 1);
    advance(3);
    EXPECT_EQ(storeSaves, before + 1) << "the pending quick save was cancelled";
}

}  // namespace
