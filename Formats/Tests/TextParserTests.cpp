// The extraction facade: format order, empty results for broken files.
#include "Formats/Extraction/TextParser.hpp"

#include "Formats/Tests/CompoundFileWriter.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

namespace formats {
namespace {

ns::String dataFile(const char* name) { return ns::String(std::string(TEST_DATA_DIR) + "/extraction/" + name); }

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
}

}  // namespace
}  // namespace formats
