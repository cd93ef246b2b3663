// Colour additions: hex strings both ways, equality by hex form, the closest
// colour of a palette, brightness changes and colours from integer components.
#pragma once

#include "Platform/Text/Color.hpp"

#include <cstdint>
#include <vector>

namespace UIColor_NYXAdditions {

// "#RRGGBB" of the components times 255, truncated; a grey counts as RGB with
// red, green and blue equal to its white; a pattern gives "#FFFFFF".
ns::String hexColor(const ui::Color& self);
// Equal hex forms; alpha does not count.
bool isEqualToColor(const ui::Color& self, const ui::Color& other);
// The palette colour nearest in hue within the precision p (saturation within
// 2p, brightness within 3p); on equal distances the earlier one. Nil when none
// qualifies or the receiver's hue cannot be read.
ui::ColorPtr getClosestColorFrom_withPrecision(const ui::Color& self, const std::vector<ui::ColorPtr>& colors,
                                               double precision);
// Same hue, saturation and alpha, brightness times the factor; the colour
// itself when its hue cannot be read.
ui::ColorPtr UIColorWithBrightnessByFactor(const ui::ColorPtr& self, double factor);

// The text after its first character read as a hexadecimal number; black
// when there is none.
ui::ColorPtr colorWithHexString(const ns::String& text);
// Red from bits 16-23, green 8-15, blue 0-7; opaque.
ui::ColorPtr colorWithHex(std::uint32_t hex);
ui::ColorPtr colorWithIntegerWhite(ns::Integer white);
ui::ColorPtr colorWithIntegerWhite_alpha(ns::Integer white, ns::Integer alpha);
ui::ColorPtr colorWithIntegerRed_green_blue(ns::Integer red, ns::Integer green, ns::Integer blue);
ui::ColorPtr colorWithIntegerRed_green_blue_alpha(ns::Integer red, ns::Integer green, ns::Integer blue, ns::Integer alpha);

}  // namespace UIColor_NYXAdditions
