// Reading the CSS values the HTML import understands: colours (hex, rgb(),
// rgba() and the basic names), font sizes and lengths in points (px counts as
// points, pt as 4/3 of a point, em and % of the surrounding size), font-family
// lists and the font shorthand. Unreadable values answer nil so that the
// caller keeps what it had, as CSS ignores an invalid declaration.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct CSSColor {
    double red = 0, green = 0, blue = 0, alpha = 1;  // 0 to 1
    friend bool operator==(const CSSColor&, const CSSColor&) = default;
};

// Font sizes are kept within these bounds whatever the page asks for.
inline constexpr double cCSSMinimumFontSize = 1;
inline constexpr double cCSSMaximumFontSize = 1638;

std::optional<CSSColor> parseCSSColor(std::string_view value);
// A font size in points, clamped to the bounds above; keywords ("small",
// "larger") are read against the default and the surrounding size.
std::optional<double> parseCSSFontSize(std::string_view value, double surroundingSize, double defaultSize);
// A length in points (indents, margins); percentages are not lengths here.
std::optional<double> parseCSSLength(std::string_view value, double fontSize);
// The names of a font-family list, unquoted, in their order.
std::vector<std::string> parseCSSFontFamilies(std::string_view value);

// The parts of a font shorthand ("italic bold 12px/14px 'Helvetica Neue', serif").
struct CSSFontShorthand {
    bool italic = false;
    bool bold = false;
    double size = 0;  // points
    std::vector<std::string> families;
};
std::optional<CSSFontShorthand> parseCSSFont(std::string_view value, double surroundingSize, double defaultSize);

// "bold", "bolder" and weights of 600 and more are bold; nil when unreadable.
std::optional<bool> parseCSSFontWeightIsBold(std::string_view value);

}  // namespace ui
