// CSS values of the HTML import; see CSSValues.hpp.
#include "Platform/Text/CSSValues.hpp"

#include "Platform/Text/CSSText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ui {

namespace {

using css::isSpace;
using css::lowercase;
using css::trim;

// A leading number and what follows it ("12.5px" → 12.5, "px"). Numbers too
// large for a double read as infinity of their sign, so that clamping still
// gives the nearest bound.
struct Number {
    double value;
    // Trimmed, and a view into the text that was read, which must outlive it.
    std::string_view unit;
};
// Answers nullopt when no number starts the text. In "2em" no digits follow the "e", so it is not
// taken as an exponent and the unit stays "em".
std::optional<Number> leadingNumber(std::string_view text) {
    text = trim(text);
    std::size_t start = 0;
    // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    if (!text.empty() && text[0] == '+') start = 1;
    double value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end == first) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; an exponent that large means huge or tiny.
        const std::string_view digits(first, static_cast<std::size_t>(end - first));
        const auto e = digits.find_first_of("eE");
        // The sign of the exponent tells the two range errors apart: "1e-999" reads as 0, "1e999"
        // as infinity and "-1e999" as minus infinity.
        const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        const bool negative = !digits.empty() && digits[0] == '-';
        value = tiny ? 0.0 : (negative ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    return Number{value, trim(std::string_view(end, static_cast<std::size_t>(last - end)))};
}

// NaN needs its own case because every comparison with it is false and std::clamp would hand it
// back. Infinity gives the maximum; zero and negative sizes give the minimum.
double clampFontSize(double size) {
    if (std::isnan(size)) return cCSSMinimumFontSize;
    return std::clamp(size, cCSSMinimumFontSize, cCSSMaximumFontSize);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes the digits without the "#". Three or four digits are the short form with one digit per
// component, six or eight the long form with two.
std::optional<CSSColor> parseHexColor(std::string_view hex) {
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::uint32_t digits[8];
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const int d = hexDigit(hex[i]);
        if (d < 0) return std::nullopt;
        digits[i] = static_cast<std::uint32_t>(d);
    }
    const bool shortForm = hex.size() <= 4;
    auto component = [&](std::size_t index) {
        // Times 17 repeats the short digit: "f" gives 15 * 17 = 255 and "8" gives 136, the same as
        // "88". In the long form "80" gives 8 * 16 + 0 = 128.
        const std::uint32_t value = shortForm ? digits[index] * 17 : digits[2 * index] * 16 + digits[2 * index + 1];
        return value / 255.0;
    };
    // Only the four and eight digit forms carry a fourth component; the others are opaque.
    const bool hasAlpha = hex.size() == 4 || hex.size() == 8;
    return CSSColor{component(0), component(1), component(2), hasAlpha ? component(3) : 1.0};
}

// rgb(255, 0, 0), rgb(100% 0% 0% / 50%), rgba(232.05, 239.955, 19.125, 0.75)
std::optional<CSSColor> parseFunctionalColor(std::string_view arguments) {
    // Reads up to four numbers and remembers for each whether a "%" followed. Commas, slashes and
    // blanks all just separate, so the older and newer notations go through the same loop.
    std::vector<double> values;
    std::vector<bool> percent;
    while (!arguments.empty()) {
        arguments = trim(arguments);
        if (!arguments.empty() && (arguments[0] == ',' || arguments[0] == '/')) {
            arguments.remove_prefix(1);
            continue;
        }
        if (arguments.empty()) break;
        // The unit is everything behind the number, later arguments included: "255, 0, 0" gives
        // 255 and ", 0, 0".
        auto number = leadingNumber(arguments);
        // A fifth number or a word makes the whole colour unreadable. A unit such as "deg" fails
        // here in the next round, since it does not start with a number.
        if (!number || values.size() == 4) return std::nullopt;
        values.push_back(number->value);
        const bool isPercent = !number->unit.empty() && number->unit[0] == '%';
        percent.push_back(isPercent);
        // Goes on behind the number and its "%". Each round shortens the text, so the loop ends.
        arguments = number->unit.substr(isPercent ? 1 : 0);
    }
    if (values.size() < 3) return std::nullopt;
    auto channel = [&](std::size_t i) {
        // Percentages are taken of 100 and plain numbers of 255, so "50%" and "127.5" both give
        // 0.5. Values outside the range are clamped: 300 gives 1.
        const double value = percent[i] ? values[i] / 100.0 : values[i] / 255.0;
        return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    };
    double alpha = 1;
    if (values.size() == 4) {
        // Unlike the channels, a plain alpha is already a fraction: 0.75 stays 0.75 and "75%"
        // gives the same.
        alpha = percent[3] ? values[3] / 100.0 : values[3];
        alpha = std::isnan(alpha) ? 1.0 : std::clamp(alpha, 0.0, 1.0);
    }
    return CSSColor{channel(0), channel(1), channel(2), alpha};
}

struct NamedColor {
    const char* name;
    // Red in the high byte, then green, then blue; parseCSSColor takes it apart by shifting.
    std::uint32_t rgb;
};
// The names must be lower case, because they are compared with text that was lowered first.
constexpr NamedColor kNamedColors[] = {
    {"black", 0x000000},   {"silver", 0xC0C0C0}, {"gray", 0x808080},   {"grey", 0x808080},    {"white", 0xFFFFFF},
    {"maroon", 0x800000},  {"red", 0xFF0000},    {"purple", 0x800080}, {"fuchsia", 0xFF00FF}, {"magenta", 0xFF00FF},
    {"green", 0x008000},   {"lime", 0x00FF00},   {"olive", 0x808000},  {"yellow", 0xFFFF00},  {"navy", 0x000080},
    {"blue", 0x0000FF},    {"teal", 0x008080},   {"aqua", 0x00FFFF},   {"cyan", 0x00FFFF},    {"orange", 0xFFA500},
    {"brown", 0xA52A2A},   {"pink", 0xFFC0CB},   {"gold", 0xFFD700},   {"darkgray", 0xA9A9A9}, {"lightgray", 0xD3D3D3},
};

}  // namespace

// Tries the forms in turn: hex digits, "transparent", the two functions, then the table. Case and
// outer blanks do not matter; a name must match as a whole.
std::optional<CSSColor> parseCSSColor(std::string_view value) {
    const std::string text = lowercase(trim(value));
    if (text.empty()) return std::nullopt;
    if (text[0] == '#') return parseHexColor(std::string_view(text).substr(1));
    if (text == "transparent") return CSSColor{0, 0, 0, 0};
    // Both spellings share one reader, so "rgb(" may carry an alpha and "rgba(" may lack one.
    for (const char* function : {"rgba(", "rgb("}) {
        const std::string_view prefix(function);
        if (text.starts_with(prefix)) {
            // What follows the first ")" is ignored; without one the colour is unreadable.
            const auto close = text.find(')');
            if (close == std::string::npos) return std::nullopt;
            return parseFunctionalColor(std::string_view(text).substr(prefix.size(), close - prefix.size()));
        }
    }
    for (const auto& named : kNamedColors) {
        if (text == named.name) {
            // For "orange", 0xFFA500, the bytes are 255, 165 and 0, giving about 1, 0.647 and 0.
            return CSSColor{((named.rgb >> 16) & 0xFF) / 255.0, ((named.rgb >> 8) & 0xFF) / 255.0,
                            (named.rgb & 0xFF) / 255.0, 1.0};
        }
    }
    return std::nullopt;
}

// Converts through the fixed ratio of 96 px to the inch: "12pt" gives 16, "1in" and "2.54cm" both
// 96. "em" and "rem" are both taken of `fontSize` here. A number without a unit is read only when
// it is 0, so "12" answers nullopt.
std::optional<double> parseCSSLength(std::string_view value, double fontSize) {
    auto number = leadingNumber(value);
    if (!number) return std::nullopt;
    const std::string unit = lowercase(number->unit);
    double points;
    if (unit == "px" || (unit.empty() && number->value == 0)) points = number->value;
    else if (unit == "pt") points = number->value * 4.0 / 3.0;
    else if (unit == "em" || unit == "rem") points = number->value * fontSize;
    else if (unit == "in") points = number->value * 96.0;
    else if (unit == "cm") points = number->value * 96.0 / 2.54;
    else if (unit == "mm") points = number->value * 96.0 / 25.4;
    else if (unit == "pc") points = number->value * 16.0;
    else return std::nullopt;
    // Indents beyond any page are nonsense; keep them finite and bounded.
    if (std::isnan(points)) return std::nullopt;
    return std::clamp(points, -16384.0, 16384.0);
}

// Keywords come first, then the relative units, and absolute units are left to parseCSSLength. The
// order matters for "rem", which is taken of the default size here but of the passed font size
// there.
std::optional<double> parseCSSFontSize(std::string_view value, double surroundingSize, double defaultSize) {
    const std::string text = lowercase(trim(value));
    struct Keyword {
        const char* name;
        double factor;
    };
    static constexpr Keyword kKeywords[] = {{"xx-small", 0.6}, {"x-small", 0.75}, {"small", 0.89},  {"medium", 1.0},
                                            {"large", 1.2},    {"x-large", 1.5},  {"xx-large", 2.0}, {"xxx-large", 3.0}};
    for (const auto& keyword : kKeywords) {
        // Absolute keywords scale the default size, not the surrounding one: with a default of 12,
        // "x-large" gives 18 at any depth of nesting.
        if (text == keyword.name) return clampFontSize(defaultSize * keyword.factor);
    }
    if (text == "larger") return clampFontSize(surroundingSize * 1.2);
    if (text == "smaller") return clampFontSize(surroundingSize / 1.2);
    auto number = leadingNumber(text);
    if (!number) return std::nullopt;
    // "150%" and "1.5em" mean the same: with a surrounding size of 12 both give 18.
    if (number->unit == "%") return clampFontSize(number->value * surroundingSize / 100.0);
    if (number->unit == "em") return clampFontSize(number->value * surroundingSize);
    if (number->unit == "rem") return clampFontSize(number->value * defaultSize);
    // The bound of 16384 inside parseCSSLength lies above the largest font size, so that first
    // clamp does not alter the result. A bare "12" or an unknown unit comes back empty and ends as
    // nullopt.
    auto length = parseCSSLength(text, surroundingSize);
    if (!length) {
        // The length bounds above are for indents; sizes clamp on their own.
        if (number->unit == "px") return clampFontSize(number->value);
        if (number->unit == "pt") return clampFontSize(number->value * 4.0 / 3.0);
        return std::nullopt;
    }
    return clampFontSize(*length);
}

// Each round skips commas and blanks, then reads one quoted or unquoted name. Empty entries
// between commas therefore vanish.
std::vector<std::string> parseCSSFontFamilies(std::string_view value) {
    std::vector<std::string> families;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && (isSpace(value[i]) || value[i] == ',')) ++i;
        if (i >= value.size()) break;
        std::string name;
        if (value[i] == '"' || value[i] == '\'') {
            const char quote = value[i++];
            while (i < value.size() && value[i] != quote) {
                // Drops the backslash and keeps the character behind it, so an escaped quote
                // becomes part of the name. Commas inside quotes are kept as well.
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                name.push_back(value[i++]);
            }
            // Steps over the closing quote. For an unclosed string `i` ends one past the size,
            // which the "<" tests here and in the outer loop tolerate.
            ++i;
            while (i < value.size() && value[i] != ',') ++i;
        } else {
            const std::size_t start = i;
            while (i < value.size() && value[i] != ',') ++i;
            // Unquoted names are identifiers separated by single blanks.
            std::string_view raw = trim(value.substr(start, i - start));
            // Remembers a run of blanks and writes a single one before the next character, so
            // "Helvetica   Neue" becomes "Helvetica Neue".
            bool blank = false;
            for (char c : raw) {
                if (isSpace(c)) blank = true;
                else {
                    if (blank) name.push_back(' ');
                    blank = false;
                    name.push_back(c);
                }
            }
        }
        // An empty quoted name is dropped.
        if (!name.empty()) families.push_back(std::move(name));
    }
    return families;
}

// "lighter" counts as not bold whatever surrounds it. A number must stand alone: "700" is bold,
// "500" is not, and "600px" is unreadable.
std::optional<bool> parseCSSFontWeightIsBold(std::string_view value) {
    const std::string text = lowercase(trim(value));
    if (text == "bold" || text == "bolder") return true;
    if (text == "normal" || text == "lighter") return false;
    auto number = leadingNumber(text);
    if (!number || !number->unit.empty()) return std::nullopt;
    return number->value >= 600;
}

// Reads style and weight words until the size is found; all that follows is the family list.
// "italic bold 12px/14px 'Helvetica Neue', serif" sets both flags, takes 12 as the size and leaves
// the two names.
std::optional<CSSFontShorthand> parseCSSFont(std::string_view value, double surroundingSize, double defaultSize) {
    CSSFontShorthand font;
    std::string_view rest = trim(value);
    bool haveSize = false;
    while (!rest.empty() && !haveSize) {
        std::size_t length = 0;
        while (length < rest.size() && !isSpace(rest[length]) && rest[length] != '"' && rest[length] != '\'') ++length;
        // A quote in front of the size stops the loop, and the missing size then answers nullopt.
        if (length == 0) break;
        const std::string token = lowercase(rest.substr(0, length));
        if (token == "italic" || token == "oblique") font.italic = true;
        else if (token == "normal" || token == "small-caps") {
        } else if (auto bold = parseCSSFontWeightIsBold(token); bold && token.find_first_of("0123456789") == 0 &&
                                                                  token.find_first_not_of("0123456789") == std::string::npos) {
            // Only tokens made wholly of digits arrive here, so "700" is a weight while "12px"
            // goes on to the size branch.
            font.bold = *bold;
        } else if (token == "bold" || token == "bolder" || token == "lighter") {
            font.bold = token != "lighter";
        } else {
            // The size, optionally with a line height after a slash.
            const std::string sizeToken = token.substr(0, token.find('/'));
            auto size = parseCSSFontSize(sizeToken, surroundingSize, defaultSize);
            // Every word not known above has to be a size, so one unknown word, such as "caption",
            // makes the whole shorthand unreadable.
            if (!size) return std::nullopt;
            font.size = *size;
            haveSize = true;
            if (token.find('/') == std::string::npos) {
                // "12px / 14px" puts the line height in separate tokens.
                std::string_view after = trim(rest.substr(length));
                if (!after.empty() && after[0] == '/') {
                    after = trim(after.substr(1));
                    std::size_t skip = 0;
                    while (skip < after.size() && !isSpace(after[skip])) ++skip;
                    rest = after.substr(skip);
                    // `rest` already starts behind the line height. Leaving the loop here skips
                    // the removal below, whose `length` belongs to the old `rest`.
                    break;
                }
            }
        }
        rest = trim(rest.substr(length));
    }
    if (!haveSize) return std::nullopt;
    font.families = parseCSSFontFamilies(rest);
    // Size and at least one family are both required; otherwise the caller gets nothing instead of
    // a half-filled font.
    if (font.families.empty()) return std::nullopt;
    return font;
}

}  // namespace ui
