// What the widget view shows for a configuration: size, shrinking, weight,
// padding, colours, and the two layers' frames with the time label.
#include "Extensions/Widget/VLNZeredezWidgetView.hpp"
#include "Platform/Testing/PlatformTest.hpp"

namespace {

// Checks the widget view in two stages, both fed by configured(), which turns a few settings into
// an intent. The first tests call the static displayValues() and compare the derived size, scale,
// weight, padding and colours, with DisplayCase holding one row of settings and expected values.
// The layout tests build a whole view from a timeline entry and read frames, colours and the
// fitted font size out of layoutInSize(), so they also cover how padding and scale take effect.
struct DisplayCase {
    const char* name;
    ns::Id fontSize;
    ns::Id compact;
    double size;
    double minimumScale;
    VLNWidgetFontWeight weight;
    double padding;
};

// A nil argument leaves its key as a fresh intent has it, which is how a test expresses "not
// configured"; ns::Id(0) or ns::Id(false) writes an explicit value instead. The theme is written
// on every call, even when it is 0.
VLNZeredezIntent configured(const ns::Id& fontSize, const ns::Id& compact, ns::Integer theme = 0, const ns::Id& showDate = ns::Id()) {
    ns::Dictionary parameters = VLNZeredezIntent().parameters();
    if (!fontSize.isNil()) parameters.setObject_forKey(fontSize, u"fontSize");
    if (!compact.isNil()) parameters.setObject_forKey(compact, u"compactFlag");
    if (!showDate.isNil()) parameters.setObject_forKey(showDate, u"showDate");
    parameters.setObject_forKey(ns::Id(theme), u"colorTheme");
    return VLNZeredezIntent(parameters);
}

TEST(WidgetView, SizeWeightAndPaddingFollowTheConfiguration) {
    const auto regular = VLNWidgetFontWeight::Regular;
    const auto thin = VLNWidgetFontWeight::Thin;
    // The first three rows expect the same result: an absent, a zero and an out-of-range size (9)
    // all give 8 points at scale 1. The last row passes the compact flag as the integer 1, so a
    // number has to count as true as well.
    const std::vector<DisplayCase> cases = {
        {"absent", ns::Id(), ns::Id(), 8, 1, regular, 1},
        {"unknown", ns::Id(0), ns::Id(false), 8, 1, regular, 1},
        {"out of range", ns::Id(9), ns::Id(), 8, 1, regular, 1},
        {"fit", ns::Id(1), ns::Id(), 80, 0.1, regular, 1},
        {"small compact", ns::Id(2), ns::Id(true), 10, 1, thin, -2},
        {"medium", ns::Id(3), ns::Id(), 14, 1, regular, 1},
        {"large compact", ns::Id(4), ns::Id(1), 18, 1, thin, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto values = VLNZeredezWidgetView::displayValues(configured(test.fontSize, test.compact));
        EXPECT_EQ(values.fontSize, test.size);
        EXPECT_EQ(values.minimumScaleFactor, test.minimumScale);
        EXPECT_EQ(values.weight, test.weight);
        EXPECT_EQ(values.padding, test.padding);
    }
}

TEST(WidgetView, ThemesGiveSRGBColoursAndTheSystemColoursOtherwise) {
    // Only an empty optional passes here, so the view can tell "use the system colour" from a real
    // colour such as black.
    for (ns::Integer theme : {0, 1, 5, -1}) {
        const auto values = VLNZeredezWidgetView::displayValues(configured(ns::Id(), ns::Id(), theme));
        EXPECT_FALSE(values.background);
        EXPECT_FALSE(values.textColor);
    }
    const auto blue = VLNZeredezWidgetView::displayValues(configured(ns::Id(), ns::Id(), 2));
    // The divisor is 255.0 because 71 / 255 in integers would be 0.
    EXPECT_EQ(blue.background, (VLNWidgetColor{71 / 255.0, 88 / 255.0, 113 / 255.0, 1}));
    EXPECT_EQ(blue.textColor, (VLNWidgetColor{235 / 255.0, 235 / 255.0, 235 / 255.0, 1}));
    const auto sepia = VLNZeredezWidgetView::displayValues(configured(ns::Id(), ns::Id(), 4));
    EXPECT_EQ(sepia.background, (VLNWidgetColor{223 / 255.0, 218 / 255.0, 196 / 255.0, 1}));
    EXPECT_EQ(sepia.textColor, (VLNWidgetColor{76 / 255.0, 47 / 255.0, 46 / 255.0, 1}));
}

class WidgetViewLayout : public ns::testing::PlatformTest {};

TEST_F(WidgetViewLayout, TheTextLayerIsPaddedAndTheTimeSitsInTheLowerTrailingCorner) {
    const ns::Size space{329, 155};
    // Green with the date: the label in grey level 10, 20 in from the trailing edge and 4 up.
    VLNZeredezWidgetView shown(VLNTimelineEntry{ns::Date::now(), u"Hello", configured(ns::Id(), ns::Id(), 3, ns::Id(true))});
    const auto layout = shown.layoutInSize(space);
    // With padding 1 the frame starts at (12, 10) and measures 307 by 135: 12 is taken off the
    // leading side and 10 off each of the other three.
    EXPECT_EQ(layout.textFrame, ns::MakeRect(12, 10, 329 - 12 - 10, 155 - 20));
    // Only the right edge (309) and the bottom edge (151) are fixed, since the label's width may
    // vary with the time it shows.
    EXPECT_EQ(layout.timeFrame.maxX(), 329 - 20);
    EXPECT_EQ(layout.timeFrame.maxY(), 155 - 4);
    EXPECT_EQ(layout.timeColor, (VLNWidgetColor{10 / 255.0, 10 / 255.0, 10 / 255.0, 1}));
    EXPECT_FALSE(layout.timeText.isEmpty());

    // Without the date the label is transparent and the text layer does not move.
    VLNZeredezWidgetView hidden(VLNTimelineEntry{ns::Date::now(), u"Hello", configured(ns::Id(), ns::Id(), 3, ns::Id(false))});
    const auto hiddenLayout = hidden.layoutInSize(space);
    EXPECT_EQ(hiddenLayout.textFrame, layout.textFrame);
    EXPECT_EQ(hiddenLayout.timeFrame, layout.timeFrame);
    EXPECT_EQ(hiddenLayout.timeColor, (VLNWidgetColor{0, 0, 0, 0}));

    // Compact small text: padding 7 and 9.
    VLNZeredezWidgetView compact(VLNTimelineEntry{ns::Date::now(), u"x", configured(ns::Id(2), ns::Id(true))});
    // Padding is 3 less than in the first layout (-2 against 1), so every inset shrinks by 3: 12
    // becomes 9 and 10 becomes 7, leaving 313 by 141.
    EXPECT_EQ(compact.layoutInSize(space).textFrame, ns::MakeRect(9, 7, 329 - 9 - 7, 155 - 14));
}

TEST_F(WidgetViewLayout, FittingTextShrinksButNeverBelowATenth) {
    VLNZeredezWidgetView shortText(VLNTimelineEntry{ns::Date::now(), u"Hello there, widget", configured(ns::Id(1), ns::Id())});
    const double fitted = shortText.layoutInSize({329, 155}).textFontSize;
    // Both bounds are strict: the text must have shrunk from 80 without reaching the floor of 80 *
    // 0.1 = 8.
    EXPECT_LT(fitted, 80);
    EXPECT_GT(fitted, 8);
    VLNZeredezWidgetView longText(VLNTimelineEntry{ns::Date::now(), ns::String(std::u16string(5000, u'w')), configured(ns::Id(1), ns::Id())});
    EXPECT_EQ(longText.layoutInSize({329, 155}).textFontSize, 8);
    // Fixed sizes never shrink.
    VLNZeredezWidgetView large(VLNTimelineEntry{ns::Date::now(), ns::String(std::u16string(5000, u'w')), configured(ns::Id(4), ns::Id())});
    EXPECT_EQ(large.layoutInSize({329, 155}).textFontSize, 18);
}

}  // namespace
