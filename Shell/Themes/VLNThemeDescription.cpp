// Theme names and property values as text.
#include "Shell/Themes/VLNThemeDescription.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace VLNThemeDescription {

// Writes theme IDs and property values as plain text without changing any theme. A property value
// is dispatched on the type it holds, and colours go on to the colour writer, which falls back to
// the pattern image's name when there are no RGB components.
std::string themeName(ns::Integer themeID) {
    static const std::array<const char*, 5> names{"Default", "Dark", "Sepia", "Blueberry", "GreenParrot"};
    if (themeID < 0 || themeID >= static_cast<ns::Integer>(names.size())) return {};
    return names[static_cast<std::size_t>(themeID)];
}

std::string colorText(const ui::ColorPtr& color) {
    if (!color) return "nil";
    double red = 0, green = 0, blue = 0, alpha = 0;
    if (!color->getRed_green_blue_alpha(&red, &green, &blue, &alpha)) return "pattern:" + color->patternImageName().UTF8String();
    // Clamping comes first so that each component fits two hex digits: 1.2 becomes 255 and prints
    // FF, while 0.5 gives 127.5, rounds to 128 and prints 80.
    auto byte = [](double component) { return static_cast<unsigned>(std::lround(std::clamp(component, 0.0, 1.0) * 255)); };
    // Exactly enough for the hash sign, eight hex digits and the closing zero.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
    return text;
}

std::string valueText(const VLNTheme::PropertyValue& value) {
    struct Writer {
        std::string operator()(bool flag) const { return flag ? "YES" : "NO"; }
        std::string operator()(const ui::ColorPtr& color) const { return colorText(color); }
        std::string operator()(ns::Integer number) const { return std::to_string(number); }
        std::string operator()(const std::optional<ns::String>& text) const { return text ? text->UTF8String() : "nil"; }
    };
    return std::visit(Writer{}, value);
}

}  // namespace VLNThemeDescription
