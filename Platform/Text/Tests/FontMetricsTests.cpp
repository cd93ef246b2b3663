#include "Platform/Text/Font.hpp"
#include "Platform/Text/FontMetrics.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FontMetrics, FixedModelAdvancesPerCodeUnit) {
    struct Row {
        const char* name;
        std::u16string text;
        ns::Integer index;
        ns::Integer property;
        double advance;  // at 10 pt
    };
    const Row rows[] = {
        {"Letter", u"a", 0, 0, 6},
        {"Space", u" ", 0, ui::GlyphPropertyElastic, 3},
        {"NoBreakSpace", u"\u00A0", 0, ui::GlyphPropertyElastic, 3},
        {"Tab", u"\t", 0, ui::GlyphPropertyControlCharacter, 0},
        {"LineFeed", u"\n", 0, ui::GlyphPropertyControlCharacter, 0},
        {"LineSeparator", u"\u2028", 0, ui::GlyphPropertyControlCharacter, 0},
        {"CombiningAcute", u"e\u0301", 1, ui::GlyphPropertyNonBaseCharacter, 0},
        {"ZeroWidthSpace", u"\u200B", 0, ui::GlyphPropertyNull, 0},
        {"ByteOrderMark", u"\uFEFF", 0, ui::GlyphPropertyNull, 0},
        {"VariationSelector", u"\u2611\uFE0F", 1, ui::GlyphPropertyNull, 0},
        {"Bell", u"\a", 0, ui::GlyphPropertyNull, 0},
        {"EmojiLeadSurrogate", u"\U0001F600", 0, 0, 6},
        {"EmojiTrailSurrogate", u"\U0001F600", 1, ui::GlyphPropertyNull, 0},
        {"LoneTrailSurrogate", u"\xDE00", 0, 0, 6},
    };
    auto font = ui::Font::fontWithName_size("Avenir-Black", 10);
    ui::FixedFontMetrics metrics;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ui::glyphPropertyOfCodeUnit(row.text, row.index), row.property);
        EXPECT_DOUBLE_EQ(metrics.advanceOfCodeUnit(row.text, row.index, *font), row.advance);
    }
}

TEST(FontMetrics, FixedVerticalMetricsGiveLinesOfOnePointTwoEm) {
    auto font = ui::Font::fontWithName_size("HelveticaNeue", 10);
    EXPECT_DOUBLE_EQ(font->ascender(), 8);
    EXPECT_DOUBLE_EQ(font->descender(), -2);
    EXPECT_DOUBLE_EQ(font->leading(), 2);
    EXPECT_DOUBLE_EQ(font->lineHeight(), 12);
}

TEST(FontMetrics, GlyphIsTheCodePointUnlessTheFaceLacksIt) {
    ui::FixedFontMetrics metrics;
    auto copperplate = ui::Font::fontWithName_size("Copperplate", 10);
    EXPECT_EQ(metrics.glyphForCharacter(U'A', *copperplate), 65u);
    EXPECT_EQ(metrics.glyphForCharacter(0xB7, *copperplate), 0xB7u);
    EXPECT_EQ(metrics.glyphForCharacter(0x1F600, *copperplate), 0u);
    EXPECT_EQ(metrics.glyphForCharacter(0x1F600, *ui::Font::fontWithName_size("HelveticaNeue", 10)), 0x1F600u);
    EXPECT_EQ(metrics.glyphForCharacter(U'A', *ui::Font::fontWithName_size("AppleColorEmoji", 10)), 0u);
}

// A provider behind the same interface replaces the fixed model for every font.
class DoubleMetrics : public ui::FixedFontMetrics {
public:
    double ascender(const ui::Font& font) const override { return 2 * FixedFontMetrics::ascender(font); }
};

TEST(FontMetrics, ProviderCanBeReplacedAndRestored) {
    auto font = ui::Font::fontWithName_size("HelveticaNeue", 10);
    ui::FontMetrics::setCurrent(std::make_shared<DoubleMetrics>());
    EXPECT_DOUBLE_EQ(font->ascender(), 16);
    EXPECT_DOUBLE_EQ(font->lineHeight(), 20);
    ui::FontMetrics::setCurrent(nullptr);
    EXPECT_DOUBLE_EQ(font->ascender(), 8);
}

}  // namespace
