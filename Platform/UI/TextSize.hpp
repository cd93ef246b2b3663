// The system's text size: the point size of the body text at the user's
// content size category (17 at the default category). A change is posted as
// UIContentSizeCategoryDidChangeNotification, so screens that follow the
// system text size restyle.
//
// Example:
//   ui::TextSize::setPreferredBodyFontPointSize(23);   // the user picked a larger size
#pragma once

namespace ui {

class TextSize {
public:
    static constexpr double cDefaultBodyFontPointSize = 17.0;
    // The smallest and largest body sizes the system offers.
    static constexpr double cSmallestBodyFontPointSize = 6.0, cLargestBodyFontPointSize = 53.0;

    static double preferredBodyFontPointSize();
    // Clamps to the system's range; posts the change notification when the size changed.
    static void setPreferredBodyFontPointSize(double size);
};

}  // namespace ui
