// Writing books: the working folder, the zip and its order, names, and what
// is left on disk after success and failure.
#include "Formats/EPUB/VLNEpub.hpp"
#include "Formats/EPUB/ZipWriter.hpp"
#include "Formats/Tests/EpubTestSupport.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Testing/Printers.hpp"

#include <algorithm>
#include <filesystem>

namespace {

using namespace formats::testing;
namespace fs = std::filesystem;

// Saves books into a sandbox folder and compares the archive, the output folder and the temporary
// folder with what should be there. The fixture supplies a book with complete metadata but no
// pages, and an error handler that counts its calls, so a test can tell a reported error from a
// save that merely returns false. Tests of failing saves also check that no partial file stays in
// the output folder. Further tests drive the zip writer directly, for large entries and for entry
// names that would lead out of the archive.
class EpubWriter : public EpubTest {
protected:
    void SetUp() override {
        EpubTest::SetUp();
        // The book's working folder lies in the temporary folder of this test's sandbox.
        book_ = std::make_unique<VLNEpub>();
        out_ = sandboxHome() + "/out";
        fs::create_directories(out_);
        auto record = std::make_shared<VLNExportMetaData>();
        record->setTitle(ns::String(u"Title"));
        record->setLanguage(ns::String(u"en"));
        record->setIdentifier(ns::String(u"978-3"));
        book_->setMetaData(record);
        // The handler captures the fixture, so the book must not outlive it; as a member, it does
        // not.
        book_->setErrorHandlingBlock([this](VLNEpub&) { ++handled_; });
    }
    // The order of these calls shows in the archive: the first test expects the cover page,
    // chapter, style sheet and picture in just this order.
    void fill() {
        book_->addFrontCoverPageWithName_andHTML(u"Cover", u"<p>cover</p>");
        book_->addChapterWithName_andXHTML(u"Eins", u"<p>chapter one</p>");
        book_->addCSS_withName(u"p { margin: 0 }", u"style");
        book_->addCoverImage(makePicture(4, 4));
    }
    // Asked anew on each call, since the temporary folder belongs to the sandbox of the running
    // test.
    static std::string tmp() { return ns::FileManager::defaultManager().temporaryDirectory().UTF8String(); }
    std::vector<std::string> outFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out_)) names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before they are compared
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string out_;
    std::unique_ptr<VLNEpub> book_;
    int handled_ = 0;
};

TEST_F(EpubWriter, ZipStartsWithStoredMimetypeAndEndsWithTheContainer) {
    fill();
    ASSERT_TRUE(book_->saveAs_andPath(u"export", ns::String(out_)));
    const std::string path = out_ + "/export.epub";
    const std::vector<ZipEntryInfo> entries = readZipEntries(path);
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    // The pages and assets come in the order in which fill() added them. Around them stand the
    // entries the book makes itself: mimetype in front, then the table of contents, the package
    // document and the container at the end.
    std::vector<std::string> expected = {"mimetype", "OEBPS/FrontCoverPage.html", "OEBPS/Chapter-1.html",
                                         "OEBPS/assets/style.css", "OEBPS/assets/cover.png", "toc.ncx", "book.opf",
                                         "META-INF/container.xml"};
    EXPECT_EQ(names, expected);
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.method, entry.name == "mimetype" ? 0 : 8);
        // Bit 11 of the general-purpose flag declares the entry name to be UTF-8.
        EXPECT_TRUE(entry.flag & (1u << 11));  // UTF-8 names
    }
    EXPECT_EQ(entries[0].bytes, "application/epub+zip");
    EXPECT_EQ(entries[2].bytes, "<p>chapter one</p>");
    EXPECT_EQ(entries.back().bytes,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
              "<rootfiles>\n"
              "<rootfile full-path=\"book.opf\" media-type=\"application/oebps-package+xml\" />\n"
              "</rootfiles>\n"
              "</container>");
    // Readers find the type at a fixed offset: no extra field in the first local header.
    const std::string bytes = readFileBytes(path);
    // 58 is the 30 fixed bytes of a local header, the 8 of the name "mimetype" and the 20 of the
    // media type.
    ASSERT_GT(bytes.size(), 58u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    // Bytes 28 and 29 hold the length of the extra field. With both zero the content begins right
    // after the name, at 30 + 8 = 38, which the substring below relies on.
    EXPECT_EQ(bytes[28], 0);
    EXPECT_EQ(bytes[29], 0);
    EXPECT_EQ(bytes.substr(30, 28), "mimetypeapplication/epub+zip");

    // The book object still exists here, so it is the save that removed the working folder, not
    // the destructor.
    EXPECT_FALSE(fs::exists(book_->pLocationFolder().UTF8String()));
    // The streamed path is evaluated when the check fails, which means the folder has an entry. On
    // an empty folder the iterator could not be dereferenced.
    EXPECT_TRUE(fs::is_empty(tmp())) << fs::directory_iterator(tmp())->path();
    EXPECT_EQ(outFiles(), std::vector<std::string>{"export.epub"});
    EXPECT_EQ(handled_, 0);
    const auto logged = log().lines();
    // One log line for each of the eight entries expected above.
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [](const auto& l) { return l.rfind("ADDING: ", 0) == 0; }), 8);
}

TEST_F(EpubWriter, FontsAndAssetsKeepTheirNamesInUTF8) {
    // The two escaped bytes are the UTF-8 form of one umlaut. The name has to reach the archive
    // with the same bytes.
    const std::string font = sandboxHome() + "/Schrift-\xC3\xA4.ttf";
    writeFileBytes(font, "font bytes");
    book_->addChapterWithName_andXHTML(u"One", u"x");
    book_->addFontFilename(ns::String(font));
    ASSERT_TRUE(book_->saveAs_andPath(u"export", ns::String(out_)));
    const std::vector<ZipEntryInfo> entries = readZipEntries(out_ + "/export.epub");
    // Six entries: mimetype, the chapter, the font, the table of contents, the package document
    // and the container. The font follows the chapter, hence index 2.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[2].name, "OEBPS/assets/Schrift-\xC3\xA4.ttf");
    EXPECT_TRUE(entries[2].flag & (1u << 11));
    EXPECT_EQ(entries[2].bytes, "font bytes");
}

TEST_F(EpubWriter, NamesGetTheExtensionOnce) {
    // The extension is recognized in either case and kept as typed, while a different one stays
    // and gets .epub after it.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"export", "export.epub"}, {u"Book.EPUB", "Book.EPUB"}, {u"notes.txt", "notes.txt.epub"}};
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(file);
        VLNEpub book;
        book.setMetaData(book_->pMetaData());
        book.addChapterWithName_andXHTML(u"One", u"x");
        EXPECT_TRUE(book.saveAs_andPath(name, ns::String(out_)));
        EXPECT_TRUE(fs::exists(out_ + "/" + file));
    }
}

TEST_F(EpubWriter, NamesThatLeaveTheFolderAreRefused) {
    // The target is one level below out_, so a book that escaped through "../" would land in out_,
    // where outFiles() would list it.
    fs::create_directories(out_ + "/inner");
    // A parent path, a subfolder, the bare parent and an empty name: all must be refused, not
    // shortened to something usable.
    for (const char16_t* name : {u"../escaped", u"sub/book", u"..", u""}) {
        SCOPED_TRACE(ns::String(name).UTF8String());
        VLNEpub book;
        book.setMetaData(book_->pMetaData());
        book.addChapterWithName_andXHTML(u"One", u"x");
        EXPECT_FALSE(book.saveAs_andPath(name, ns::String(out_ + "/inner")));
    }
    EXPECT_EQ(outFiles(), std::vector<std::string>{"inner"});
    EXPECT_TRUE(fs::is_empty(out_ + "/inner"));
    EXPECT_TRUE(fs::is_empty(tmp()));
}

TEST_F(EpubWriter, FailedZipKeepsTheOldBookAndLeavesNothingBehind) {
    writeFileBytes(out_ + "/export.epub", "the earlier book");
    book_->addChapterWithName_andXHTML(u"One", u"x");
    // An item without content passes the package checks and fails later, when the entries are
    // zipped. The chapter before it is sound, so the archive has already been started when the
    // failure comes.
    book_->addContentWithID_andName_andHTML_andType(u"Chapter-9", u"Empty", u"", VLNEpubItemTypeChapter)->setPContent(std::nullopt);
    EXPECT_FALSE(book_->saveAs_andPath(u"export", ns::String(out_)));
    EXPECT_EQ(handled_, 0);  // a zip failure is no handled error
    EXPECT_EQ(book_->pLastError(), nullptr);
    EXPECT_EQ(readFileBytes(out_ + "/export.epub"), "the earlier book");
    EXPECT_EQ(outFiles(), std::vector<std::string>{"export.epub"});
    EXPECT_TRUE(fs::is_empty(tmp()));

    // A new book saved under the same name replaces the earlier file, so the file was kept because
    // of the failure and not because existing files are never overwritten.
    VLNEpub good;
    good.setMetaData(book_->pMetaData());
    good.addChapterWithName_andXHTML(u"One", u"x");
    ASSERT_TRUE(good.saveAs_andPath(u"export", ns::String(out_)));
    EXPECT_EQ(zipEntryNames(out_ + "/export.epub").front(), "mimetype");
}

TEST_F(EpubWriter, PackageErrorsEndTheSaveBeforeAnyFile) {
    // The metadata is complete but fill() was not called, so the book has no page. The save ends
    // with code 102 and calls the handler once.
    EXPECT_FALSE(book_->saveAs_andPath(u"export", ns::String(out_)));
    EXPECT_EQ(handled_, 1);
    ASSERT_NE(book_->pLastError(), nullptr);
    EXPECT_EQ(book_->pLastError()->code(), 102);
    EXPECT_TRUE(outFiles().empty());
    EXPECT_TRUE(fs::is_empty(tmp()));
}

TEST_F(EpubWriter, WorkingFolderThatCannotBeMadeIsAHandledError) {
    // With a plain file at this path, no folder can be created below it, whatever the user's
    // rights.
    fs::remove_all(tmp());
    writeFileBytes(tmp(), "a file where the temporary folder belongs");
    fill();
    EXPECT_FALSE(book_->saveAs_andPath(u"export", ns::String(out_)));
    // The count covers both the pages added by fill() and the save: together they report the error
    // once.
    EXPECT_EQ(handled_, 1);
    ASSERT_NE(book_->pLastError(), nullptr);
    EXPECT_EQ(book_->pLastError()->domain(), ns::NSCocoaErrorDomain);
    EXPECT_TRUE(outFiles().empty());
    // Puts a real folder back, so that whatever runs after the test body finds the temporary
    // folder in its usual state.
    fs::remove(tmp());
    fs::create_directories(tmp());
}

TEST_F(EpubWriter, AFolderInTheTargetsPlaceIsKept) {
    // The inner folder gives the target content, so its loss would show if the save cleared the
    // place for the new file.
    fs::create_directories(out_ + "/export.epub/inside");
    fill();
    EXPECT_FALSE(book_->saveAs_andPath(u"export", ns::String(out_)));
    EXPECT_TRUE(fs::exists(out_ + "/export.epub/inside"));
    // No half-written archive may stay beside the folder either.
    EXPECT_EQ(outFiles(), std::vector<std::string>{"export.epub"});
}

// Chapters wait in the working folder, not in memory: the page is there as
// soon as it is added, reads back unchanged, goes when its text is replaced,
// and the folder leaves with a book that is never saved.
TEST_F(EpubWriter, ChaptersWaitInTheWorkingFolderAndLeaveWithTheBook) {
    const std::string page = "<p>Kapitel \xC3\xBC</p>";
    VLNEpubItemPtr chapter = book_->addChapterWithName_andXHTML(u"Eins", ns::String(page));
    const std::string file = book_->pLocationFolder().UTF8String() + "/OEBPS/Chapter-1.html";
    EXPECT_EQ(readFileBytes(file), page);
    EXPECT_EQ(chapter->pContent(), ns::String(page));
    chapter->setPContent(ns::String(u"<p>new</p>"));
    // Replacing the text drops the file on disk, and from then on the item answers with the new
    // text.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(chapter->pContent(), ns::String(u"<p>new</p>"));
    book_->addChapterWithName_andXHTML(u"Zwei", u"<p>two</p>");
    ASSERT_TRUE(book_->saveAs_andPath(u"export", ns::String(out_)));
    const std::vector<ZipEntryInfo> entries = readZipEntries(out_ + "/export.epub");
    ASSERT_GE(entries.size(), 3u);
    // Index 0 is mimetype, so the chapters start at 1. The replaced one keeps its place ahead of
    // the chapter added after it.
    EXPECT_EQ(entries[1].bytes, "<p>new</p>");
    EXPECT_EQ(entries[2].bytes, "<p>two</p>");

    auto unsaved = std::make_unique<VLNEpub>();
    unsaved->addChapterWithName_andXHTML(u"Eins", u"<p>one</p>");
    // The page is on disk although nothing was saved. The first book's folder went with its save,
    // so the check after reset() looks at this book alone.
    EXPECT_FALSE(fs::is_empty(tmp()));
    unsaved.reset();
    EXPECT_TRUE(fs::is_empty(tmp()));
}

// Entries are read in slices: one that spans several comes out whole.
TEST_F(EpubWriter, AnEntryLargerThanOneSliceIsZippedWhole) {
    // The size is 2,109,497 bytes, no round number, so the last slice is a partial one.
    std::string bytes(2u * 1024 * 1024 + 12345, '\0');
    // 7919 leaves 15 when divided by 26, so the letters run a, p, e, t and repeat after 26 bytes.
    // Slices written in the wrong order would show, unless their length were a multiple of 26.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i * 7919) % 26);
    const std::string file = sandboxHome() + "/large.html";
    writeFileBytes(file, bytes);
    const std::string archive = sandboxHome() + "/large.zip";
    formats::ZipWriter zip{ns::String(archive)};
    ASSERT_TRUE(zip.addFile(ns::String(file), u"OEBPS/large.html", formats::ZipCompression::Deflated));
    // The archive has to be closed before it is read: the central directory, by which a reader
    // finds the entries, stands at the end of the file.
    ASSERT_TRUE(zip.close());
    const std::vector<ZipEntryInfo> entries = readZipEntries(archive);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].bytes, bytes);
}

}  // namespace

namespace {

using namespace formats::testing;
namespace fs = std::filesystem;

TEST(ZipEntryNames, OnlyRelativePathsInsideTheArchiveAreSafe) {
    // A dot at the start of a longer name is fine. Refused are empty names, absolute paths, "." or
    // ".." as a path part, empty parts from a doubled or trailing slash, backslashes and drive
    // letters.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"mimetype", true},           {u"OEBPS/assets/cover.png", true}, {u"OEBPS/.hidden", true},
        {u"", false},                  {u"/etc/passwd", false},           {u"../outside", false},
        {u"OEBPS/../../x", false},     {u"OEBPS/..", false},              {u"./mimetype", false},
        {u"OEBPS//x", false},          {u"OEBPS/", false},                {u"..\\x", false},
        {u"C:/Windows/x", false},
    };
    for (const auto& [name, safe] : cases) {
        SCOPED_TRACE(ns::String(name).UTF8String());
        EXPECT_EQ(formats::isSafeEntryName(ns::String(name)), safe);
    }
    // Kept out of the table because a plain character pointer would end at the zero. The explicit
    // length 3 carries it into the string.
    EXPECT_FALSE(formats::isSafeEntryName(ns::String(std::u16string(u"a\0b", 3))));
}

// Supplies the sandbox without the prepared book of the other fixture.
class ZipWriterNames : public EpubTest {};

TEST_F(ZipWriterNames, AnEntryThatWouldLeaveTheArchiveFailsTheArchive) {
    const std::string file = sandboxHome() + "/page.html";
    writeFileBytes(file, "x");
    const std::string archive = sandboxHome() + "/hostile.zip";
    formats::ZipWriter zip{ns::String(archive)};
    ASSERT_TRUE(zip.isOpen());
    EXPECT_TRUE(zip.addFile(ns::String(file), u"OEBPS/page.html", formats::ZipCompression::Deflated));
    EXPECT_FALSE(zip.addFile(ns::String(file), u"../../page.html", formats::ZipCompression::Deflated));
    // The name is acceptable here, yet the call fails: after one refused entry the writer takes no
    // more, and close() reports the failure as well.
    EXPECT_FALSE(zip.addFile(ns::String(file), u"OEBPS/later.html", formats::ZipCompression::Deflated));
    EXPECT_FALSE(zip.close());
    // The file stays readable after the failure and holds just the entry added before it.
    EXPECT_EQ(zipEntryNames(archive), std::vector<std::string>{"OEBPS/page.html"});
}

TEST_F(ZipWriterNames, ABookItemNamedOutsideTheBookIsNeitherWrittenNorZipped) {
    const std::string out = sandboxHome() + "/out";
    fs::create_directories(out);
    VLNEpub book;
    auto record = std::make_shared<VLNExportMetaData>();
    record->setTitle(ns::String(u"T"));
    record->setLanguage(ns::String(u"en"));
    record->setIdentifier(ns::String(u"1"));
    book.setMetaData(record);
    book.addChapterWithName_andXHTML(u"One", u"x");
    // The item is added under an ordinary identifier, and the file name is changed afterwards, so
    // the check cannot rest on the adding call alone.
    book.addItemWithID_andContent_andType(u"evil", u"escaped", VLNEpubItemTypeChapter)
        ->setPFilename(u"../../../evil.html");
    EXPECT_FALSE(book.saveAs_andPath(u"book", ns::String(out)));
    EXPECT_TRUE(fs::is_empty(out));
    // Normalizing works on the text alone and needs no folder to exist: /a/b/c with
    // ../../../evil.html becomes /evil.html.
    const fs::path escaped = (fs::path(book.pLocationFolder().UTF8String()) / "../../../evil.html").lexically_normal();
    EXPECT_FALSE(fs::exists(escaped)) << escaped;
}

}  // namespace
