// What the HTML import knows of elements; see HTMLElements.hpp.
#include "Platform/Text/HTMLElements.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_set>

namespace ui {

// Answers questions about HTML elements by name and turns list attributes into markers. Names are
// matched exactly against lower-case sets, which are built on first use and then just read. For
// lists, a type attribute becomes a style name and a number is read from its text; the reader
// keeps the running count and passes style and number to the marker function.
bool htmlElementGivesNoText(std::string_view name) {
    static const std::unordered_set<std::string_view> kNames = {
        "head", "title", "script", "style", "object", "iframe", "template", "svg", "math", "video", "audio",
        "canvas", "select", "textarea", "applet", "frameset", "noembed", "noframes", "map"};
    return kNames.contains(name);
}

// Table rows are blocks but the cells td and th are not: the reader puts a tab between the cells
// of a row, which keeps them in one paragraph.
bool htmlIsBlockElement(std::string_view name) {
    static const std::unordered_set<std::string_view> kNames = {
        "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li", "dl", "dt", "dd", "blockquote",
        "pre", "address", "article", "aside", "section", "header", "footer", "nav", "main", "figure",
        "figcaption", "hr", "table", "caption", "tr", "thead", "tbody", "tfoot", "form", "fieldset",
        "legend", "details", "summary", "center", "body", "html", "listing", "xmp", "plaintext", "menu", "dir"};
    return kNames.contains(name);
}

std::optional<long long> htmlIntegerOf(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
    long long value = 0;
    // from_chars takes a minus sign but neither a plus nor leading spaces, hence the loop above.
    // It stops at the first non-digit, so "12px" gives 12, while a number too large for long long
    // gives nothing.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// The one-letter types are compared before lowering, because "a" and "A" mean different styles;
// the words match in either case, so "Disc" gives "disc".
std::string htmlListStyleOfTypeAttribute(std::string_view type) {
    if (type == "1") return "decimal";
    if (type == "a") return "lower-alpha";
    if (type == "A") return "upper-alpha";
    if (type == "i") return "lower-roman";
    if (type == "I") return "upper-roman";
    std::string lower(type);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "disc" || lower == "circle" || lower == "square" || lower == "none") return lower;
    return {};
}

std::u16string htmlListMarker(const std::string& type, long long number) {
    if (type == "none") return {};
    if (type == "disc") return u"•";
    if (type == "circle") return u"◦";
    if (type == "square") return u"▪";
    std::u16string text;
    if ((type == "lower-alpha" || type == "lower-latin" || type == "upper-alpha" || type == "upper-latin") &&
        number > 0) {
        const char16_t base = type.starts_with("lower") ? u'a' : u'A';
        // Letters count without a zero digit, so one is subtracted before each division. For 28,
        // 27 % 26 gives "b" and 27 / 26 leaves 1, which puts "a" in front: "ab".
        for (long long n = number; n > 0; n = (n - 1) / 26) text.insert(text.begin(), static_cast<char16_t>(base + (n - 1) % 26));
    } else if ((type == "lower-roman" || type == "upper-roman") && number > 0 && number < 4000) {
        // Values must stay in descending order with the subtractive pairs among them, as the loop
        // takes the largest that fits: 1994 becomes m, cm, xc, iv.
        static const struct { int value; const char16_t* digits; } kRoman[] = {
            {1000, u"m"}, {900, u"cm"}, {500, u"d"}, {400, u"cd"}, {100, u"c"}, {90, u"xc"}, {50, u"l"},
            {40, u"xl"}, {10, u"x"}, {9, u"ix"}, {5, u"v"}, {4, u"iv"}, {1, u"i"}};
        long long n = number;
        for (const auto& [value, digits] : kRoman) {
            for (; n >= value; n -= value) text += digits;
        }
        if (type == "upper-roman") {
            for (auto& c : text) c = static_cast<char16_t>(c - u'a' + u'A');
        }
    } else {
        // Numbers the other styles cannot show land here as well: roman 4000 gives "4000." and
        // alphabetic 0 gives "0.".
        for (char c : std::to_string(number)) text.push_back(static_cast<char16_t>(c));
    }
    // Bullets and "none" have returned by now, so the full stop follows numbers and letters alone.
    return text + u".";
}

}  // namespace ui
