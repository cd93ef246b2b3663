// The RTF export: the document of a fixture text against its golden file,
// writer → reader giving the runs back, and the chain the editor's export and
// the import build on it (colour-table rewrite, then the import's rewrite of
// "\highlight"), which must give the highlights back on the same ranges.
#include "Platform/Testing/TestData.hpp"
#include "Platform/Text/RTFWriter.hpp"

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/RTFReader.hpp"
#include "Platform/Text/Tests/StyledTextDump.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

ns::Dictionary fontAttributes(const char* name, double size) {
    return {{ns::FontAttributeName, ui::Font::fontWithName_size(ns::String(name), size)}};
}

ns::Dictionary with(ns::Dictionary attributes, const ns::String& key, const ns::Id& value) {
    attributes.setObject_forKey(value, key);
    return attributes;
}

ui::ParagraphStylePtr paragraphStyle(ui::TextAlignment alignment, double head, double first) {
    auto style = std::make_shared<ui::MutableParagraphStyle>();
    style->setAlignment(alignment);
    style->setHeadIndent(head);
    style->setFirstLineHeadIndent(first);
    return style->copy();
}

ui::ColorPtr highlight(int index) {
    static const double kComponents[3][3] = {{0.91, 0.941, 0.075}, {0.075, 0.941, 0.075}, {0.075, 0.91, 0.941}};
    const auto& c = kComponents[index];
    return ui::Color::colorWithRed_green_blue_alpha(c[0], c[1], c[2], 0.75);
}

// Everything the writer carries: sizes, traits, families, colours, the three
// highlights, underline, strike-through, scripts, a list line, indents,
// alignment, an empty paragraph, line separators, tabs, escapes and
// characters inside and outside Windows-1252 and the basic plane.
ns::MutableAttributedString fixtureText() {
    ns::MutableAttributedString text;
    auto append = [&](const char16_t* characters, ns::Dictionary attributes) {
        text.appendAttributedString(ns::AttributedString(ns::String(characters), attributes));
    };
    const auto body = fontAttributes("Helvetica", 12);
    append(u"Chapter One\n", with(fontAttributes("Helvetica-Bold", 24), ns::ParagraphStyleAttributeName,
                                  paragraphStyle(ui::TextAlignmentCenter, 0, 0)));
    append(u"Plain, ", body);
    append(u"italic", fontAttributes("Helvetica-Oblique", 12));
    append(u", ", body);
    append(u"red", with(body, ns::ForegroundColorAttributeName, ui::Color::colorWithRed_green_blue_alpha(1, 0, 0, 1)));
    append(u", ", body);
    append(u"yellow", with(body, ns::BackgroundColorAttributeName, highlight(0)));
    append(u" ", body);
    append(u"green", with(body, ns::BackgroundColorAttributeName, highlight(1)));
    append(u" ", body);
    append(u"blue", with(body, ns::BackgroundColorAttributeName, highlight(2)));
    append(u", ", body);
    append(u"under", with(body, ns::UnderlineStyleAttributeName, 1));
    append(u"/", body);
    append(u"struck", with(body, ns::StrikethroughStyleAttributeName, 1));
    append(u" x", body);
    append(u"2", with(body, ns::SuperscriptAttributeName, 1));
    append(u" H", body);
    append(u"2", with(body, ns::SuperscriptAttributeName, -1));
    append(u"O in ", body);
    append(u"Courier", fontAttributes("Courier", 10));
    append(u".\n", body);
    append(u"\t•\tA list item\n", with(body, ns::ParagraphStyleAttributeName, paragraphStyle(ui::TextAlignmentLeft, 36, 0)));
    append(u"\n", body);
    append(u"{\\} caf\u00e9 \u20ac \u0161 \u65e5 \U0001F600\u2028next\tend", body);
    return text;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

TEST(RTFWriter, FixtureDocumentEqualsTheGoldenFile) {
    const std::string document = ui::RTFWriter::documentFromAttributedString(fixtureText());
    const std::string golden = readFile(TEST_DATA_DIR + "/rtf/writer_fixture.expected.rtf");
    if (std::getenv("RTF_WRITE_GOLDEN")) std::ofstream(TEST_DATA_DIR + "/rtf/writer_fixture.expected.rtf", std::ios::binary) << document;
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(document, golden);
}

TEST(RTFWriter, ReadingTheDocumentBackGivesTheRuns) {
    const ns::MutableAttributedString text = fixtureText();
    ns::ErrorPtr error;
    auto back = ui::RTFReader().read(ui::RTFWriter::documentFromAttributedString(text), nullptr, &error);
    ASSERT_TRUE(back) << error->localizedDescription().UTF8String();
    EXPECT_EQ(back->string(), text.string());
    // The highlights come back opaque: RTF colours have no alpha.
    std::string expected = ui::testing::dumpStyledText(text);
    replaceAll(expected, "/0.75", "");
    // Text after a coloured run is written black ("\cf0") and text after a
    // highlight white ("\cb1", the reference the editor's export rewrites).
    std::string got = ui::testing::dumpStyledText(*back);
    for (const char* item : {"fg=#000000", "bg=#ffffff"}) {
        replaceAll(got, std::string(" ") + item, "");
        replaceAll(got, std::string("{") + item + " ", "{");
        replaceAll(got, std::string("{") + item + "}", "{}");
    }
    EXPECT_EQ(got, expected);
}

// Exports made by replacing this writer's colour table and renumbering its
// background references literally still read back with their highlights;
// the import turns "\highlight" into "\cb".
TEST(RTFWriter, HighlightsSurviveTheEditorExportAndTheImportRewrite) {
    std::string rtf = ui::RTFWriter::documentFromAttributedString(fixtureText());
    const auto table = rtf.find("{\\colortbl;");
    ASSERT_NE(table, std::string::npos);
    rtf.replace(table, rtf.find('}', table) - table + 1,
                "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\blue0;"
                "\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255\\blue255;"
                "\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
                "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;\\red192\\green192\\blue192;}");
    const std::string placeholder = "\u29f3\u29f2\u29f1\u29f0";
    replaceAll(rtf, "\\\\cb", placeholder + "cb");
    replaceAll(rtf, "\\cb2", "\\cb7\\highlight7");
    replaceAll(rtf, "\\cb3", "\\cb1111111111111");
    replaceAll(rtf, "\\cb4", "\\cb3\\highlight3");
    replaceAll(rtf, "\\cb1111111111111", "\\cb4\\highlight4");
    replaceAll(rtf, "\\cb1", "\\highlight0\\cb8");
    replaceAll(rtf, placeholder + "cb", "\\\\cb");
    replaceAll(rtf, "\\\\highlight", placeholder + "highlight");
    replaceAll(rtf, "\\highlight", "\\cb");
    replaceAll(rtf, placeholder + "highlight", "\\\\highlight");

    ns::ErrorPtr error;
    auto back = ui::RTFReader().read(rtf, nullptr, &error);
    ASSERT_TRUE(back);
    const std::u16string& units = back->string().utf16();
    auto backgroundOf = [&](const std::u16string& word) {
        const auto at = units.find(word);
        ns::Range range{};
        auto color = back->attributesAtIndex_effectiveRange(static_cast<ns::Integer>(at), &range)
                         .objectForKey(ns::BackgroundColorAttributeName);
        EXPECT_EQ(range.location, static_cast<ns::Integer>(at));
        EXPECT_EQ(range.length, static_cast<ns::Integer>(word.size()));
        return color ? ui::testing::dumpColor(color) : std::string("none");
    };
    EXPECT_EQ(backgroundOf(u"yellow"), "#ffff00");
    EXPECT_EQ(backgroundOf(u"green"), "#00ff00");
    EXPECT_EQ(backgroundOf(u"blue"), "#00ffff");
}

// With the caller's table the references are the table's: no rewriting
// afterwards, so text that ends in a backslash cannot disturb them.
TEST(RTFWriter, ACallersColourTableNumbersTheReferences) {
    const ui::RTFColorTable table{{{0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {255, 255, 255}}, {3, 4, 4}, 5};
    ns::MutableAttributedString text(u"", fontAttributes("Helvetica", 12));
    auto append = [&](const char16_t* part, const ns::String& key, const ui::ColorPtr& color) {
        ns::Dictionary attributes = fontAttributes("Helvetica", 12);
        attributes[key] = color;
        text.appendAttributedString(ns::AttributedString(part, attributes));
    };
    append(u"red", ns::ForegroundColorAttributeName, ui::Color::colorWithRed_green_blue_alpha(1, 0, 0, 1));
    append(u"C:\\", ns::ForegroundColorAttributeName, ui::Color::colorWithRed_green_blue_alpha(0, 0, 1, 1));
    append(u"yellow", ns::BackgroundColorAttributeName, highlight(0));
    append(u"green", ns::BackgroundColorAttributeName, highlight(1));
    append(u"end", ns::ForegroundColorAttributeName, ui::Color::colorWithRed_green_blue_alpha(0, 0, 0, 1));
    const std::string rtf = ui::RTFWriter::documentFromAttributedString(text, table);
    EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red255\\green255\\blue0;"
                       "\\red0\\green255\\blue0;\\red255\\green255\\blue255;}"),
              std::string::npos)
        << rtf;
    // Blue is not in the table: the default colour.
    EXPECT_NE(rtf.find("\\cf2 red\\cf0 C:\\\\\\cb3\\highlight3 yellow\\cb4\\highlight4 green\\cf1\\highlight0\\cb5 end"),
              std::string::npos)
        << rtf;
}

TEST(RTFWriter, EscapesAndEncodings) {
    ns::MutableAttributedString text(u"a{b}\\ \u00e9\u0161\uffff\U0001F600", fontAttributes("Helvetica", 12));
    const std::string rtf = ui::RTFWriter::documentFromAttributedString(text);
    EXPECT_NE(rtf.find("\\pard a\\{b\\}\\\\ \\'e9\\'9a\\u-1?\\u-10179?\\u-8704?}"), std::string::npos) << rtf;
}

// Where the office suite is installed, its text conversion of the writer's
// output is the text itself.
TEST(RTFWriter, OfficeSuiteReadsTheDocument) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "soffice is not installed";
    const auto folder = std::filesystem::temp_directory_path() / ("rtfwriter-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ns::MutableAttributedString text(u"First line\nSecond caf\u00e9 \u65e5\n", fontAttributes("Helvetica", 12));
    std::ofstream(folder / "doc.rtf", std::ios::binary) << ui::RTFWriter::documentFromAttributedString(text);
    // Its own home keeps the office suite's profile out of the user's.
    const std::string command = "cd '" + folder.string() + "' && HOME='" + folder.string() +
                                "' soffice --headless --convert-to 'txt:Text (encoded):UTF8' doc.rtf >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string converted = readFile((folder / "doc.txt").string());
    if (converted.rfind("\xEF\xBB\xBF", 0) == 0) converted.erase(0, 3);
    replaceAll(converted, "\r\n", "\n");
    EXPECT_EQ(converted, "First line\nSecond caf\u00e9 \u65e5\n");
    std::filesystem::remove_all(folder);
}

}  // namespace
