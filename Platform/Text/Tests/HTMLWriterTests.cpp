// The HTML export: the page of a fixture text against its golden file, the
// literal shapes later steps search for, and reading the page back.
#include "Platform/Testing/TestData.hpp"
#include "Platform/Text/HTMLWriter.hpp"

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/HTMLReader.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/StyledTextDocument.hpp"
#include "Platform/Text/Tests/StyledTextDump.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

ns::Dictionary fontAttributes(const char* name, double size) {
    return {{ns::FontAttributeName, ui::Font::fontWithName_size(ns::String(name), size)}};
}

// The indents and the alignment are set on the mutable form; callers get the result of copy() as a
// plain ParagraphStylePtr.
ui::ParagraphStylePtr paragraphStyle(ui::TextAlignment alignment, double head, double first) {
    auto style = std::make_shared<ui::MutableParagraphStyle>();
    style->setAlignment(alignment);
    style->setHeadIndent(head);
    style->setFirstLineHeadIndent(first);
    return style->copy();
}

// A text with everything the writer must carry: heading sizes and traits,
// faces outside the plain four, colours and the translucent highlights,
// underline, strike-through, scripts, a link, a list line, alignment, an
// empty paragraph, line separators, tabs, runs of blanks and escapes.
ns::MutableAttributedString fixtureText() {
    ns::MutableAttributedString text;
    // A change to any of these calls changes the page, and with it the golden file that the first
    // test compares with.
    auto append = [&](const char16_t* characters, ns::Dictionary attributes) {
        text.appendAttributedString(ns::AttributedString(ns::String(characters), attributes));
    };
    // Takes the dictionary by value because body is used again for the plain runs in between,
    // which must not pick up the extra entry.
    auto with = [](ns::Dictionary attributes, const ns::String& key, const ns::Id& value) {
        attributes.setObject_forKey(value, key);
        return attributes;
    };
    const auto body = fontAttributes("HelveticaNeue", 17);
    auto heading = fontAttributes("HelveticaNeue-Bold", 23);
    heading.setObject_forKey(paragraphStyle(ui::TextAlignmentCenter, 0, 0), ns::ParagraphStyleAttributeName);
    append(u"Chapter One\n", heading);
    append(u"Plain, ", body);
    append(u"italic", fontAttributes("HelveticaNeue-Italic", 17));
    append(u" and ", body);
    append(u"light", fontAttributes("HelveticaNeue-Light", 17));
    append(u"; ", body);
    append(u"red", with(body, ns::ForegroundColorAttributeName, ui::Color::colorWithRed_green_blue_alpha(1, 0, 0, 1)));
    append(u" and ", body);
    append(u"marked", with(body, ns::BackgroundColorAttributeName,
                           ui::Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 0.75)));
    append(u", ", body);
    append(u"under", with(body, ns::UnderlineStyleAttributeName, 1));
    append(u"/", body);
    append(u"struck", with(body, ns::StrikethroughStyleAttributeName, 1));
    append(u" x", body);
    append(u"2", with(body, ns::SuperscriptAttributeName, 1));
    append(u" H", body);
    append(u"2", with(body, ns::SuperscriptAttributeName, -1));
    append(u"O, a ", body);
    // The ampersand and the quotes would alter or end an href if written as they are, so this run
    // checks escaping inside an attribute value; the next one checks it in text.
    append(u"link", with(body, ns::LinkAttributeName, ns::String(u"https://example.org/?a=1&b=\"2\"")));
    append(u" & <tags>.\n", body);
    // The same shape the reader gives a first-level bullet item: tab, marker, tab and a head
    // indent of 36.
    append(u"\t•\tA list item\n", with(body, ns::ParagraphStyleAttributeName, paragraphStyle(ui::TextAlignmentLeft, 36, 0)));
    append(u"\n", body);
    // HTML collapses leading, doubled and trailing blanks, so they come back only if the writer
    // marks them. The emoji takes two UTF-16 units, which the character loop below visits one by
    // one.
    append(u"  Two  blanks\u2028next line, tab\there 😀 \n", fontAttributes("Courier", 12));
    return text;
}

// A file that cannot be opened gives an empty string. Binary mode keeps line ends as they are
// stored, since the page is compared byte for byte.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

TEST(HTMLWriter, FixturePageEqualsTheGoldenFile) {
    const std::string page = ui::HTMLWriter::pageFromAttributedString(fixtureText());
    const std::string golden = readFile((TEST_DATA_DIR + "/html/writer_fixture.expected.html"));
    // Tells a missing golden file apart from a page that differs.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(page, golden);
}

// The style block and the body stay in the page even with nothing in them.
TEST(HTMLWriter, EmptyTextGivesTheEmptyPageWithItsHead) {
    EXPECT_EQ(ui::HTMLWriter::pageFromAttributedString(ns::AttributedString()),
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
              "<html>\n<head>\n"
              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
              "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\n"
              "<title></title>\n"
              "<meta name=\"Generator\" content=\"Cocoa HTML Writer\">\n"
              "<style type=\"text/css\">\n</style>\n</head>\n<body>\n</body>\n</html>\n");
}

// Lines that look alike share one p class and one span class. An empty line becomes a paragraph
// holding just a br, which the reader turns back into one line end, and the last line gets its
// paragraph though no line feed follows it.
TEST(HTMLWriter, ParagraphLinesHaveTheShapeLaterStepsSearchFor) {
    ns::MutableAttributedString text(u"First\nSecond\n\nThird", fontAttributes("Helvetica", 12));
    const std::string page = ui::HTMLWriter::pageFromAttributedString(text);
    // The span size is in points, three quarters of the 12 pixels in the p rule: 12 * 3 / 4 =
    // 9.00.
    EXPECT_NE(page.find("p.p1 {margin: 0.0px 0.0px 0.0px 0.0px; font: 12.0px 'Helvetica'}\n"
                        "span.s1 {font-family: 'Helvetica'; font-weight: normal; font-style: normal; font-size: 9.00pt}\n"
                        "</style>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<body>\n<p class=\"p1\"><span class=\"s1\">First</span></p>\n"
                        "<p class=\"p1\"><span class=\"s1\">Second</span></p>\n"
                        "<p class=\"p1\"><br></p>\n"
                        "<p class=\"p1\"><span class=\"s1\">Third</span></p>\n</body>"),
              std::string::npos)
        << page;
}

// What must survive writing and reading back, character by character.
struct Look {
    // Holds what fontName() returns, or "none" where the text has no font.
    std::string family;
    double size;
    std::uint32_t traits;
    std::string foreground, background;
    bool underline, strikethrough;
    ns::Integer script;
    ns::Integer alignment;
    double headIndent, firstLineHeadIndent;
    std::string link;
};

// Colours are compared as text with four decimals, so what a trip through the page loses beyond
// that does not count. A missing value or one of another type gives "none", and a lost colour
// therefore shows as a mismatch.
std::string colorText(const ns::Id& value) {
    auto color = value.objectAs<const ui::Color>();
    if (!color) return "none";
    double r, g, b, a;
    color->getRed_green_blue_alpha(&r, &g, &b, &a);
    // Components from 0 to 1 take 6 characters each, so 4 * 6 plus 3 blanks and the final zero
    // need 28 of the 80.
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%.4f %.4f %.4f %.4f", r, g, b, a);
    return buffer;
}

// Gathers one character's attributes, with a neutral value for a missing one: no paragraph style
// counts the same as natural alignment with zero indents. Two texts can therefore compare equal
// even if one spells out what the other leaves out.
Look lookAt(const ns::AttributedString& text, ns::Integer index) {
    const auto attributes = text.attributesAtIndex_effectiveRange(index, nullptr);
    Look look{};
    auto font = attributes.objectForKey(ns::FontAttributeName).objectAs<const ui::Font>();
    look.family = font ? font->fontName().UTF8String() : "none";
    look.size = font ? font->pointSize() : 0;
    look.traits = font ? font->symbolicTraits() : 0;
    look.foreground = colorText(attributes.objectForKey(ns::ForegroundColorAttributeName));
    look.background = colorText(attributes.objectForKey(ns::BackgroundColorAttributeName));
    look.underline = attributes.objectForKey(ns::UnderlineStyleAttributeName).integerValue() != 0;
    look.strikethrough = attributes.objectForKey(ns::StrikethroughStyleAttributeName).integerValue() != 0;
    look.script = attributes.objectForKey(ns::SuperscriptAttributeName).integerValue();
    auto style = attributes.objectForKey(ns::ParagraphStyleAttributeName).objectAs<const ui::ParagraphStyle>();
    look.alignment = style ? style->alignment() : ui::TextAlignmentNatural;
    look.headIndent = style ? style->headIndent() : 0;
    look.firstLineHeadIndent = style ? style->firstLineHeadIndent() : 0;
    const ns::Id link = attributes.objectForKey(ns::LinkAttributeName);  // kept: string() points into it
    if (auto linkText = link.string()) look.link = linkText->UTF8String();
    return look;
}

TEST(HTMLWriter, ReadingThePageBackGivesTheStylesBack) {
    const auto original = fixtureText();
    ns::ErrorPtr error;
    auto back = ui::HTMLReader().read(ui::HTMLWriter::pageFromAttributedString(original), nullptr, &error);
    // The message is built only when the check fails, so the null error of a successful read is
    // not touched.
    ASSERT_TRUE(back) << error->description().UTF8String();
    // Equal text is needed first, because the loop uses one index for both.
    ASSERT_EQ(back->string().UTF8String(), original.string().UTF8String());
    for (ns::Integer i = 0; i < original.length(); ++i) {
        if (original.string().characterAtIndex(i) == u'\n') continue;  // a line end takes its paragraph's look
        SCOPED_TRACE(testing::Message() << "at " << i << ": " << ui::testing::dumpAttributes(original.attributesAtIndex_effectiveRange(i, nullptr)));
        const Look want = lookAt(original, i);
        const Look got = lookAt(*back, i);
        EXPECT_EQ(got.family, want.family);
        // 17 goes out as 12.75pt and comes back as 12.75 * 4 / 3, so only floating-point error may
        // remain. A size whose three quarters need more than two decimals would be rounded on the
        // way.
        EXPECT_NEAR(got.size, want.size, 1e-9);
        EXPECT_EQ(got.traits, want.traits);
        EXPECT_EQ(got.foreground, want.foreground);
        EXPECT_EQ(got.background, want.background);
        EXPECT_EQ(got.underline, want.underline);
        EXPECT_EQ(got.strikethrough, want.strikethrough);
        EXPECT_EQ(got.script, want.script);
        EXPECT_EQ(got.alignment, want.alignment);
        EXPECT_EQ(got.headIndent, want.headIndent);
        EXPECT_EQ(got.firstLineHeadIndent, want.firstLineHeadIndent);
        EXPECT_EQ(got.link, want.link);
    }
}

TEST(HTMLWriter, ExportEntryPointWritesHTMLAndRefusesOtherTypes) {
    ns::MutableAttributedString text(u"Hi", fontAttributes("Helvetica", 12));
    ns::ErrorPtr error;
    auto data = ui::dataFromAttributedString_range_documentAttributes_error(
        text, ns::MakeRange(0, 2), {{ui::DocumentTypeDocumentAttribute, ui::HTMLTextDocumentType}}, &error);
    ASSERT_TRUE(data);
    EXPECT_NE(data->asStringView().find("<span class=\"s1\">Hi</span>"), std::string_view::npos);
    // A refusal gives a null result and the same domain and code as a refused import.
    EXPECT_FALSE(ui::dataFromAttributedString_range_documentAttributes_error(
        text, ns::MakeRange(0, 2), {{ui::DocumentTypeDocumentAttribute, ui::RTFDTextDocumentType}}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ui::cStyledTextDocumentErrorDomain);
    EXPECT_EQ(error->code(), ui::cStyledTextDocumentErrorUnsupportedType);
}

}  // namespace
