// Strict readers of stored ranges, sizes and points.
#include "Editor/Store/VLNStoredGeometry.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {

// The two numbers between "{" and "}", separated by a comma; blanks allowed
// around each number.
std::optional<std::pair<std::string, std::string>> pairOfNumbers(const std::optional<ns::String>& text) {
    if (!text) return std::nullopt;
    // The views below point into this string, so it must outlive them; the result is therefore
    // returned as copies.
    std::string s = text->UTF8String();
    auto trim = [](std::string_view v) {
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        return v;
    };
    std::string_view all = trim(s);
    // The size test comes first because front() and back() must not be called on an empty view.
    if (all.size() < 2 || all.front() != '{' || all.back() != '}') return std::nullopt;
    all = all.substr(1, all.size() - 2);
    const auto comma = all.find(',');
    // Exactly one comma is accepted: "{5}" and "{1, 2, 3}" are both rejected.
    if (comma == std::string_view::npos || all.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
    auto first = trim(all.substr(0, comma)), second = trim(all.substr(comma + 1));
    if (first.empty() || second.empty()) return std::nullopt;
    return std::pair{std::string(first), std::string(second)};
}

std::optional<ns::Integer> wholeNumber(const std::string& text) {
    ns::Integer value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must end at the last character, which rejects "12abc". Numbers too large for the
    // integer type come back as an error, and negative ones are refused because they can be
    // neither a location nor a length.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::optional<double> finiteNumber(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan" as numbers, so finiteness needs its own test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<ns::Range> VLNRangeFromStoredString(const std::optional<ns::String>& text) {
    auto numbers = pairOfNumbers(text);
    if (!numbers) return std::nullopt;
    auto location = wholeNumber(numbers->first), length = wholeNumber(numbers->second);
    if (!location || !length) return std::nullopt;
    // "Nothing selected" is stored with the not-found location and length 0.
    if (*location == ns::NotFound && *length == 0) return ns::Range::none();
    // Compares by subtraction, because adding the two could itself overflow; the location is not
    // negative here, so the subtraction cannot. With the location one below the maximum, length 1
    // passes and length 2 is refused.
    if (*length > std::numeric_limits<ns::Integer>::max() - *location) return std::nullopt;
    return ns::MakeRange(*location, *length);
}

std::optional<ns::Size> VLNSizeFromStoredString(const std::optional<ns::String>& text) {
    auto numbers = pairOfNumbers(text);
    if (!numbers) return std::nullopt;
    auto width = finiteNumber(numbers->first), height = finiteNumber(numbers->second);
    // Zero is a valid width or height; only negative values are refused.
    if (!width || !height || *width < 0 || *height < 0) return std::nullopt;
    return ns::Size{*width, *height};
}

std::optional<ns::Point> VLNPointFromStoredString(const std::optional<ns::String>& text) {
    auto numbers = pairOfNumbers(text);
    if (!numbers) return std::nullopt;
    auto x = finiteNumber(numbers->first), y = finiteNumber(numbers->second);
    // Unlike a size, a point may have negative coordinates, so "{0, -20.5}" is accepted.
    if (!x || !y) return std::nullopt;
    return ns::Point{*x, *y};
}
