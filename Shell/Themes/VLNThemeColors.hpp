// The colour notations of the built-in themes' value tables, as short names:
// integer components over 255, fractions, greys and hex texts.
#pragma once

#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"

namespace VLNThemeColors {

// Components 0 to 255, opaque, or with alpha 0 to 255.
inline ui::ColorPtr rgb(ns::Integer r, ns::Integer g, ns::Integer b) {
    return UIColor_NYXAdditions::colorWithIntegerRed_green_blue(r, g, b);
}
inline ui::ColorPtr rgba(ns::Integer r, ns::Integer g, ns::Integer b, ns::Integer a) {
    return UIColor_NYXAdditions::colorWithIntegerRed_green_blue_alpha(r, g, b, a);
}
// Components given as fractions, opaque.
inline ui::ColorPtr rgbFraction(double r, double g, double b) { return ui::Color::colorWithRed_green_blue_alpha(r, g, b, 1); }
// Grey 0 to 255, opaque or with alpha 0 to 255.
inline ui::ColorPtr white(ns::Integer w) { return UIColor_NYXAdditions::colorWithIntegerWhite(w); }
inline ui::ColorPtr whiteAlpha(ns::Integer w, ns::Integer a) { return UIColor_NYXAdditions::colorWithIntegerWhite_alpha(w, a); }
// Grey and alpha given as fractions.
inline ui::ColorPtr whiteFraction(double w, double a) { return ui::Color::colorWithWhite_alpha(w, a); }
// "#RRGGBB", opaque.
inline ui::ColorPtr hex(const char16_t* text) { return UIColor_NYXAdditions::colorWithHexString(text); }

}  // namespace VLNThemeColors
