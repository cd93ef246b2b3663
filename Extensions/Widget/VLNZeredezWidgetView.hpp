// The widget declaration and its entry view. The view draws one timeline
// entry: the text in the size, weight and colours its configuration asks
// for, over the theme's background, with a small time label in the lower
// trailing corner that always takes its place but shows only when asked for.
//
// Headless, the view is its display values and the frames of its two layers
// in a given space (points, origin at the top leading corner).
#pragma once

#include "Extensions/Widget/VLNZeredezWidgetProvider.hpp"
#include "Platform/Foundation/Values/Range.hpp"

#include <optional>

// The widget's kind: the maker's prefix followed by ".Widget.Zeredez".
ns::String VLNZeredezWidgetKind();

struct VLNZeredezWidget {
    ns::String kind = VLNZeredezWidgetKind();
    ns::String displayName;  // "VLNW_GalleryName"
    ns::String description;  // "VLNW_GalleryDescription"
    // The provider the widget system calls: the app-group suite, debug off.
    VLNZeredezWidgetProvider provider() const;
    static VLNZeredezWidget make();
};

// An sRGB colour with components in 0 … 1.
struct VLNWidgetColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;
    friend bool operator==(const VLNWidgetColor&, const VLNWidgetColor&) = default;
};

enum class VLNWidgetFontWeight { Regular, Thin };

struct VLNWidgetDisplayValues {
    double fontSize = 8;
    double minimumScaleFactor = 1;
    VLNWidgetFontWeight weight = VLNWidgetFontWeight::Regular;
    double padding = 1;                         // the base padding P
    std::optional<VLNWidgetColor> background;   // none: no background of the widget's own
    std::optional<VLNWidgetColor> textColor;    // none: the system's primary text colour
    bool timeVisible = false;
};

struct VLNWidgetLayout {
    ns::Rect textFrame;       // the text layer inside its padding
    double textFontSize = 8;  // after shrinking to fit
    ns::Rect timeFrame;       // the time label
    ns::String timeText;
    // The time label's colour: the text colour (nil: primary) when shown,
    // fully transparent otherwise.
    std::optional<VLNWidgetColor> timeColor;
};

class VLNZeredezWidgetView {
public:
    explicit VLNZeredezWidgetView(VLNTimelineEntry timelineEntry) : entry(std::move(timelineEntry)) {}
    VLNTimelineEntry entry;

    static VLNWidgetDisplayValues displayValues(const VLNZeredezIntent& configuration);
    VLNWidgetLayout layoutInSize(ns::Size size) const;

    // The label's font size and the fixed metrics the layout measures with
    // (advance 0.6 em per code unit, line height 1.2 em).
    static constexpr double cTimeFontSize = 8;
    static double fittingFontSize(const ns::String& text, ns::Size space, double fontSize, double minimumScaleFactor);
};
