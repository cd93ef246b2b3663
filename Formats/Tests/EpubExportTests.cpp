// The share menu's EPUB export of the document in an editor view: chapters by
// split option, the byte-order mark of plain UTF-8 text, sizes restored, the
// cover switch, no export file left, the checker on the books, and a book read
// back with its heading levels and highlights.
#include "Formats/EPUB/VLNEpubImport.hpp"
#include "Formats/Share/VLNShareViewController.hpp"
#include "Formats/Tests/EpubTestSupport.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/Printers.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

#include <filesystem>

namespace {

using namespace formats::testing;
namespace fs = std::filesystem;

// Exports a document from an editor view to EPUB bytes and examines the resulting book. Each
// export test fills a view, attaches it to a share menu and passes in a metadata record whose
// split option decides the chapters. The bytes are then written to the sandbox, where the archive
// can be listed, given to the external checker or imported again. Font settings and the list of
// shown alerts are shared between tests, so they are set or cleared around each one.
class EpubExport : public EpubTest {
protected:
    void SetUp() override {
        EpubTest::SetUp();
        auto defaults = ns::UserDefaults::standardUserDefaults();
        defaults->setObject_forKey(ns::String(u"HelveticaNeue"), VLN_Settings_FontFace);
        // The size is not 12, and the export test expects exactly 15 again in the settings and in
        // the view once the book is made.
        defaults->setInteger_forKey(15, VLN_Settings_FontSize);
        VLNEditorServices::registerSettingsDefaults();
        VLNTextView::installDefaultParagraphStyle();
        // The list outlives a single test. An alert left by an earlier one would break the check
        // that an export shows none.
        NYXAlertView::getShownAlertViewsList().clear();
    }
    void TearDown() override {
        NYXAlertView::getShownAlertViewsList().clear();
        EpubTest::TearDown();
    }
    // A text view holding the document as its page would.
    std::shared_ptr<VLNTextView> editor(const char* markupOrText, bool styled) {
        const ui::FontPtr font = ui::Font::fontWithName_size(u"HelveticaNeue", 15);
        auto view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
        view->setFont(font);
        view->pBaseFont = font;
        view->setAllowsEditingTextAttributes(styled);
        if (styled) {
            // The closing tag comment is added after a blank line, so the cases can leave it out.
            // It is not part of the exported text: the round trip ends at "More.".
            view->setTextWithZVMarkdown(ns::String(std::string(markupOrText) + "\n\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->"));
        } else {
            view->setTextWithPlain(ns::String(markupOrText));
        }
        return view;
    }
    // Fills in the title, language and identifier, so that a test can remove or blank one value at
    // a time. `split` is the list of heading tags that start a new chapter, and an empty string
    // keeps the document whole.
    VLNExportMetaDataPtr record(const char* split) {
        auto metaData = std::make_shared<VLNExportMetaData>();
        metaData->setTitle(ns::String(u"A Book"));
        metaData->setLanguage(ns::String(u"en"));
        metaData->setIdentifier(ns::String(u"urn:test:1"));
        metaData->setMetaValue_forKey(ns::Id(ns::String(split)), cVLN_MetaDataKey_AutoChapterSplit);
        return metaData;
    }
    std::string write(const ns::Data& bytes, const std::string& name) {
        const std::string path = sandboxHome() + "/" + name;
        writeFileBytes(path, std::string(bytes.asStringView()));
        return path;
    }
    static std::vector<std::string> chapterPages(const std::string& book) {
        std::vector<std::string> pages;
        for (const auto& entry : readZipEntries(book)) {
            // rfind with position 0 matches only at the start of the name, so this is a prefix
            // test. Pages keep their order in the archive.
            if (entry.name.rfind("OEBPS/Chapter-", 0) == 0) pages.push_back(entry.bytes);
        }
        return pages;
    }
    void checkWithEpubcheck(const std::string& book) {
        // Without a configured checker command this does nothing, and the test goes on with its
        // other checks.
        if (epubcheckCommand().empty()) return;
        std::string output;
        // The path is quoted for the shell because it may contain spaces. Both the exit code and
        // the printed output have to be free of errors.
        EXPECT_EQ(runCommand(epubcheckCommand() + " '" + book + "'", &output), 0) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    }
    static constexpr const char* kStyled = "Lead text.\n# One\nSome **bold** and {#marked#} text.\n## Two\nMore.";
};

TEST_F(EpubExport, ChaptersBySplitOptionWithSizesRestored) {
    struct Case {
        const char* text;
        bool styled;
        const char* split;
        std::optional<ns::StringEncoding> encoding;
        std::size_t chapters;
        bool byteOrderMark;
    };
    const Case cases[] = {
        {kStyled, true, "", std::nullopt, 1, false},
        {kStyled, true, "h1,h2,h3", std::nullopt, 3, false},
        {kStyled, true, " h1 ,", std::nullopt, 2, false},
        {"plain text\nsecond line", false, "", ns::UTF8StringEncoding, 1, true},
        {"plain text\nsecond line", false, "", ns::WindowsCP1252StringEncoding, 1, false},
    };
    // The styled sample has lead text and headings of levels 1 and 2. Splitting at every level
    // gives 3 chapters; splitting at h1 gives 2, with Two staying inside One. Blanks and an empty
    // item in the list are ignored. Only plain text saved as UTF-8 gets a byte-order mark.
    for (const Case& c : cases) {
        VLNShareViewController menu;
        menu.pTextView = editor(c.text, c.styled);
        // The lambda refers to the current case, which outlives the menu created in the same pass.
        menu.pSavingEncoding = [&c] { return c.encoding; };
        auto bytes = menu.generateEPubWithMetaData(record(c.split));
        ASSERT_TRUE(bytes) << c.split;
        const auto pages = chapterPages(write(*bytes, "book.epub"));
        EXPECT_EQ(pages.size(), c.chapters) << c.text << " / " << c.split;
        // Stops before pages[0] is read if the book has no chapter page.
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages[0].find("\xEF\xBB\xBF") != std::string::npos, c.byteOrderMark) << c.text;
        // The export must leave no trace: the settings and the view have their size back, the
        // temporary book is deleted and no alert was shown.
        EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->integerForKey(VLN_Settings_FontSize), 15);
        EXPECT_DOUBLE_EQ(menu.pTextView->getBaseFont()->pointSize(), 15);
        EXPECT_FALSE(fs::exists(utf8(ns::FileManager::defaultManager().temporaryDirectory()) + "/export.epub"));
        EXPECT_TRUE(NYXAlertView::getShownAlertViewsList().empty());
    }
}

TEST_F(EpubExport, CoverOnlyWhenEnabledAndBooksPassTheChecker) {
    const std::string cover = sandboxHome() + "/cover.png";
    const auto png = makePicture(60, 90)->pngData();
    writeFileBytes(cover, std::string(png->asStringView()));
    for (bool enabled : {false, true}) {
        VLNShareViewController menu;
        menu.pTextView = editor(kStyled, true);
        auto metaData = record(enabled ? "h1,h2" : "");
        metaData->setMetaValue_forKey(ns::Id(ns::String(cover)), cVLN_MetaDataKey_CoverImage);
        // The cover path is set in both passes and only this switch differs, so a path alone must
        // not put the picture into the book.
        metaData->setEnabledForKey_andEnabled(cVLN_MetaDataKey_CoverImage, enabled);
        auto bytes = menu.generateEPubWithMetaData(metaData);
        ASSERT_TRUE(bytes);
        const std::string book = write(*bytes, enabled ? "cover.epub" : "plain.epub");
        const auto names = zipEntryNames(book);
        EXPECT_EQ(std::find(names.begin(), names.end(), "OEBPS/assets/cover.png") != names.end(), enabled);
        if (enabled) checkWithEpubcheck(book);
    }
    VLNShareViewController menu;
    // The ampersand and angle brackets would break the page if they were not escaped. Saving as
    // UTF-8 also gives the checker a book with a byte-order mark.
    menu.pTextView = editor("plain & <text>", false);
    menu.pSavingEncoding = [] { return std::optional<ns::StringEncoding>(ns::UTF8StringEncoding); };
    auto bytes = menu.generateEPubWithMetaData(record(""));
    ASSERT_TRUE(bytes);
    checkWithEpubcheck(write(*bytes, "plain-text.epub"));
}

TEST_F(EpubExport, BookReadBackKeepsTextHeadingsAndHighlights) {
    VLNShareViewController menu;
    menu.pTextView = editor(kStyled, true);
    auto bytes = menu.generateEPubWithMetaData(record("h1,h2,h3"));
    ASSERT_TRUE(bytes);
    auto imported = VLNEpubImportBookAtPath(ns::String(write(*bytes, "round.epub")));
    ASSERT_TRUE(imported && imported->text);
    const ns::String text = imported->text->string();
    // The three chapters come back joined by single line breaks, and the signs for headings, bold
    // and highlight are gone from the text.
    EXPECT_EQ(utf8(text), "Lead text.\nOne\nSome bold and marked text.\nTwo\nMore.");
    auto attributes = [&](const char16_t* word) {
        return imported->text->attributesAtIndex_effectiveRange(text.rangeOfString(word).location, nullptr);
    };
    // The body size is taken from the imported text itself, so the headings are checked by their
    // distance from it, 6 points for level 1 and 4 for level 2, and not by fixed sizes.
    const double body = NSAttributedString_NYXAdditions::fontAttribute(attributes(u"More"))->pointSize();
    EXPECT_DOUBLE_EQ(NSAttributedString_NYXAdditions::fontAttribute(attributes(u"One"))->pointSize(), body + 6);
    EXPECT_DOUBLE_EQ(NSAttributedString_NYXAdditions::fontAttribute(attributes(u"Two"))->pointSize(), body + 4);
    EXPECT_FALSE(attributes(u"marked").objectForKey(ns::BackgroundColorAttributeName).isNil());
    EXPECT_EQ(utf8(imported->metaData->getTitle()), "A Book");
    // The folder the book was unpacked into must be removed after the import.
    EXPECT_FALSE(fs::exists(utf8(ns::FileManager::defaultManager().temporaryDirectory()) + "/openEpubs"));
}

TEST_F(EpubExport, MissingMandatoryMetadataIsRefused) {
    VLNShareViewController menu;
    auto metaData = record("");
    EXPECT_TRUE(menu.isValidEPubMetaData(*metaData));
    // A missing value and an empty one are both refused.
    metaData->setIdentifier(std::nullopt);
    EXPECT_FALSE(menu.isValidEPubMetaData(*metaData));
    // Restores the identifier, so that the blank language is the only reason left for the refusal.
    metaData->setIdentifier(ns::String(u"urn:x"));
    metaData->setLanguage(ns::String(u""));
    EXPECT_FALSE(menu.isValidEPubMetaData(*metaData));
}

}  // namespace
