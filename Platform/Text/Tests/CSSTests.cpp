// The CSS subset of the HTML import: declarations, selectors and values.
#include "Platform/Text/CSSStyleSheet.hpp"
#include "Platform/Text/CSSValues.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string joined(const ui::CSSDeclarations& declarations) {
    std::string out;
    for (const auto& [property, value] : declarations) out += property + "=" + value + ";";
    return out;
}

TEST(CSS, DeclarationsSkipCommentsImportanceAndNestedSemicolons) {
    EXPECT_EQ(joined(ui::parseCSSDeclarations(
                  " COLOR : Red !important; /* a; comment */ font-family: 'A;B', serif;"
                  "background: url(data:x;base64,AA==) ; bogus; : nothing; margin:0 ")),
              "color=Red;font-family='A;B', serif;background=url(data:x;base64,AA==);margin=0;");
    EXPECT_EQ(joined(ui::parseCSSDeclarations("color: blue; /* never closed")), "color=blue;");
    EXPECT_EQ(joined(ui::parseCSSDeclarations("font-family: 'unterminated")), "font-family='unterminated;");
}

TEST(CSS, SheetMatchesElementClassAndBothInPrecedenceOrder) {
    ui::CSSStyleSheet sheet;
    sheet.addRules("@charset \"utf-8\"; @media print { p { color: red } }\n"
                   "p.x { order: 3 } .x { order: 2 } p { order: 1 } div p, p:hover, #id, * { ignored: 1 }\n"
                   "h1, .y { order: 4 } .x.y { ignored: 2 } } stray { order: 5 }\n"
                   "span { order: 6 ");
    EXPECT_EQ(joined(sheet.declarationsForElement("p", " y  x ")), "order=1;order=2;order=4;order=3;");
    EXPECT_EQ(joined(sheet.declarationsForElement("h1", "")), "order=4;");
    EXPECT_EQ(joined(sheet.declarationsForElement("stray", "")), "order=5;");
    EXPECT_EQ(joined(sheet.declarationsForElement("span", "")), "order=6;");
    EXPECT_EQ(joined(sheet.declarationsForElement("div", "X")), "");
}

TEST(CSS, Colours) {
    struct Case {
        const char* text;
        double red, green, blue, alpha;
    };
    const Case cases[] = {
        {"#ff8000", 1, 128 / 255.0, 0, 1},     {"#F80", 1, 136 / 255.0, 0, 1},
        {"#ff000080", 1, 0, 0, 128 / 255.0},   {"rgb(0, 255, 51)", 0, 1, 0.2, 1},
        {"rgba(255,0,0,0.25)", 1, 0, 0, 0.25}, {"rgb(100% 50% 0% / 50%)", 1, 0.5, 0, 0.5},
        {"RGB(300, -5, 0)", 1, 0, 0, 1},       {" Navy ", 0, 0, 128 / 255.0, 1},
        {"transparent", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto color = ui::parseCSSColor(c.text);
        ASSERT_TRUE(color);
        EXPECT_NEAR(color->red, c.red, 1e-9);
        EXPECT_NEAR(color->green, c.green, 1e-9);
        EXPECT_NEAR(color->blue, c.blue, 1e-9);
        EXPECT_NEAR(color->alpha, c.alpha, 1e-9);
    }
    for (const char* bad : {"", "#12", "#ggg", "rgb(1, 2)", "rgb(1, 2, 3", "rgb(a, b, c)", "chartreusey"}) {
        EXPECT_FALSE(ui::parseCSSColor(bad)) << bad;
    }
}

TEST(CSS, FontSizesInPoints) {
    struct Case {
        const char* text;
        double points;
    };
    const Case cases[] = {{"12pt", 16}, {"16px", 16}, {"1.5em", 30}, {"50%", 10}, {"2rem", 24}, {"medium", 12},
                          {"larger", 24}, {"0px", 1}, {"-3pt", 1}, {"1e308px", 1638}, {"2000pt", 1638}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto size = ui::parseCSSFontSize(c.text, 20, 12);
        ASSERT_TRUE(size);
        EXPECT_NEAR(*size, c.points, 1e-9);
    }
    for (const char* bad : {"", "big", "12furlongs", "px"}) EXPECT_FALSE(ui::parseCSSFontSize(bad, 20, 12)) << bad;
}

TEST(CSS, FontShorthandAndFamilies) {
    auto font = ui::parseCSSFont("italic 700 18.0px/1.2 \"Helvetica Neue\", Courier New , serif", 12, 12);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->italic);
    EXPECT_TRUE(font->bold);
    EXPECT_EQ(font->size, 18);
    EXPECT_EQ(font->families, (std::vector<std::string>{"Helvetica Neue", "Courier New", "serif"}));
    font = ui::parseCSSFont("12.0px 'Helvetica'", 12, 12);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->bold || font->italic);
    EXPECT_EQ(font->families, (std::vector<std::string>{"Helvetica"}));
    EXPECT_TRUE(ui::parseCSSFont("bold 10pt / 14pt Courier", 12, 12));
    for (const char* bad : {"bold", "12px", "italic bold serif"}) EXPECT_FALSE(ui::parseCSSFont(bad, 12, 12)) << bad;
}

}  // namespace
