// PDF text on small generated files (compressed content streams written
// here) and on files made by a word processor and by a drawing library.
#include "Platform/Testing/TestData.hpp"
#include "Formats/Extraction/PdfText.hpp"

#include "Formats/Extraction/PdfFonts.hpp"

#include "Formats/Testing/CompoundFileWriter.hpp"

#include <zlib.h>

#include <cstring>

#include <gtest/gtest.h>

namespace formats {
namespace {

std::string deflated(const std::string& content) {
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
             static_cast<uLong>(content.size()));
    out.resize(size);
    return out;
}

// The streams as objects of a file whose font F1 has the WinAnsi encoding.
std::string pdfWithStreams(const std::vector<std::string>& streams) {
    std::string pdf = "%PDF-1.4\n90 0 obj\n<< /Type /Page /Resources << /Font << /F1 91 0 R >> >> >>\nendobj\n"
                      "91 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n";
    int number = 1;
    for (const auto& stream : streams) {
        pdf += std::to_string(number++) + " 0 obj\n<< /Length " + std::to_string(stream.size()) +
               " /Filter /FlateDecode >>\nstream\r\n" + stream + "\r\nendstream\nendobj\n";
    }
    return pdf + "trailer\n<< >>\n%%EOF\n";
}

std::u16string extract(const std::string& name, const std::string& pdf) {
    std::string path = testing::writeTemporaryFile(name, std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
    return pdfExtractText(ns::String(path)).utf16();
}

TEST(PdfText, WritesTheStringsOfTextObjects) {
    struct Case {
        const char* name;
        std::string content;
        std::u16string text;
    };
    const Case cases[] = {
        {"literal", "BT\n/F1 12 Tf\n(Hello) Tj\nET\n\n", u"Hello\r\n\r\n\r\n"},
        {"etAtStreamEndNotSeen", "BT\n(Hello) Tj\nET\n", u"Hello\r\n\r\n"},
        {"kerningSpace", "BT\n[(Hel) -250 (lo)] TJ\nET\n", u"Hel\r\n lo\r\n\r\n"},
        {"kerningTab", "BT\n[(Hel) -1200 (lo)] TJ\nET\n", u"Hel\r\n\tlo\r\n\r\n"},
        {"moveDownIsLineBreak", "BT\n0 -14 TD\n(a) Tj\nET\n", u"\r\na\r\n\r\n"},
        {"moveRightIsTab", "BT\n5 0 TD\n(a) Tj\nET\n", u"\ta\r\n\r\n"},
        {"escapedParenthesisIsText", "BT\n(a\\)b) Tj\nET\n", u"a)b\r\n\r\n"},
        {"escapedLetterIsTheLetter", "BT\n(a\\nb) Tj\nET\n", u"anb\r\n\r\n"},
        {"octalEscapeIsItsByte", "BT\n(caf\\351 \\0501\\051) Tj\nET\n", u"caf\u00E9 (1)\r\n\r\n"},
        {"upperHalfBytesAreWinAnsi", "BT\n(caf\xE9 \x93q\x94) Tj\nET\n", u"caf\u00E9 \u201Cq\u201D\r\n\r\n"},
        {"outsideTextObjectNothing", "(Hidden) Tj\n", u"\r\n"},
        {"controlBytesDropped", "BT\n(a\x01\x7F\xFF" "b) Tj\nET\n", u"ab\r\n\r\n"},
        // Hex strings read like literals, through the same WinAnsi reading,
        // for a font with a simple encoding.
        {"hexTj", "BT\n/F1 12 Tf\n<48656C6C6F> Tj\nET\n\n", u"Hello\r\n\r\n\r\n"},
        {"hexKerningSpace", "BT\n/F1 12 Tf\n[<48656C> -250 <6C6F>] TJ\nET\n\n", u"Hel\r\n lo\r\n\r\n\r\n"},
        {"hexSpacesInsideAndOddDigit", "BT\n/F1 12 Tf\n<48 65\n6c 6C 6f 3> Tj\nET\n\n", u"Hello0\r\n\r\n\r\n"},
        {"hexUpperHalfIsWinAnsi", "BT\n/F1 12 Tf\n<636166E920933F94> Tj\nET\n\n",
         u"caf\u00E9 \u201C?\u201D\r\n\r\n\r\n"},
        {"hexOfAnUnknownFontNotRead", "BT\n/F9 12 Tf\n<48656C6C6F> Tj\nET\n\n", u"\r\n\r\n"},
        {"dictionaryIsNoHexString", "BT\n/Span << /MCID 0 >> BDC (x) Tj EMC\nET\n\n", u"x\r\n\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extract(std::string(c.name) + ".pdf", pdfWithStreams({deflated(c.content)})), c.text);
    }
}

TEST(PdfText, SkipsStreamsThatDoNotInflate) {
    const std::string text = "BT\n(x) Tj\nET\n";
    struct Case {
        const char* name;
        std::string pdf;
        std::u16string text;
    };
    const std::string good = deflated(text);
    const Case cases[] = {
        {"uncompressed", pdfWithStreams({text}), u""},
        {"truncated", pdfWithStreams({good.substr(0, good.size() / 2)}), u""},
        {"emptyStream", "%PDF-1.4\nstream\r\nendstream\n", u""},
        {"emptyStreamThenGood", "%PDF-1.4\nstream\r\nendstream\n" + pdfWithStreams({good}), u"x\r\n\r\n"},
        {"startsWithStream", "stream\r\n" + good + "\r\nendstream\n", u""},
        {"noEndstream", "%PDF-1.4\nstream\r\n" + good, u""},
        {"twoStreams", pdfWithStreams({good, deflated("BT\n(y) Tj\nET\n")}), u"x\r\n\r\ny\r\n\r\n"},
        {"notAPdf", "plain text", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extract(std::string(c.name) + ".pdf", c.pdf), c.text);
    }
    EXPECT_EQ(pdfExtractText(ns::String("/nonexistent/file.pdf")).length(), 0);
}

TEST(PdfText, ReadsNumbersBeforeTheWindowEnd) {
    struct Case {
        const char* name;
        const char* window;  // 15 bytes
        int end;
        double number;
    };
    const Case cases[] = {
        {"integer", "           -250", 14, 250},
        {"trailingSpaces", "          12   ", 14, 12},
        {"decimal", "          1.5 (", 12, 1.5},
        {"noDigits", "             TD", 14, -1},
        {"onlySpaces", "               ", 14, -1},
        {"upperHalfStops", "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9" "77", 14, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t window[cPdfWindowSize];
        std::memcpy(window, c.window, cPdfWindowSize);
        EXPECT_EQ(pdfExtractNumber(window, c.end), c.number);
    }
}

TEST(PdfText, FindsStringsNotEndingAtTheLastByte) {
    const std::string data = "xxstream";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    EXPECT_EQ(pdfFindString(bytes, "stream", 8), -1);
    EXPECT_EQ(pdfFindString(bytes, "strea", 8), 2);
    EXPECT_EQ(pdfFindString(bytes, "stream", 0), -1);
}

TEST(PdfText, ReadsFilesOfADrawingLibraryAndAWordProcessor) {
    // The drawing library writes its strings as literals with octal escapes.
    auto cairo = pdfExtractText(ns::String(TEST_DATA_DIR + "/extraction/typical-cairo.pdf")).utf16();
    EXPECT_NE(cairo.find(u"Hello from cairo\r\n"), std::u16string::npos);
    EXPECT_NE(cairo.find(u"Second line, caf\u00E9\r\n"), std::u16string::npos);
    // The word processor writes glyph numbers as hex strings of subset fonts
    // without an encoding: they are counted as unreadable, and only line
    // breaks come out.
    PdfTextReport report;
    auto writer = pdfExtractText(ns::String(TEST_DATA_DIR + "/extraction/typical.pdf"), &report).utf16();
    EXPECT_FALSE(writer.empty());
    EXPECT_EQ(writer.find_first_not_of(u"\r\n"), std::u16string::npos);
    EXPECT_GT(report.textObjects, 0);
    EXPECT_EQ(report.stringsRead, 0);
    EXPECT_GT(report.stringsUnread, 0);
}

// The fixtures are written by make-hex-pdf.py: one with a WinAnsi font, one
// with a two-byte CID font whose codes are no characters.
TEST(PdfText, ReadsHexStringsOnlyForFontsWithASimpleEncoding) {
    PdfTextReport report;
    auto winAnsi = pdfExtractText(ns::String(TEST_DATA_DIR + "/extraction/hex-winansi.pdf"), &report).utf16();
    EXPECT_NE(winAnsi.find(u"Hex strings read as text\r\n"), std::u16string::npos);
    EXPECT_NE(winAnsi.find(u"Caf\u00E9 and \r\n \u201Cquotes\u201D \u2013 done\r\n"), std::u16string::npos);
    EXPECT_EQ(report.stringsRead, 3);
    EXPECT_EQ(report.stringsUnread, 0);

    auto cid = pdfExtractText(ns::String(TEST_DATA_DIR + "/extraction/hex-cid.pdf"), &report).utf16();
    EXPECT_EQ(cid.find_first_not_of(u"\r\n"), std::u16string::npos);
    EXPECT_EQ(report.textObjects, 1);
    EXPECT_EQ(report.stringsRead, 0);
    EXPECT_EQ(report.stringsUnread, 3);
}

TEST(PdfFonts, FindsTheFontResourcesWithASimpleEncoding) {
    auto page = [](const std::string& resources, const std::string& fonts) {
        return "%PDF-1.4\n3 0 obj\n<< /Type /Page /Resources << /Font " + resources + " >> >>\nendobj\n" + fonts;
    };
    const std::string winAnsi = "5 0 obj\n<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding >>\nendobj\n";
    struct Case {
        const char* name;
        std::string pdf;
        std::set<std::string> simple;
    };
    const Case cases[] = {
        {"winAnsiTrueType", page("<< /F1 5 0 R >>", winAnsi), {"F1"}},
        {"standardFontWithoutEncoding",
         page("<</F2 6 0 R>>", "6 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica-Bold>>endobj"), {"F2"}},
        {"subsetWithoutEncoding",
         page("<< /F1 6 0 R >>", "6 0 obj\n<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Serif >>\nendobj\n"), {}},
        {"type0", page("<< /F1 6 0 R >>", "6 0 obj\n<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>\nendobj\n"),
         {}},
        {"encodingDictionaryWithWinAnsiBase",
         page("<< /F1 6 0 R >>", "6 0 obj\n<< /Type /Font /Subtype /Type1 /Encoding 7 0 R >>\nendobj\n"
                                 "7 0 obj\n<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [1 /a] >>\nendobj\n"),
         {"F1"}},
        {"resourcesByReference", page("9 0 R", "9 0 obj\n<< /F3 5 0 R >>\nendobj\n" + winAnsi), {"F3"}},
        {"nameBoundToASimpleAndAnotherFont",
         page("<< /F1 5 0 R >>", winAnsi) + page("<< /F1 6 0 R >>", "6 0 obj\n<< /Type /Font /Subtype /Type3 >>\nendobj\n"),
         {}},
        {"missingObject", page("<< /F1 8 0 R >>", ""), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pdfSimpleFontNames(reinterpret_cast<const std::uint8_t*>(c.pdf.data()), c.pdf.size()), c.simple);
    }
}

}  // namespace
}  // namespace formats
