/*
 * Checks the colour helpers with tables of inputs and with small palettes. Most results are
 * compared through hexColor, which makes its own test the base for the hex parsing test. The
 * palette tests compare pointers, since the search answers one of the given colours and not a
 * copy. Pattern colours appear throughout as the case whose hue cannot be read.
 */
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {

using UIColor_NYXAdditions::UIColorWithBrightnessByFactor;
using UIColor_NYXAdditions::colorWithHexString;
using UIColor_NYXAdditions::colorWithIntegerRed_green_blue;
using UIColor_NYXAdditions::colorWithIntegerWhite;
using UIColor_NYXAdditions::colorWithIntegerWhite_alpha;
using UIColor_NYXAdditions::getClosestColorFrom_withPrecision;
using UIColor_NYXAdditions::hexColor;
using UIColor_NYXAdditions::isEqualToColor;
using ui::Color;

// More of the arithmetic: 0.91 * 255 = 232.05 gives E8, 0.075 * 255 = 19.125 gives 13, and 0.5 *
// 255 = 127.5 gives 7F where rounding would give 80.
TEST(ColorAdditions, HexFormTruncatesComponents) {
    struct Row {
        const char* name;
        ui::ColorPtr color;
        const char* hex;
    };
    const Row rows[] = {
        {"TableYellow", Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 0.75), "#E8EF13"},  // 239.96 gives EF
        {"TableGreen", Color::colorWithRed_green_blue_alpha(0.075, 0.941, 0.075, 0.75), "#13EF13"},
        {"MidGrey", Color::colorWithWhite_alpha(0.5, 1), "#7F7F7F"},
        {"White", Color::whiteColor(), "#FFFFFF"},
        {"Pattern", Color::colorWithPatternImageNamed("paper"), "#FFFFFF"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hexColor(*row.color), ns::String(row.hex));
    }
    EXPECT_TRUE(isEqualToColor(*Color::colorWithRed_green_blue_alpha(1, 0, 0, 1), *Color::colorWithRed_green_blue_alpha(1, 0, 0, 0.2)));
    // 0.99 * 255 = 252.45 gives FC, which differs from FF.
    EXPECT_FALSE(isEqualToColor(*Color::redColor(), *Color::colorWithRed_green_blue_alpha(0.99, 0, 0, 1)));
}

TEST(ColorAdditions, ColoursFromHexTextAndIntegers) {
    struct Row {
        const char* text;
        const char* hex;
    };
    // The first character is skipped whatever it is, so "x" serves as well as "#". Text without a
    // hex digit after it reads as 0.
    const Row rows[] = {
        {"#E8EF13", "#E8EF13"}, {"x13EF13", "#13EF13"}, {"#0x0000FF", "#0000FF"}, {"#zz", "#000000"}, {"", "#000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(hexColor(*colorWithHexString(row.text)), ns::String(row.hex));
    }
    EXPECT_TRUE(colorWithIntegerRed_green_blue(255, 0, 0)->isEqual(*Color::redColor()));
    EXPECT_TRUE(colorWithIntegerWhite_alpha(255, 0)->isEqual(*Color::colorWithWhite_alpha(1, 0)));
    // Exact comparison holds because 51 / 255.0 rounds to the same double as 0.2.
    EXPECT_EQ(colorWithIntegerWhite(51)->component(0), 0.2);
}

TEST(ColorAdditions, ClosestColourByHueWithinPrecision) {
    auto hsb = [](double h, double s, double b) { return Color::colorWithHue_saturation_brightness_alpha(h, s, b, 1); };
    // The expectations refer to these by index. The pattern at the end has no hue and must be
    // passed over.
    const std::vector<ui::ColorPtr> palette{hsb(0.5, 1, 1), hsb(0.05, 1, 1), hsb(0.9, 1, 1), Color::colorWithPatternImageNamed("x")};
    // 0.95 and 0.05 are 0.1 apart around the circle; 0.9 is 0.05 away.
    EXPECT_EQ(getClosestColorFrom_withPrecision(*hsb(0.95, 1, 1), palette, 0.1), palette[2]);
    // The distances are 0.5, 0.05 and, around the circle, 0.1, so the second entry wins.
    EXPECT_EQ(getClosestColorFrom_withPrecision(*hsb(0.0, 1, 1), palette, 0.1), palette[1]);
    // The nearest hue is 0.05 away, beyond the precision of 0.01.
    EXPECT_EQ(getClosestColorFrom_withPrecision(*hsb(0.0, 1, 1), palette, 0.01), nullptr);
    // Saturation must lie within 2p and brightness within 3p.
    EXPECT_EQ(getClosestColorFrom_withPrecision(*hsb(0.05, 0.7, 1), palette, 0.1), nullptr);
    // Brightness differs by 0.25, within 3 * 0.1. The line above fails because saturation differs
    // by 0.3, beyond 2 * 0.1.
    EXPECT_EQ(getClosestColorFrom_withPrecision(*hsb(0.05, 1, 0.75), palette, 0.1), palette[1]);
    EXPECT_EQ(getClosestColorFrom_withPrecision(*Color::colorWithPatternImageNamed("y"), palette, 1), nullptr);
    // Equal distances keep the earlier colour.
    const std::vector<ui::ColorPtr> twins{hsb(0.4, 1, 1), hsb(0.6, 1, 1)};
    EXPECT_EQ(getClosestColorFrom_withPrecision(*hsb(0.5, 1, 1), twins, 0.2), twins[0]);
}

TEST(ColorAdditions, BrightnessByFactor) {
    // This orange has hue 30 of 360 degrees, or 1/12, with saturation and brightness 1; halving
    // leaves brightness 0.5. The tolerances absorb rounding in the conversions.
    auto darker = UIColorWithBrightnessByFactor(Color::colorWithRed_green_blue_alpha(1, 0.5, 0, 0.5), 0.5);
    double h, s, b, a;
    ASSERT_TRUE(darker->getHue_saturation_brightness_alpha(&h, &s, &b, &a));
    EXPECT_NEAR(h, 1.0 / 12, 1e-12);
    EXPECT_NEAR(s, 1, 1e-12);
    EXPECT_NEAR(b, 0.5, 1e-12);
    EXPECT_EQ(a, 0.5);
    auto pattern = Color::colorWithPatternImageNamed("paper");
    // Compares pointers: the very same object must come back.
    EXPECT_EQ(UIColorWithBrightnessByFactor(pattern, 0.5), pattern);
}

}  // namespace
