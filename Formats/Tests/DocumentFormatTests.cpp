// The format table: which row decides for each kind of bytes and name, the
// containers told apart by their directories, and the decoded text handed on
// only for the text formats.
#include "Formats/Extraction/DocumentFormat.hpp"

#include "Formats/Converters/VLNEvernote.hpp"
#include "Formats/Extraction/TextParser.hpp"
#include "Formats/Testing/CompoundFileWriter.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <gtest/gtest.h>

namespace formats {
namespace {

// Checks how bytes and a file name together lead to a document format, and how that decision is
// used for text extraction. Sample archives are written to temporary files and read back as data,
// while text samples are built in memory. Each sample is decided with the text rows and without
// them, and from two forms of the same bytes. The last test passes a decision to the extraction
// facade and compares the result with reading the file directly.
ns::Data fileData(const std::string& path) { return *ns::Data::dataWithContentsOfFile_error(ns::String(path), nullptr); }
ns::Data zipData(const std::string& name, const std::vector<testing::ZipEntry>& entries) {
    return fileData(testing::writeTemporaryZip(name, entries));
}
// A literal passed here ends at its first zero byte, so samples containing zeros build ns::Data
// with an explicit length instead.
ns::Data dataOfText(const std::string& bytes) { return ns::Data::fromString(bytes); }

// The docxLackingSettings sample has only the document and styles parts, and it is decided as a
// plain Zip.
const std::vector<testing::ZipEntry> kDocxParts = {
    {"word/document.xml", "<w:t>x</w:t>"}, {"word/settings.xml", "s"}, {"word/styles.xml", "s"}, {"[Content_Types].xml", "t"}};
const std::vector<testing::ZipEntry> kOdtParts = {{"content.xml", "c"}, {"meta.xml", "m"}, {"styles.xml", "s"}};

// Takes `a` by value, so the shared constant lists stay unchanged.
std::vector<testing::ZipEntry> joined(std::vector<testing::ZipEntry> a, const std::vector<testing::ZipEntry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DocumentFormat, EachRowDecidesOnTheBytesAndTheName) {
    struct Case {
        const char* label;
        std::string name;
        ns::Data bytes;
        DocumentFormat format;
    };
    const std::string note = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE en-note SYSTEM \"" +
                             cVLNENML2SystemIdentifier.UTF8String() + "\">\n<en-note><div>One line of the note</div></en-note>";
    // One paragraph is enough for a DOC file; its text ends with the carriage return that closes a
    // Word paragraph.
    testing::WordDocumentLayout layout;
    layout.paragraphs = {{u"A\r"}};
    const std::vector<std::uint8_t> doc = testing::buildWordDocument(layout);
    const Case cases[] = {
        // The content decides the containers, whatever the name says.
        {"docUnderAnyName", "letter.txt", ns::Data(doc), DocumentFormat::DOC},
        {"docxUnderZipName", "parts.zip", zipData("docx.zip", kDocxParts), DocumentFormat::DOCX},
        {"odt", "paper.odt", zipData("paper.odt", kOdtParts), DocumentFormat::ODT},
        {"docxBeforeOdt", "both.zip", zipData("both.zip", joined(kDocxParts, kOdtParts)), DocumentFormat::DOCX},
        {"bookByItsContainer", "book.zip", zipData("book.zip", {{"META-INF/container.xml", "<container/>"}}), DocumentFormat::EPUB},
        {"otherArchive", "pictures.zip", zipData("pictures.zip", {{"picture.png", "p"}}), DocumentFormat::Zip},
        {"otherArchiveNamedAsBook", "pictures.EPUB", zipData("pictures2.zip", {{"picture.png", "p"}}), DocumentFormat::EPUB},
        {"docxLackingSettings", "short.docx", zipData("short.docx", {{"word/document.xml", "d"}, {"word/styles.xml", "s"}}),
         DocumentFormat::Zip},
        {"brokenArchive", "broken.docx", dataOfText("PK\x03\x04 no parts"), DocumentFormat::Zip},
        {"pdf", "scan.bin", dataOfText("%PDF-1.4\n1 0 obj\n"), DocumentFormat::PDF},
        {"wordsNamedAsBook", "words.epub", dataOfText("Some words that are not a book."), DocumentFormat::EPUB},
        // The text formats, on the decoded text.
        {"html", "page.txt", dataOfText("<HTML><body>x</body></HTML>"), DocumentFormat::HTML},
        {"rtfInCapitals", "memo", dataOfText("{\\RTF1\\ansi Hello}"), DocumentFormat::RTF},
        {"rtfAfterASpaceIsText", "memo.rtf", dataOfText(" {\\rtf1\\ansi Hello}"), DocumentFormat::Text},
        {"note", "note.enex", ns::Data::fromString(note), DocumentFormat::ENML},
        {"noteMentioningHtmlIsHtml", "note.enex", ns::Data::fromString(note + "<html"), DocumentFormat::HTML},
        {"markup", "notes.txt", ns::Data::fromString("**bold**\n" + cZVMarkdownTag.UTF8String()), DocumentFormat::Markup},
        {"plainText", "notes.txt", dataOfText("Plain words."), DocumentFormat::Text},
        {"garbage", "blob.bin", ns::Data("\x00\xa2\xa3\xa4\xa5\xa6\xa8\xa9\xb0\xb1\x00", 11), DocumentFormat::Unreadable},
    };
    // The rows also fix the precedence. An archive with the parts of both DOCX and ODT is DOCX,
    // and a note that also contains "<html" is HTML. The name makes a book of an archive or of
    // plain words, whatever the case of its extension, but memo.rtf stays text because a space
    // precedes its RTF mark.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Comparing names instead of enum values makes a failure print the two formats in words.
        EXPECT_EQ(documentFormatName(decideDocumentFormat(ns::String(c.name), c.bytes).format),
                  std::string(documentFormatName(c.format)));
        // Bytes held elsewhere are decided alike.
        EXPECT_EQ(decideDocumentFormat(ns::String(c.name), byteViewOf(c.bytes)).format, c.format);
        // Without the text rows the rows before them answer alike, and the
        // rest is text, with nothing decoded.
        const bool textRow = c.format == DocumentFormat::HTML || c.format == DocumentFormat::RTF || c.format == DocumentFormat::ENML ||
                             c.format == DocumentFormat::Markup || c.format == DocumentFormat::Text ||
                             c.format == DocumentFormat::Unreadable;
        const DocumentFormatDecision shallow = decideDocumentFormat(ns::String(c.name), c.bytes, DocumentFormatRows::WithoutText);
        // So page.txt, HTML in the full table, becomes Text here, and so does the unreadable blob,
        // while a DOCX stays DOCX.
        EXPECT_EQ(shallow.format, textRow ? DocumentFormat::Text : c.format);
        EXPECT_FALSE(shallow.text);
    }
}

TEST(DocumentFormat, DecodedTextTravelsWithTheTextFormatsOnly) {
    // UTF-16 with its mark: the table's decoding finds the encoding, and the
    // text it made is the one the readers go on with.
    const ns::Data utf16("\xFF\xFE<\0h\0t\0m\0l\0>\0\xE9\0", 16);
    DocumentFormatDecision html = decideDocumentFormat(u"page.htm", utf16);
    EXPECT_EQ(html.format, DocumentFormat::HTML);
    ASSERT_TRUE(html.text);
    // The 16 bytes are a 2-byte mark and 7 units of 2 bytes. The mark is not part of the decoded
    // text, which has 7 characters.
    EXPECT_EQ(*html.text, ns::String(u"<html>\u00E9"));
    EXPECT_EQ(html.encoding, ns::UTF16StringEncoding);

    // An archive is recognised by its parts, so there is no decoded text to hand on.
    DocumentFormatDecision archive = decideDocumentFormat(u"a.docx", zipData("text.docx", kDocxParts));
    EXPECT_EQ(archive.format, DocumentFormat::DOCX);
    EXPECT_FALSE(archive.text);
}

// The extraction facade reads the bytes it is given, with the table's
// decision: the same text as from the file, and the file's name in messages.
TEST(DocumentFormat, ExtractionFromBytesMatchesTheFile) {
    TextParser parser;
    for (const char* name : {"typical.doc", "typical.docx", "typical.odt", "typical.pdf", "typical-pandoc.rtf"}) {
        SCOPED_TRACE(name);
        const std::string path = TEST_DATA_DIR + "/extraction/" + name;
        const ns::Data bytes = fileData(path);
        const DocumentFormatDecision decision = decideDocumentFormat(ns::String(path), bytes);
        // The decision goes in by address and must live until the call returns. The name is given
        // without its folder, since the bytes are already loaded and no file has to be found.
        TextExtraction fromBytes = parser.extractTextOfBytes(bytes, ns::String(name), &decision);
        TextExtraction fromFile = parser.extractTextOfFile(ns::String(path));
        EXPECT_EQ(fromBytes.error, nullptr);
        EXPECT_EQ(fromBytes.format, fromFile.format);
        // Without this check two empty results would count as a match.
        EXPECT_GT(fromBytes.text.length(), 0);
        EXPECT_EQ(fromBytes.text, fromFile.text);
    }
    // No decision is passed this time. The table knows plain text as a format, but the facade does
    // not extract it, so an error comes back that names the file as it was given.
    TextExtraction unknown = parser.extractTextOfBytes(dataOfText("Plain words."), u"notes.txt");
    // Stops the test here if there is no error, as the next check dereferences it.
    ASSERT_NE(unknown.error, nullptr);
    EXPECT_EQ(unknown.error->localizedDescription(),
              ns::String(u"notes.txt is missing, unreadable or not a DOC, DOCX, ODT, RTF or PDF file"));
}

}  // namespace
}  // namespace formats
