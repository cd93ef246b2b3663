// The small pieces of PDF syntax the text reader needs to find fonts and
// their maps: white space, delimiters, names, integers and references, read
// from a view of the file without any allocation.
#pragma once

#include <cstddef>
#include <string_view>

namespace formats::pdfsyntax {

inline bool isSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; }
inline bool isDelimiter(char c) { return isSpace(c) || std::string_view("()<>[]{}/%").find(c) != std::string_view::npos; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isSpace(text[at])) ++at;
    return at;
}

// The name at `at` (which holds its slash), without the slash.
inline std::string_view nameAt(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '/') return {};
    std::size_t end = at + 1;
    while (end < text.size() && !isDelimiter(text[end])) ++end;
    return text.substr(at + 1, end - at - 1);
}

// The unsigned integer at `at` (at most nine digits), or -1; `after` is set
// past it.
inline long integerAt(std::string_view text, std::size_t at, std::size_t* after = nullptr) {
    std::size_t p = at;
    long value = 0;
    while (p < text.size() && isDigit(text[p]) && p - at < 9) value = value * 10 + (text[p++] - '0');
    if (p == at || (p < text.size() && isDigit(text[p]))) return -1;
    if (after) *after = p;
    return value;
}

// "N G R" at `at`: N, or -1; `after` is set past the R.
inline long referenceAt(std::string_view text, std::size_t at, std::size_t* after = nullptr) {
    std::size_t p = at;
    long number = integerAt(text, p, &p);
    if (number < 0) return -1;
    p = skipSpace(text, p);
    if (integerAt(text, p, &p) < 0) return -1;
    p = skipSpace(text, p);
    if (p >= text.size() || text[p] != 'R' || (p + 1 < text.size() && !isDelimiter(text[p + 1]))) return -1;
    if (after) *after = p + 1;
    return number;
}

// Where the value of `key` begins in a dictionary's text ("/Key value"), or
// npos. Keys that merely begin with `key` ("/Length1" for "/Length") are
// passed over.
inline std::size_t valueOf(std::string_view dictionary, std::string_view key) {
    for (std::size_t at = dictionary.find(key); at != std::string_view::npos; at = dictionary.find(key, at + 1)) {
        std::size_t end = at + key.size();
        if (end < dictionary.size() && !isDelimiter(dictionary[end])) continue;
        return skipSpace(dictionary, end);
    }
    return std::string_view::npos;
}

// The value name of `key` ("/Key /Value"), or empty.
inline std::string_view nameValue(std::string_view dictionary, std::string_view key) {
    std::size_t at = valueOf(dictionary, key);
    return at == std::string_view::npos ? std::string_view() : nameAt(dictionary, at);
}

}  // namespace formats::pdfsyntax
