// The reader: a well-formed book read in full and for viewing, the package
// parser's rules, and hostile books (made by data/epub/make-books.py) that
// must fail or skip without reading or writing outside the book's folder.
#include "Formats/EPUB/EpubArchive.hpp"
#include "Formats/EPUB/VLNEpub.hpp"
#include "Formats/EPUB/VLNEpubXMLParser.hpp"
#include "Formats/Tests/EpubTestSupport.hpp"

#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Testing/Printers.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

#include <unistd.h>

#include <filesystem>

namespace {

using namespace formats::testing;
namespace fs = std::filesystem;

// Checks the reader from whole archives down to its single steps. A script writes the sample books
// once, and load() reads one of them, keeping the outcome in loaded and returning the handled
// errors. Later tests call the unpacking, the path check, the package parser and the date reading
// directly. Outside files planted as bait and generated names carry a token made from the process
// id, so a search for that token shows whether something was written out of place. Dates are
// compared as yyyy-MM-dd text, with "none" for a missing one.
std::string day(const std::optional<ns::Date>& date) {
    return date ? utf8(ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd").stringFromDate(*date)) : "none";
}

// The books, written once for the whole suite.
const std::string& booksFolder() {
    // The static makes the script run on first use only, and later calls return the same folder.
    // The process id in the path keeps test runs side by side apart. A failing script is reported
    // by the test that happens to ask first.
    static const std::string folder = [] {
        const std::string path = fs::temp_directory_path().string() + "/velmora-epub-books-" + std::to_string(::getpid());
        std::string output;
        const int status = runCommand("python3 '" + std::string(TEST_DATA_DIR) + "/epub/make-books.py' '" + path + "' tok" +
                                          std::to_string(::getpid()),
                                      &output);
        EXPECT_EQ(status, 0) << output;
        return path;
    }();
    return folder;
}

// Must stay equal to the last argument given to the script in booksFolder(); otherwise
// strayFiles() would look for names that the books do not use.
std::string token() { return "tok" + std::to_string(::getpid()); }

class EpubReader : public EpubTest {
protected:
    static void TearDownTestSuite() { fs::remove_all(booksFolder()); }
    void SetUp() override {
        EpubTest::SetUp();
        auto defaults = ns::UserDefaults::standardUserDefaults();
        defaults->setObject_forKey(ns::String(u"HelveticaNeue"), VLN_Settings_FontFace);
        defaults->setInteger_forKey(12, VLN_Settings_FontSize);
        // Skipping in SetUp keeps the test body from running. This covers the whole suite, also
        // the tests that open none of the books.
        if (!hasProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    }
    std::string book(const char* name) { return booksFolder() + "/" + name; }
    // Handled errors, in order.
    std::vector<std::pair<ns::Integer, std::string>> load(VLNEpub& epub, const char* name, bool viewOnly) {
        std::vector<std::pair<ns::Integer, std::string>> errors;
        // The code and text are copied while the handler runs, because pLastError() gives only the
        // latest error and a load may report several.
        epub.setErrorHandlingBlock([&errors](VLNEpub& failed) {
            errors.emplace_back(failed.pLastError()->code(), utf8(failed.pLastError()->localizedDescription()));
        });
        loaded = epub.loadFromFile_andViewOnly(ns::String(book(name)), viewOnly);
        return errors;
    }
    // Every file below the sandbox home and the temporary folder whose name
    // holds the token, outside the unpacked books.
    std::vector<std::string> strayFiles() {
        std::vector<std::string> stray;
        // Both places are searched because a misplaced file could land under the test's own home
        // or in the system's temporary folder.
        for (const std::string& root : {sandboxHome(), fs::temp_directory_path().string()}) {
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
                 it != fs::recursive_directory_iterator(); it.increment(error)) {
                const std::string path = it->path().string();
                if (error) break;
                // A path without the token belongs to something else. Paths in openEpubs are where
                // books are meant to be unpacked, so they do not count as stray.
                if (path.find(token()) == std::string::npos || path.find("/openEpubs/") != std::string::npos) continue;
                if (path.rfind(booksFolder(), 0) == 0) continue;
                stray.push_back(path);
            }
        }
        return stray;
    }
    // The result of the latest load(), which itself returns the errors. Read it before loading the
    // next book.
    bool loaded = false;
};

TEST_F(EpubReader, WellFormedBookInFull) {
    VLNEpub epub;
    load(epub, "good.epub", false);
    ASSERT_TRUE(loaded);
    const auto chapters = epub.itemWithType(VLNEpubItemTypeChapter);
    ASSERT_EQ(chapters.size(), 3u);  // the nav page first, then the spine; the missing and the CSS entries skipped
    const std::vector<std::string> names = {"Contents", "One", "Two"};
    for (std::size_t at = 0; at < chapters.size(); ++at) {
        EXPECT_EQ(utf8(chapters[at]->pName()), names[at]);
        EXPECT_TRUE(fs::exists(utf8(chapters[at]->pFilename()))) << utf8(chapters[at]->pFilename());
        // The prefix with its closing slash ties each page to this book's own folder, so a
        // neighbour whose name merely starts the same way would not pass.
        EXPECT_EQ(utf8(chapters[at]->pFilename()).rfind(utf8(epub.pLocationFolder()) + "/", 0), 0u);
    }
    EXPECT_NE(utf8(chapters[2]->pFilename()).find("two words.xhtml"), std::string::npos);
    EXPECT_NE(utf8(epub.pLocationFolder()).find("/openEpubs/"), std::string::npos);

    const VLNExportMetaData& record = *epub.pMetaData();
    EXPECT_EQ(utf8(record.getTitle()), "A & B");
    EXPECT_EQ(utf8(record.getLanguage()), "de");
    EXPECT_EQ(utf8(record.getIdentifier()), "urn:x");
    EXPECT_EQ(utf8(record.getCreator()), "Ann");
    // Reading a creator also enables its key. Without that, a package document written from this
    // record would leave the creator out.
    EXPECT_TRUE(record.isValueForKeyEnabled(cVLN_MetaDataKey_Creator));
    EXPECT_EQ(day(record.getDate()), "2010-01-01");  // the publication date, not the creation date or a later one
    EXPECT_EQ(epub.itemWithType(VLNEpubItemTypeImage).size(), 1u);
    EXPECT_EQ(epub.itemWithType(VLNEpubItemTypeCoverImage).size(), 1u);

    auto text = epub.attributedString();
    ASSERT_TRUE(text);
    const std::string plain = utf8(text->string());
    // Pages are joined by a newline in spine order, and a line break inside the source paragraph
    // adds none. The page names One and Two come from outside the body text and do not appear in
    // it.
    EXPECT_EQ(plain, "Contents\nFirst\nLine onestill one.\nSecond paragraph.\nChapter two.");
    EXPECT_EQ(plain.find("ZV"), std::string::npos);
}

TEST_F(EpubReader, ViewOnlyReadsChapterPathsOnly) {
    auto epub = VLNEpub::ePubWithFile_andErrorHandling(ns::String(book("good.epub")), nullptr);
    ASSERT_TRUE(epub);
    const auto chapters = epub->itemWithType(VLNEpubItemTypeChapter);
    ASSERT_EQ(chapters.size(), 3u);
    for (const auto& chapter : chapters) {
        // The page's text must not have been read, but its path must already lead to an unpacked
        // file. The content may be missing altogether, hence the empty default.
        EXPECT_EQ(utf8(chapter->pContent().value_or(u"")).find("First"), std::string::npos);
        EXPECT_TRUE(fs::exists(utf8(chapter->pFilename())));
    }
    EXPECT_TRUE(epub->pMetaData()->getTitle().isEmpty());
    EXPECT_TRUE(epub->itemWithType(VLNEpubItemTypeImage).empty());
    EXPECT_TRUE(epub->itemWithType(VLNEpubItemTypeCoverImage).empty());
}

TEST_F(EpubReader, HostileBooksFailOrSkipWithoutLeavingTheirFolder) {
    // Two bait files lie outside any book, one in the temporary folder and one below the sandbox
    // home. If their text turns up in a loaded book, a path has led out of its folder.
    const std::string secret = fs::temp_directory_path().string() + "/secret-" + token() + ".xhtml";
    writeFileBytes(secret, "<html><head><title>Secret</title></head><body><p>SECRET</p></body></html>");
    fs::create_directories(sandboxHome() + "/tmp");
    writeFileBytes(sandboxHome() + "/tmp/secret-" + token() + ".xhtml", "<html><body><p>SECRET</p></body></html>");
    struct Case {
        const char* book;
        bool loads;
        std::size_t chapters;
        const char* error;  // a handled error's text, or ""
    };
    // A book that loads has just its offending entries skipped, so entry-names.epub and hrefs.epub
    // keep one good chapter. The others are refused as a whole and have no chapters at all. Each
    // outcome must be the same in full and in view-only reading.
    const Case cases[] = {
        {"entry-names.epub", true, 1, ""},
        {"hrefs.epub", true, 1, "Text content file not found: "},
        {"container-escape.epub", false, 0, "Failed to import EPUB"},
        {"container-quoteless.epub", false, 0, "Failed to import EPUB"},
        {"container-cut.epub", false, 0, "Failed to import EPUB"},
        {"undeclared-entity.epub", false, 0, "Failed to import EPUB"},
        {"laughs.epub", false, 0, "Failed to import EPUB"},
        {"external-entity.epub", true, 0, ""},
        {"bad-crc.epub", false, 0, "Failed to import EPUB"},
        {"bomb.epub", false, 0, "Failed to import EPUB"},
        {"entries.epub", false, 0, "Failed to import EPUB"},
    };
    for (const Case& c : cases) {
        for (bool viewOnly : {false, true}) {
            VLNEpub epub;
            const auto errors = load(epub, c.book, viewOnly);
            EXPECT_EQ(loaded, c.loads) << c.book;
            EXPECT_EQ(epub.itemWithType(VLNEpubItemTypeChapter).size(), c.chapters) << c.book;
            if (*c.error) {
                bool seen = false;
                for (const auto& [code, message] : errors) seen = seen || message.find(c.error) != std::string::npos;
                // Parser errors stay with the parser; only load failures reach the handler.
                EXPECT_TRUE(seen || c.loads) << c.book;
                if (!c.loads) {
                    // Whatever was reported earlier, the last error of a refused book is the
                    // failed load itself, code 1.
                    EXPECT_EQ(errors.back().first, 1) << c.book;
                }
            }
            if (auto text = epub.attributedString()) {
                EXPECT_EQ(utf8(text->string()).find("SECRET"), std::string::npos) << c.book;
            }
            EXPECT_EQ(utf8(epub.pMetaData()->getTitle()).find("localhost"), std::string::npos) << c.book;
            EXPECT_TRUE(epub.itemWithType(VLNEpubItemTypeImage).empty()) << c.book;
        }
    }
    // The bait files carry the token in their names, so they have to go before the search or it
    // would report them as stray.
    fs::remove(secret);
    fs::remove(sandboxHome() + "/tmp/secret-" + token() + ".xhtml");
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

TEST_F(EpubReader, UnpackingStopsAtEachCap) {
    struct Case {
        formats::UnpackLimits limits;
        formats::UnpackResult result;
    };
    // The first row uses the default limits and unpacks in full. Each later row makes a different
    // one of the three numbers small, 3, then 500, then 100, to show that each limit stops the
    // work by itself.
    const Case cases[] = {
        {{}, formats::UnpackResult::Done},
        {{1ull << 20, 1ull << 20, 3}, formats::UnpackResult::TooLarge},
        {{1ull << 20, 500, 100}, formats::UnpackResult::TooLarge},
        {{100, 1ull << 20, 100}, formats::UnpackResult::TooLarge},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each round gets a fresh folder, so what a stopped round left behind cannot affect the
        // next. The counter moves on here, so a failure message that says 1 is about unpacked-0.
        const std::string folder = sandboxHome() + "/unpacked-" + std::to_string(round++);
        fs::create_directories(folder);
        EXPECT_EQ(formats::unpackArchive(ns::String(book("good.epub")), ns::String(folder), c.limits), c.result) << round;
    }
    // A file that does not exist gives the same result as one that is no archive.
    EXPECT_EQ(formats::unpackArchive(ns::String(book("missing.epub")), ns::String(sandboxHome())),
              formats::UnpackResult::NotAnArchive);
}

TEST_F(EpubReader, PathsResolveOnlyInsideTheBook) {
    const std::string root = sandboxHome() + "/book";
    fs::create_directories(root + "/OEBPS/sub");
    // The link lies inside the book but points out of it, so comparing path texts alone would let
    // link/hostname through.
    fs::create_symlink("/etc", root + "/OEBPS/link");
    writeFileBytes(root + "/OEBPS/a.xhtml", "x");
    const std::string base = root + "/OEBPS";
    struct Case {
        const char* href;
        bool inside;
    };
    // A href is taken relative to OEBPS but measured against the book's root. So ../OEBPS/a.xhtml
    // climbs to the root and returns, which is fine, while ../../a.xhtml ends one level above it.
    // Absolute paths, addresses with a scheme and backslash climbs are refused, and so are the
    // empty href and "..", which names the root itself and no file in it.
    const Case cases[] = {
        {"a.xhtml", true},         {"sub/../a.xhtml", true},      {"../OEBPS/a.xhtml", true},
        {"../../a.xhtml", false},  {"/etc/hostname", false},      {"file:///etc/hostname", false},
        {"http://x/a", false},     {"link/hostname", false},      {"..\\..\\a", false},
        {"", false},               {"..", false},
    };
    for (const Case& c : cases) {
        const auto resolved = formats::resolvedPathInsideFolder(ns::String(root), ns::String(base), ns::String(c.href));
        EXPECT_EQ(resolved.has_value(), c.inside) << c.href << " -> " << (resolved ? utf8(*resolved) : "nil");
    }
}

TEST_F(EpubReader, PackageParserRules) {
    const std::string folder = sandboxHome() + "/opf";
    fs::create_directories(folder);
    // The chapter takes its name from this title with the references resolved: &amp; gives & and
    // &#x21; gives an exclamation mark, so A & B! is expected.
    writeFileBytes(folder + "/a.xhtml", "<html><head><title>A &amp; B&#x21;</title></head><body><p>a</p></body></html>");
    struct Case {
        const char* package;
        std::vector<std::string> chapters;
    };
    const Case cases[] = {
        {"<package><manifest><item id='a' href='a.xhtml' media-type='application/xhtml+xml'/></manifest>"
         "<spine><itemref idref='a'/><itemref idref='a'/></spine></package>",
         {"A & B!"}},  // a page the spine repeats is read once
        // Names are compared as written: a prefixed element is no item.
        {"<opf:package xmlns:opf='http://www.idpf.org/2007/opf'><opf:manifest><opf:item id='a' href='a.xhtml' "
         "media-type='application/xhtml+xml'/></opf:manifest><opf:spine><opf:itemref idref='a'/></opf:spine></opf:package>",
         {}},
        {"<package><manifest><item id='a' href='a.xhtml' media-type='text/html'/></manifest><spine><itemref idref='a'/>"
         "</spine></package>",
         {}},
    };
    for (const Case& c : cases) {
        VLNEpub epub;
        // The package text is handed over as an item in memory, so no archive is needed. Only the
        // pages are read from disk, relative to the folder set as the OPF path.
        epub.addItemWithID_andContent_andType(u"book", ns::String(c.package), VLNEpubItemTypeOPF);
        VLNEpubXMLParser parser(epub);
        parser.setPOPFPath(ns::String(folder));
        // Finding no chapter is not a failure: the prefixed package and the text/html page both
        // parse with an empty result.
        ASSERT_TRUE(parser.parse()) << c.package;
        std::vector<std::string> names;
        for (const auto& item : epub.itemWithType(VLNEpubItemTypeChapter)) names.push_back(utf8(item->pName()));
        EXPECT_EQ(names, c.chapters) << c.package;
    }
}

// A spine past its limit stops the parse with an error that names the limit;
// at the limit, one page named again and again is still read once.
TEST_F(EpubReader, SpineEntriesHaveALimitAndRepeatsAreReadOnce) {
    const std::string folder = sandboxHome() + "/spine";
    fs::create_directories(folder);
    writeFileBytes(folder + "/a.xhtml", "<html><head><title>A</title></head><body><p>a</p></body></html>");
    auto package = [](int entries) {
        std::string text = "<package><manifest><item id='a' href='a.xhtml' media-type='application/xhtml+xml'/></manifest><spine>";
        for (int i = 0; i < entries; ++i) text += "<itemref idref='a'/>";
        return text + "</spine></package>";
    };
    // The limit is inclusive: 10000 entries pass and 10001 do not. These two values fix the edge
    // exactly.
    for (int entries : {10000, 10001}) {
        SCOPED_TRACE(entries);
        VLNEpub epub;
        epub.addItemWithID_andContent_andType(u"book", ns::String(package(entries)), VLNEpubItemTypeOPF);
        VLNEpubXMLParser parser(epub);
        parser.setPOPFPath(ns::String(folder));
        const bool parsed = parser.parse();
        EXPECT_EQ(parsed, entries == 10000);
        EXPECT_EQ(parser.pLimitExceeded(), entries > 10000);
        if (!parsed) {
            ASSERT_TRUE(parser.pLastError());
            EXPECT_EQ(utf8(parser.pLastError()->localizedDescription()), "the book's spine has more than the limit of 10000 entries");
        }
        // This holds for both rounds. The refused spine names the same page, which was read before
        // the limit stopped the parse and stays in the book.
        EXPECT_EQ(epub.itemWithType(VLNEpubItemTypeChapter).size(), 1u);
    }
}

TEST_F(EpubReader, PublicationDates) {
    struct Case {
        const char* text;
        const char* day;
    };
    // A missing month or day counts as the first, so 2010-05 becomes 2010-05-01. Dots serve as
    // well as hyphens, and a time after the day is ignored. Text that does not begin with a
    // four-digit year gives no date, not a guess.
    const Case cases[] = {{"2010", "2010-01-01"},       {"2010-05", "2010-05-01"},   {"2010-05-03", "2010-05-03"},
                          {"2010.05.03", "2010-05-03"}, {"2010-05-03T10:00:00Z", "2010-05-03"}, {"May 2010", "none"},
                          {"20x0", "none"}};
    for (const Case& c : cases) {
        EXPECT_EQ(day(VLNEpubXMLParser::publicationDateFromText(ns::String(c.text))), c.day) << c.text;
    }
}

}  // namespace
