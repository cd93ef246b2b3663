// The extraction facade: format order, empty results for broken files.
#include "Platform/Testing/TestData.hpp"
#include "Formats/Extraction/TextParser.hpp"

#include "Formats/Testing/CompoundFileWriter.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace formats {
namespace {

ns::String dataFile(const char* name) { return ns::String(TEST_DATA_DIR + "/extraction/" + name); }

TEST(TextParser, TestsFormatsInOrderDocThenDocxThenOdt) {
    TextParser parser;
    struct Case {
        const char* name;
        ns::String path;
        int format;
    };
    const Case cases[] = {
        {"doc", dataFile("typical.doc"), cTextFormatDOC},
        {"docx", dataFile("typical.docx"), cTextFormatDOCX},
        {"odt", dataFile("typical.odt"), cTextFormatODT},
        {"flatXmlIsOther", dataFile("typical.fodt"), cTextFormatOther},
        {"missing", ns::String("/nonexistent/file.doc"), cTextFormatOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parser.getTextFormatOfFile(c.path), c.format);
    }
    // An archive that passes both zip tests is a DOCX: that test runs first.
    std::string both = testing::writeTemporaryZip(
        "both.zip", {{"word/document.xml", "<w:t>x</w:t>"}, {"word/settings.xml", "s"}, {"word/styles.xml", "s"},
                     {"[Content_Types].xml", "t"}, {"content.xml", "c"}, {"meta.xml", "m"}, {"styles.xml", "s"}});
    EXPECT_EQ(parser.getTextFormatOfFile(ns::String(both)), cTextFormatDOCX);
}

TEST(TextParser, BrokenOrMissingFilesGiveTheEmptyStringAndALogLine) {
    TextParser parser;
    ns::testing::LogCapture log;
    std::string garbage = testing::writeTemporaryFile("garbage.doc", std::vector<std::uint8_t>(2000, 0xD0));
    EXPECT_EQ(parser.getPlainTextOfDOCFile(ns::String(garbage)).length(), 0);
    EXPECT_EQ(parser.getPlainTextOfDOCXFile(ns::String("/nonexistent/file.docx")).length(), 0);
    EXPECT_EQ(parser.getPlainTextOfODTFile(ns::String(garbage)).length(), 0);
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[1], "TextParser: no text could be read from /nonexistent/file.docx");
}

TEST(TextParser, ExtractionReportsFormatTextAndErrors) {
    TextParser parser;
    auto doc = parser.extractTextOfFile(dataFile("typical.doc"));
    EXPECT_EQ(doc.format, cTextFormatDOC);
    EXPECT_EQ(doc.error, nullptr);
    EXPECT_TRUE(doc.text.containsString(u"Plain first paragraph."));

    auto odt = parser.extractTextOfFile(dataFile("typical.odt"));
    EXPECT_EQ(odt.format, cTextFormatODT);
    EXPECT_TRUE(odt.text.containsString(u"caf\u00E9"));

    auto other = parser.extractTextOfFile(dataFile("typical.fodt"));
    ASSERT_NE(other.error, nullptr);
    EXPECT_EQ(other.error->code(), cTextParserErrorUnknownFormat);

    std::string emptyDocx = testing::writeTemporaryZip(
        "empty.docx", {{"word/document.xml", "<w:body/>"}, {"word/settings.xml", "s"}, {"word/styles.xml", "s"},
                       {"[Content_Types].xml", "t"}});
    auto broken = parser.extractTextOfFile(ns::String(emptyDocx));
    EXPECT_EQ(broken.format, cTextFormatDOCX);
    ASSERT_NE(broken.error, nullptr);
    EXPECT_EQ(broken.error->code(), cTextParserErrorNoText);

    // A PDF whose text objects give no text (two-byte codes without a map)
    // warns instead of answering an empty success; one whose hex strings are
    // WinAnsi text reads, and so do those of a word processor, through their
    // fonts' ToUnicode maps.
    auto unreadable = parser.extractTextOfFile(dataFile("hex-cid.pdf"));
    EXPECT_EQ(unreadable.format, cTextFormatPDF);
    EXPECT_EQ(unreadable.error, nullptr);
    EXPECT_EQ(unreadable.warning, std::optional<ns::String>(u"the PDF's text could not be read"));
    EXPECT_EQ(unreadable.text.length(), 0);
    const std::pair<const char*, const char16_t*> readable[] = {{"hex-winansi.pdf", u"Hex strings read as text"},
                                                                {"typical.pdf", u"Plain first paragraph."},
                                                                {"ligatures.pdf", u"efficient workflow"}};
    for (const auto& [name, words] : readable) {
        SCOPED_TRACE(name);
        auto hex = parser.extractTextOfFile(dataFile(name));
        EXPECT_EQ(hex.warning, std::nullopt);
        EXPECT_TRUE(hex.text.containsString(words));
    }

    // A refused ODT content part names the reason in the error.
    std::string laughs = testing::writeTemporaryZip(
        "laughs.odt", {{"content.xml", "<!DOCTYPE d [<!ENTITY a \"a\">]><d>&a;</d>"}, {"meta.xml", "m"}, {"styles.xml", "s"}});
    auto refused = parser.extractTextOfFile(ns::String(laughs));
    EXPECT_EQ(refused.format, cTextFormatODT);
    ASSERT_NE(refused.error, nullptr);
    EXPECT_EQ(refused.error->code(), cTextParserErrorNoText);
    EXPECT_TRUE(refused.error->localizedDescription().containsString(u"declares a document type"));
}

}  // namespace
}  // namespace formats

namespace formats {
namespace {

TEST(TextParser, RtfAndPdfThroughTheFacade) {
    TextParser parser;
    struct Case {
        const char* name;
        std::string bytes;
        int isRtf;
    };
    const Case cases[] = {
        {"rtfAnywhere", "junk {\\rtf1 x} more", 1},
        {"rtfAsLastFourBytes", "junk \\rtf", 0},
        {"noRtf", "plain text", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = testing::writeTemporaryFile(std::string(c.name) + ".rtf",
                                                       std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(parser.isRTFFile(ns::String(path)), c.isRtf);
    }
    EXPECT_EQ(parser.isRTFFile(ns::String("/nonexistent/file.rtf")), 0);
    // RTF and PDF are no word-processor formats for the format test.
    EXPECT_EQ(parser.getTextFormatOfFile(dataFile("typical.rtf")), cTextFormatOther);

    std::string malformed = testing::writeTemporaryFile("malformed.rtf", {'{', '\\', 'r', 't', 'f', '1', ' ', 'a', '}', '}', ' '});
    EXPECT_EQ(parser.getPlainTextOfRTFFile(ns::String(malformed)), std::nullopt);
    auto rtf = parser.extractTextOfFile(dataFile("typical-pandoc.rtf"));
    EXPECT_EQ(rtf.format, cTextFormatRTF);
    EXPECT_TRUE(rtf.text.containsString(u"Cell three"));
    auto broken = parser.extractTextOfFile(ns::String(malformed));
    EXPECT_EQ(broken.format, cTextFormatRTF);
    ASSERT_NE(broken.error, nullptr);
    EXPECT_EQ(broken.error->code(), cTextParserErrorNoText);

    auto pdf = parser.extractTextOfFile(dataFile("typical-cairo.pdf"));
    EXPECT_EQ(pdf.format, cTextFormatPDF);
    EXPECT_TRUE(pdf.text.containsString(u"Hello from cairo"));
    EXPECT_TRUE(parser.getPlainTextOfPDFFile(dataFile("typical-cairo.pdf"))->containsString(u"caf\u00E9"));
}

// Memory running out inside an extractor is a failed extraction with its
// reason, not a crash. The child process gets an address-space limit just
// above what it uses, then reads an RTF file whose five million nested groups
// need more than that. (The address sanitizer reserves far more address space
// than any such limit, so the check runs without it.)
#ifndef __SANITIZE_ADDRESS__
TEST(TextParser, RunningOutOfMemoryIsAFailedExtraction) {
    std::string path = ::testing::TempDir() + "nested-groups.rtf";
    {
        std::ofstream out(path, std::ios::binary);
        out << "{\\rtf1 ";
        out << std::string(5'000'000, '{');
    }
    auto exhaust = [&path] {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        rlimit limit{used + (24 << 20), used + (24 << 20)};
        setrlimit(RLIMIT_AS, &limit);
        auto result = TextParser().extractTextOfFile(ns::String(path));
        bool reported = result.error && result.error->localizedDescription().containsString(u"out of memory");
        std::_Exit(reported ? 0 : 1);
    };
    EXPECT_EXIT(exhaust(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace formats
