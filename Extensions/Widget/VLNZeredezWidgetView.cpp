// Display values and the two-layer layout of the widget's entry view.
#include "Extensions/Widget/VLNZeredezWidgetView.hpp"

#include "Extensions/Widget/VLNWidgetStrings.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Both are ratios of the font size, so at 10 points a unit is taken as 6 wide and a line as 12
// high, whatever the glyph. Text fitting and the time label both use them, so a change moves both.
constexpr double cAdvance = 0.6;
constexpr double cLineHeight = 1.2;

VLNWidgetColor rgb(int red, int green, int blue) { return {red / 255.0, green / 255.0, blue / 255.0, 1}; }

// The lines a text needs at a font size in a width, wrapping at any unit.
double linesNeeded(const ns::String& text, double width, double fontSize) {
    // At least one unit goes on a line, which keeps the divisions by this value finite when the
    // width is 0. For a width of 305 at 14 points, 305 / 8.4 gives 36 units.
    const double perLine = std::max(1.0, std::floor(width / (cAdvance * fontSize)));
    double lines = 0;
    double run = 0;
    for (char16_t unit : text.utf16()) {
        if (unit == u'\n') {
            // An empty line still takes one row. The part after the last break is added on return,
            // so empty text counts 1 and "a\n" counts 2.
            lines += std::max(1.0, std::ceil(run / perLine));
            run = 0;
        } else {
            ++run;
        }
    }
    return lines + std::max(1.0, std::ceil(run / perLine));
}

}  // namespace

ns::String VLNZeredezWidgetKind() { return cVLNReverseDNSPrefix.stringByAppendingString(u".Widget.Zeredez"); }

VLNZeredezWidget VLNZeredezWidget::make() {
    // The braces fill the fields in the order of their declaration, so swapping two strings in the
    // struct would swap them here without an error.
    return {VLNZeredezWidgetKind(), VLNWidgetLocalizedString(u"VLNW_GalleryName"), VLNWidgetLocalizedString(u"VLNW_GalleryDescription")};
}

VLNZeredezWidgetProvider VLNZeredezWidget::provider() const {
    return VLNZeredezWidgetProvider(ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName), false);
}

VLNWidgetDisplayValues VLNZeredezWidgetView::displayValues(const VLNZeredezIntent& configuration) {
    VLNWidgetDisplayValues values;
    const bool compact = configuration.isCompact();
    switch (configuration.fontSize()) {
    case VLNFontSizesSmall: values.fontSize = 10; values.padding = 0; break;
    case VLNFontSizesMedium: values.fontSize = 14; values.padding = 1; break;
    case VLNFontSizesLarge: values.fontSize = 18; values.padding = 2; break;
    // Here 80 is only the starting size: with the factor 0.1 the text may shrink to 8 points. The
    // other sizes keep the factor 1 and are never shrunk.
    case VLNFontSizesFit: values.fontSize = 80; values.padding = 1; values.minimumScaleFactor = 0.1; break;
    default: values.fontSize = 8; values.padding = 1; break;
    }
    // This adjusts the padding chosen above, so it must follow the switch. The result may be
    // negative: Small gives -2, which layoutInSize turns into margins of 7 and 9.
    if (compact) {
        values.weight = VLNWidgetFontWeight::Thin;
        values.padding -= 2;
    }
    switch (configuration.colorTheme()) {
    case VLNColorThemesBlue: values.background = rgb(71, 88, 113); values.textColor = rgb(235, 235, 235); break;
    case VLNColorThemesGreen: values.background = rgb(185, 222, 185); values.textColor = rgb(10, 10, 10); break;
    case VLNColorThemesSepia: values.background = rgb(223, 218, 196); values.textColor = rgb(76, 47, 46); break;
    default: break;
    }
    values.timeVisible = configuration.isShowingDate();
    return values;
}

double VLNZeredezWidgetView::fittingFontSize(const ns::String& text, ns::Size space, double fontSize, double minimumScaleFactor) {
    // The lower bound wins over the space: text still too tall at this size is returned at it and
    // overflows. With a factor of 1 the loop never runs.
    const double smallest = fontSize * minimumScaleFactor;
    double size = fontSize;
    // Half-point steps: fine enough for a widget, bounded work for any text.
    while (size > smallest && linesNeeded(text, space.width, size) * cLineHeight * size > space.height) size = std::max(smallest, size - 0.5);
    return size;
}

VLNWidgetLayout VLNZeredezWidgetView::layoutInSize(ns::Size size) const {
    const VLNWidgetDisplayValues values = displayValues(entry.configuration);
    VLNWidgetLayout layout;
    // The edge serves the top, bottom and trailing sides, and the leading side gets 2 more. With
    // padding 2 in 329 x 155 the margins are 11 and 13, leaving a text frame of 305 x 133. A space
    // smaller than its margins gives a zero extent, not a negative one.
    const double edge = values.padding + 9;
    const double leading = values.padding + 11;
    layout.textFrame = ns::MakeRect(leading, edge, std::max(0.0, size.width - leading - edge), std::max(0.0, size.height - 2 * edge));
    layout.textFontSize = fittingFontSize(entry.text, layout.textFrame.size, values.fontSize, values.minimumScaleFactor);

    ns::DateFormatter formatter;
    formatter.setTimeStyle(ns::DateFormatterShortStyle);
    layout.timeText = formatter.stringFromDate(entry.date);
    // The label sits at the lower trailing corner of a (W - 20) x (H - 4)
    // frame, padded by 20 at the trailing edge and 4 at the bottom.
    const double labelWidth = static_cast<double>(layout.timeText.length()) * cAdvance * cTimeFontSize;
    const double labelHeight = cLineHeight * cTimeFontSize;
    // The frame is placed back from the lower trailing corner. A five-unit time is 24 x 9.6, so in
    // 329 x 155 it starts at 285, 141.4.
    layout.timeFrame = ns::MakeRect(size.width - 20 - labelWidth, size.height - 4 - labelHeight, labelWidth, labelHeight);
    // Hiding needs an explicit transparent colour, because an empty one means the primary text
    // colour and would show the label.
    if (values.timeVisible)
        layout.timeColor = values.textColor;
    else
        layout.timeColor = VLNWidgetColor{0, 0, 0, 0};
    return layout;
}
