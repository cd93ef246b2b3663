// Colour additions over ui::Color.
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"

#include "Platform/Foundation/Values/Format.hpp"

#include <cmath>
#include <limits>

namespace UIColor_NYXAdditions {

ns::String hexColor(const ui::Color& self) {
    double red = 0, green = 0, blue = 0;
    // A pattern has no single set of components, so it is answered before any are read.
    if (self.colorSpace() == ui::Color::Space::Pattern) return "#FFFFFF";
    self.getRed_green_blue_alpha(&red, &green, &blue, nullptr);
    // The cast drops the fraction. Components are expected within 0 to 1, since a larger one could
    // print more than two digits.
    auto byte = [](double component) { return static_cast<int>(component * 255.0); };
    return ns::stringWithFormat("#%02X%02X%02X", byte(red), byte(green), byte(blue));
}

// Colours closer than one step of 1/255 can count as equal, and a pattern equals white.
bool isEqualToColor(const ui::Color& self, const ui::Color& other) { return hexColor(self) == hexColor(other); }

ui::ColorPtr getClosestColorFrom_withPrecision(const ui::Color& self, const std::vector<ui::ColorPtr>& colors,
                                               double precision) {
    double h0 = 0, s0 = 0, b0 = 0;
    if (!self.getHue_saturation_brightness_alpha(&h0, &s0, &b0, nullptr)) return nullptr;
    // Hue distances around the circle reach at most 0.5, so the first colour that qualifies is
    // taken.
    double best = 1.0;
    ui::ColorPtr chosen;
    for (const auto& color : colors) {
        double h = 0, s = 0, b = 0;
        if (!color || !color->getHue_saturation_brightness_alpha(&h, &s, &b, nullptr)) continue;
        double distance = std::fabs(h - h0);
        // Hue wraps at 1: for 0.95 and 0.05 the plain difference is 0.9, the way around is 0.1.
        distance = std::min(distance, 1.0 - distance);
        if (distance > precision || std::fabs(s - s0) > 2 * precision || std::fabs(b - b0) > 3 * precision) continue;
        // The strict comparison is what keeps the earlier colour on a tie.
        if (distance < best) {
            best = distance;
            chosen = color;
        }
    }
    return chosen;
}

ui::ColorPtr UIColorWithBrightnessByFactor(const ui::ColorPtr& self, double factor) {
    double h = 0, s = 0, b = 0, a = 0;
    // Hands back the same pointer, not a copy. The colour passed in must not be null.
    if (!self->getHue_saturation_brightness_alpha(&h, &s, &b, &a)) return self;
    return ui::Color::colorWithHue_saturation_brightness_alpha(h, s, b * factor, a);
}

ui::ColorPtr colorWithHexString(const ns::String& text) {
    // Reads as a scanner does: white space skipped, an optional "0x", then hex
    // digits; a value too large for 32 bits saturates.
    const auto& units = text.utf16();
    // The first character is skipped unread, so "E8EF13" without a mark would read as 8EF13. For
    // empty text the index is already past the end and the value stays 0.
    size_t i = 1;
    while (i < units.size() && (units[i] == u' ' || units[i] == u'\t' || units[i] == u'\n' || units[i] == u'\r')) ++i;
    if (i + 1 < units.size() && units[i] == u'0' && (units[i + 1] == u'x' || units[i + 1] == u'X')) i += 2;
    std::uint64_t value = 0;
    for (; i < units.size(); ++i) {
        char16_t c = units[i];
        int digit = (c >= u'0' && c <= u'9') ? c - u'0'
                    : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                    : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                               : -1;
        // Ends at the first other character and keeps the digits so far: "#12G4" gives 0x12.
        if (digit < 0) break;
        // Capping at each step keeps the product far below the 64-bit limit however long the text
        // is. A saturated value has its low 24 bits set and so gives white.
        value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(digit), std::numeric_limits<std::uint32_t>::max());
    }
    return colorWithHex(static_cast<std::uint32_t>(value));
}

ui::ColorPtr colorWithHex(std::uint32_t hex) {
    // Bits 24 to 31 are ignored, so an eight-digit number loses its first two digits.
    return ui::Color::colorWithRed_green_blue_alpha(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0,
                                                    (hex & 0xFF) / 255.0, 1.0);
}

// Dividing by 255.0 avoids integer division, which would turn values below 255 into 0.
ui::ColorPtr colorWithIntegerWhite(ns::Integer white) { return ui::Color::colorWithWhite_alpha(white / 255.0, 1.0); }

ui::ColorPtr colorWithIntegerWhite_alpha(ns::Integer white, ns::Integer alpha) {
    return ui::Color::colorWithWhite_alpha(white / 255.0, alpha / 255.0);
}

ui::ColorPtr colorWithIntegerRed_green_blue(ns::Integer red, ns::Integer green, ns::Integer blue) {
    // 255 becomes alpha 1.0, fully opaque.
    return colorWithIntegerRed_green_blue_alpha(red, green, blue, 255);
}

ui::ColorPtr colorWithIntegerRed_green_blue_alpha(ns::Integer red, ns::Integer green, ns::Integer blue, ns::Integer alpha) {
    return ui::Color::colorWithRed_green_blue_alpha(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
}

}  // namespace UIColor_NYXAdditions
