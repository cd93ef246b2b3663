// Colour spaces, HSB conversion and the named colours.
#include "Platform/Text/Color.hpp"

#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

// The space decides how the components are read: RGB uses all three, Grey only the first, and
// Pattern none, being known by its image name.
Color::Color(Space space, double first, double second, double third, double alpha, ns::String patternImageName)
    : space_(space), components_{first, second, third}, alpha_(alpha), patternImageName_(std::move(patternImageName)) {}

ColorPtr Color::colorWithRed_green_blue_alpha(double red, double green, double blue, double alpha) {
    return std::make_shared<const Color>(Space::RGB, red, green, blue, alpha);
}

ColorPtr Color::colorWithWhite_alpha(double white, double alpha) {
    return std::make_shared<const Color>(Space::Grey, white, 0, 0, alpha);
}

// Hue, saturation and brightness are clamped to 0 to 1; alpha is passed on as given. The result is
// stored as RGB. Hue 0.25 at full saturation and brightness gives sector 1.5, so i is 1, f, q and
// t are 0.5 and p is 0: red 0.5, green 1, blue 0.
ColorPtr Color::colorWithHue_saturation_brightness_alpha(double hue, double saturation, double brightness, double alpha) {
    hue = std::clamp(hue, 0.0, 1.0);
    saturation = std::clamp(saturation, 0.0, 1.0);
    brightness = std::clamp(brightness, 0.0, 1.0);
    // Without saturation the hue has no effect. The grey made here is in the RGB space, so
    // getWhite_alpha answers false for it.
    if (saturation == 0) return colorWithRed_green_blue_alpha(brightness, brightness, brightness, alpha);
    double sector = hue * 6.0;
    // Hue 1 is the same red as hue 0. Left at 6 it would reach the default case with f at 0 and
    // come out as magenta.
    if (sector >= 6.0) sector = 0;
    const int i = static_cast<int>(std::floor(sector));
    // The position within the sector, 0 up to 1. `p` is the lowest channel, `q` falls and `t`
    // rises across the sector, and `v` is the highest.
    const double f = sector - i;
    const double p = brightness * (1 - saturation);
    const double q = brightness * (1 - saturation * f);
    const double t = brightness * (1 - saturation * (1 - f));
    const double v = brightness;
    switch (i) {
    case 0: return colorWithRed_green_blue_alpha(v, t, p, alpha);
    case 1: return colorWithRed_green_blue_alpha(q, v, p, alpha);
    case 2: return colorWithRed_green_blue_alpha(p, v, t, alpha);
    case 3: return colorWithRed_green_blue_alpha(p, q, v, alpha);
    case 4: return colorWithRed_green_blue_alpha(t, p, v, alpha);
    // Sector 5, from magenta back to red.
    default: return colorWithRed_green_blue_alpha(v, p, q, alpha);
    }
}

ColorPtr Color::colorWithPatternImageNamed(const ns::String& imageName) {
    return std::make_shared<const Color>(Space::Pattern, 0, 0, 0, 1, imageName);
}

// The black, grey, white, text and clear colours are in the Grey space, so they do not equal an
// RGB colour of the same look.
ColorPtr Color::blackColor() { return colorWithWhite_alpha(0, 1); }
ColorPtr Color::darkGrayColor() { return colorWithWhite_alpha(1.0 / 3.0, 1); }
ColorPtr Color::grayColor() { return colorWithWhite_alpha(0.5, 1); }
ColorPtr Color::lightGrayColor() { return colorWithWhite_alpha(2.0 / 3.0, 1); }
ColorPtr Color::whiteColor() { return colorWithWhite_alpha(1, 1); }
ColorPtr Color::lightTextColor() { return colorWithWhite_alpha(1, 0.6); }
ColorPtr Color::darkTextColor() { return colorWithWhite_alpha(0, 1); }
ColorPtr Color::clearColor() { return colorWithWhite_alpha(0, 0); }
ColorPtr Color::redColor() { return colorWithRed_green_blue_alpha(1, 0, 0, 1); }
ColorPtr Color::greenColor() { return colorWithRed_green_blue_alpha(0, 1, 0, 1); }
ColorPtr Color::blueColor() { return colorWithRed_green_blue_alpha(0, 0, 1, 1); }
ColorPtr Color::cyanColor() { return colorWithRed_green_blue_alpha(0, 1, 1, 1); }
ColorPtr Color::yellowColor() { return colorWithRed_green_blue_alpha(1, 1, 0, 1); }
ColorPtr Color::magentaColor() { return colorWithRed_green_blue_alpha(1, 0, 1, 1); }
ColorPtr Color::orangeColor() { return colorWithRed_green_blue_alpha(1, 0.5, 0, 1); }
ColorPtr Color::purpleColor() { return colorWithRed_green_blue_alpha(0.5, 0, 0.5, 1); }
ColorPtr Color::brownColor() { return colorWithRed_green_blue_alpha(0.6, 0.4, 0.2, 1); }

// Null pointers are allowed for parts the caller does not need. A pattern has no components: the
// answer is false and nothing is written. A grey repeats its white value in all three channels.
bool Color::getRed_green_blue_alpha(double* red, double* green, double* blue, double* alpha) const {
    if (space_ == Space::Pattern) return false;
    const bool grey = space_ == Space::Grey;
    if (red) *red = components_[0];
    if (green) *green = grey ? components_[0] : components_[1];
    if (blue) *blue = grey ? components_[0] : components_[2];
    if (alpha) *alpha = alpha_;
    return true;
}

// Does not convert: an RGB colour answers false even when its three channels are equal.
bool Color::getWhite_alpha(double* white, double* alpha) const {
    if (space_ != Space::Grey) return false;
    if (white) *white = components_[0];
    if (alpha) *alpha = alpha_;
    return true;
}

bool Color::getHue_saturation_brightness_alpha(double* hue, double* saturation, double* brightness, double* alpha) const {
    double r = 0, g = 0, b = 0;
    // Also writes `alpha`, which is why it is not set further down.
    if (!getRed_green_blue_alpha(&r, &g, &b, alpha)) return false;
    const double maximum = std::max({r, g, b});
    const double minimum = std::min({r, g, b});
    const double delta = maximum - minimum;
    double h = 0;
    // With equal channels the hue stays 0, and the division by zero is avoided.
    if (delta > 0) {
        if (maximum == r) h = (g - b) / delta;
        else if (maximum == g) h = 2 + (b - r) / delta;
        else h = 4 + (r - g) / delta;
        h /= 6;
        // Reds leaning to blue come out negative: red 1, green 0, blue 0.5 gives -0.5 / 6, which
        // wraps to about 0.917.
        if (h < 0) h += 1;
    }
    if (hue) *hue = h;
    // Black has a maximum of 0 and gets saturation 0 instead of a division by zero.
    if (saturation) *saturation = maximum > 0 ? delta / maximum : 0;
    if (brightness) *brightness = maximum;
    return true;
}

// Colours are shared as const, so this makes a new one. The space and the pattern name are carried
// over.
ColorPtr Color::colorWithAlphaComponent(double alpha) const {
    return std::make_shared<const Color>(space_, components_[0], components_[1], components_[2], alpha, patternImageName_);
}

// Compares exactly, without tolerance or conversion: white in Grey and white in RGB are different
// colours.
bool Color::isEqualToColor(const Color& other) const {
    if (space_ != other.space_ || alpha_ != other.alpha_) return false;
    switch (space_) {
    case Space::Pattern: return patternImageName_ == other.patternImageName_;
    case Space::Grey: return components_[0] == other.components_[0];
    case Space::RGB:
        return components_[0] == other.components_[0] && components_[1] == other.components_[1] &&
               components_[2] == other.components_[2];
    }
    return false;
}

bool Color::isEqual(const ns::Object& other) const {
    // The cast gives null for an object of another type, which then counts as unequal.
    auto* color = dynamic_cast<const Color*>(&other);
    return color && isEqualToColor(*color);
}

ns::String Color::description() const {
    switch (space_) {
    // The alpha is left out, so two patterns that differ only in alpha read the same here although
    // they are not equal.
    case Space::Pattern: return ns::stringWithFormat("UIPatternColor %@", patternImageName_);
    case Space::Grey: return ns::stringWithFormat("UIExtendedGrayColorSpace %g %g", components_[0], alpha_);
    case Space::RGB: break;
    }
    return ns::stringWithFormat("UIExtendedSRGBColorSpace %g %g %g %g", components_[0], components_[1], components_[2],
                                alpha_);
}

}  // namespace ui
