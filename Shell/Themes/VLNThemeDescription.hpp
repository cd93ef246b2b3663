// The built-in themes as text, for the host and the tests: their names by ID
// and each property value written out ("#RRGGBBAA" colours, "nil", "YES"
// and "NO", numbers, image names).
#pragma once

#include "Shell/Themes/VLNTheme.hpp"

#include <string>

namespace VLNThemeDescription {

// "Default", "Dark", "Sepia", "Blueberry", "GreenParrot"; empty for another ID.
std::string themeName(ns::Integer themeID);
// Components times 255, rounded, as "#RRGGBBAA"; "nil" for no colour,
// "pattern:<name>" for a pattern colour.
std::string colorText(const ui::ColorPtr& color);
std::string valueText(const VLNTheme::PropertyValue& value);

}  // namespace VLNThemeDescription
