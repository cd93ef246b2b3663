#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Text/Color.hpp"

#include <gtest/gtest.h>

namespace {

using ui::Color;

TEST(Color, EqualityComparesSpaceAndComponents) {
    struct Row {
        const char* name;
        ui::ColorPtr a;
        ui::ColorPtr b;
        bool equal;
    };
    const Row rows[] = {
        {"SameRGB", Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 0.75),
         Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 0.75), true},
        {"OtherAlpha", Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 0.75),
         Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 1), false},
        {"OtherGreen", Color::colorWithRed_green_blue_alpha(0.075, 0.941, 0.075, 0.75),
         Color::colorWithRed_green_blue_alpha(0.075, 0.91, 0.075, 0.75), false},
        {"GreyAgainstRGBGrey", Color::colorWithWhite_alpha(0.5, 1), Color::colorWithRed_green_blue_alpha(0.5, 0.5, 0.5, 1),
         false},
        {"NamedBlack", Color::blackColor(), Color::colorWithWhite_alpha(0, 1), true},
        {"SamePattern", Color::colorWithPatternImageNamed("paper"), Color::colorWithPatternImageNamed("paper"), true},
        {"OtherPattern", Color::colorWithPatternImageNamed("paper"), Color::colorWithPatternImageNamed("linen"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a->isEqual(*row.b), row.equal);
        EXPECT_EQ(ns::Id(row.a) == ns::Id(row.b), row.equal);  // as attribute values compare
    }
}

TEST(Color, HueSaturationBrightnessBothWays) {
    struct Row {
        const char* name;
        ui::ColorPtr color;
        double hue, saturation, brightness;
    };
    const Row rows[] = {
        {"Red", Color::redColor(), 0, 1, 1},
        {"Green", Color::greenColor(), 1.0 / 3, 1, 1},
        {"Blue", Color::blueColor(), 2.0 / 3, 1, 1},
        {"Magenta", Color::magentaColor(), 5.0 / 6, 1, 1},
        {"DarkOrange", Color::colorWithRed_green_blue_alpha(0.5, 0.25, 0, 1), 1.0 / 12, 1, 0.5},
        {"Grey", Color::colorWithWhite_alpha(0.5, 1), 0, 0, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        double h = -1, s = -1, b = -1, a = -1;
        ASSERT_TRUE(row.color->getHue_saturation_brightness_alpha(&h, &s, &b, &a));
        EXPECT_NEAR(h, row.hue, 1e-12);
        EXPECT_NEAR(s, row.saturation, 1e-12);
        EXPECT_NEAR(b, row.brightness, 1e-12);
        EXPECT_EQ(a, 1);

        double r1, g1, b1, r2, g2, b2;
        row.color->getRed_green_blue_alpha(&r1, &g1, &b1, nullptr);
        Color::colorWithHue_saturation_brightness_alpha(h, s, b, 1)->getRed_green_blue_alpha(&r2, &g2, &b2, nullptr);
        EXPECT_NEAR(r1, r2, 1e-12);
        EXPECT_NEAR(g1, g2, 1e-12);
        EXPECT_NEAR(b1, b2, 1e-12);
    }
}

TEST(Color, ComponentReadingsFollowTheSpace) {
    double r, g, b, w, a;
    EXPECT_TRUE(Color::colorWithWhite_alpha(0.25, 0.5)->getRed_green_blue_alpha(&r, &g, &b, &a));
    EXPECT_EQ(r, 0.25);
    EXPECT_EQ(b, 0.25);
    EXPECT_EQ(a, 0.5);
    EXPECT_FALSE(Color::redColor()->getWhite_alpha(&w, &a));

    auto pattern = Color::colorWithPatternImageNamed("paper");
    EXPECT_FALSE(pattern->getRed_green_blue_alpha(&r, &g, &b, &a));
    EXPECT_FALSE(pattern->getHue_saturation_brightness_alpha(&r, &g, &b, &a));
    EXPECT_FALSE(pattern->getWhite_alpha(&w, &a));

    EXPECT_TRUE(Color::redColor()->colorWithAlphaComponent(0.5)->isEqual(*Color::colorWithRed_green_blue_alpha(1, 0, 0, 0.5)));
    EXPECT_EQ(Color::colorWithRed_green_blue_alpha(1, 0.5, 0, 1)->description(), ns::String("UIExtendedSRGBColorSpace 1 0.5 0 1"));
    EXPECT_EQ(Color::grayColor()->description(), ns::String("UIExtendedGrayColorSpace 0.5 1"));
}

}  // namespace
