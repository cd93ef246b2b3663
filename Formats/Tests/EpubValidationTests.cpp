// Books checked by the outside tools: the EPUB checker on the whole book and
// xmllint on its package document and table of contents. The tools come with
// the project's packages; a machine without them skips these checks.
#include "Platform/Testing/TestData.hpp"
#include "Formats/EPUB/VLNEpub.hpp"
#include "Formats/Tests/EpubTestSupport.hpp"

#include "Platform/Testing/Printers.hpp"

#include <filesystem>
#include <functional>

namespace {

using namespace formats::testing;
namespace fs = std::filesystem;

// Saves complete books and lets outside programs judge them. Each test fills a metadata record,
// hands it to a book, adds pages from the test data folder and passes the book to a shared check.
// That check saves the book into the sandbox, extracts the package document and the table of
// contents for xmllint, and then, unless told otherwise, runs the EPUB checker on the archive.
// Setup skips the test when a tool is missing, so the check can count on both commands.
std::string fixture(const char* name) { return readFileBytes(std::string(TEST_DATA_DIR) + "/epub/" + name); }

class EpubValidation : public EpubTest {
protected:
    // Returns a new record on each call, so a test can change its values without touching another
    // book's.
    VLNExportMetaDataPtr baseRecord() {
        auto record = std::make_shared<VLNExportMetaData>();
        record->setTitle(ns::String(u"A plain title"));
        record->setLanguage(ns::String(u"de"));
        record->setIdentifier(ns::String(u"https://example.org/books/1"));
        record->setCreator(ns::String(u"Ann Author"));
        return record;
    }
    // Writes the book, then runs the checkers on it (the EPUB checker only
    // when asked: it takes seconds for a book).
    void checkBook(VLNEpub& book, const std::string& name, bool runEpubcheck = true) {
        const std::string folder = sandboxHome() + "/books";
        fs::create_directories(folder);
        // A failed ASSERT leaves this method at once, so the checkers do not run on a book that
        // was not written.
        ASSERT_TRUE(book.saveAs_andPath(ns::String(name), ns::String(folder)));
        const std::string path = folder + "/" + name + ".epub";
        for (const auto& entry : readZipEntries(path)) {
            if (entry.name != "book.opf" && entry.name != "toc.ncx") continue;
            const std::string extracted = folder + "/" + name + "-" + entry.name;
            writeFileBytes(extracted, entry.bytes);
            std::string output;
            // The option --noout leaves just the messages and the exit status, and --nonet keeps
            // xmllint from fetching a DTD over the network. The single quotes let the sandbox path
            // contain spaces.
            EXPECT_EQ(runCommand("xmllint --noout --nonet '" + extracted + "'", &output), 0) << entry.name << "\n" << output;
        }
        if (!runEpubcheck) return;
        std::string output;
        EXPECT_EQ(runCommand(epubcheckCommand() + " '" + path + "'", &output), 0) << output;
        // Exit status 0 is not enough: the word ERROR anywhere in the output fails the check too.
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    }
    void SetUp() override {
        EpubTest::SetUp();
        // A skip raised in SetUp keeps the test body from running.
        if (epubcheckCommand().empty() || !hasProgram("xmllint")) GTEST_SKIP() << "epubcheck or xmllint is not installed";
    }
};

TEST_F(EpubValidation, BookWithEveryValueEnabledAndHostileText) {
    VLNExportMetaDataPtr record = baseRecord();
    // U+0001 is not allowed in XML 1.0, even as a character reference, and a lone surrogate has no
    // valid UTF-8 form. The surrogate is appended as a number because a string literal cannot name
    // it with an escape.
    record->setTitle(ns::String(std::u16string(u"<Tom & \"Jerry\">\u0001 ") + char16_t(0xD800)));
    record->setIdentifier(ns::String(u"978-3-16-148410-0"));
    record->setDescription(ns::String(u"A description\nover two lines."));
    for (const ns::String* key : {&cVLN_MetaDataKey_Subject, &cVLN_MetaDataKey_Contributor, &cVLN_MetaDataKey_Publisher,
                                  &cVLN_MetaDataKey_Rights, &cVLN_MetaDataKey_Source, &cVLN_MetaDataKey_Relation,
                                  &cVLN_MetaDataKey_Coverage, &cVLN_MetaDataKey_Format}) {
        record->setMetaValue_forKey(ns::Id(u"value & <more>"), *key);
    }
    record->setDate(ns::Date::dateWithTimeIntervalSince1970(1772373909.0));
    for (const ns::String& key : record->pMetaData().allKeys()) record->setEnabledForKey_andEnabled(key, true);
    record->setEnabledForKey_andEnabled(cVLN_MetaDataKey_Description, true);

    VLNEpub book;
    book.setMetaData(record);
    book.addChapterWithName_andXHTML(u"One", ns::String(fixture("chapter-one.xhtml")));
    book.addChapterWithName_andXHTML(u"Two", ns::String(fixture("chapter-two.xhtml")));
    checkBook(book, "every-value");
}

TEST_F(EpubValidation, MegabyteDescriptionStaysWellFormed) {
    VLNExportMetaDataPtr record = baseRecord();
    // 1 << 20 is 1,048,576 characters. Each takes two bytes in UTF-8, so the description comes to
    // 2 MiB in the package document.
    record->setDescription(ns::String(std::u16string(1 << 20, u'\u00e9')));
    record->setEnabledForKey_andEnabled(cVLN_MetaDataKey_Description, true);
    VLNEpub book;
    book.setMetaData(record);
    book.addChapterWithName_andXHTML(u"One", ns::String(fixture("chapter-one.xhtml")));
    checkBook(book, "long-description", false);
}

TEST_F(EpubValidation, BookWithAnEmojiTitleAndEntityInAChapterName) {
    VLNExportMetaDataPtr record = baseRecord();
    // Both characters lie above U+FFFF and take two UTF-16 units each. Cutting or escaping the
    // title unit by unit would split them.
    record->setTitle(ns::String(u"Smile \U0001F600 \U00020000"));
    record->setLanguage(ns::String(u"German"));  // older records keep the display name
    VLNEpub book;
    book.setMetaData(record);
    // A bare ampersand breaks XML, and nbsp is an HTML entity that XML does not predefine. The
    // name must come out well formed in the table of contents.
    book.addChapterWithName_andXHTML(u"Tom & Jerry&nbsp;\U0001F600", ns::String(fixture("chapter-one.xhtml")));
    checkBook(book, "emoji-title");
}

TEST_F(EpubValidation, BookWithCoverFrontCoverAndTitlePage) {
    VLNEpub book;
    book.setMetaData(baseRecord());
    book.addFrontCoverPageWithName_andHTML(u"Cover", ns::String(fixture("chapter-two.xhtml")));
    book.addTitlePageWithName_andHTML(u"Title", ns::String(fixture("chapter-two.xhtml")));
    book.addChapterWithName_andXHTML(u"One", ns::String(fixture("chapter-one.xhtml")));
    book.addCSS_withName(u"p { margin: 0 }", u"style");
    book.addCoverImage(makePicture(60, 90));
    checkBook(book, "with-cover");
}

}  // namespace
