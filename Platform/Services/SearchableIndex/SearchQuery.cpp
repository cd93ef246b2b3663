// Building the match expression: split at white space and control
// characters, quote each word, prefix-match the last.
#include "Platform/Services/SearchableIndex/SearchQuery.hpp"

#include <vector>

namespace svc {

namespace {

// The ranges take in NUL, tab, line breaks, DEL and the no-break space, then the spaces U+2000 to
// U+200B. None of these values is a surrogate, so testing unit by unit cannot split a pair.
bool separates(char16_t unit) {
    if (unit <= 0x20 || (unit >= 0x7F && unit <= 0xA0)) return true;
    switch (unit) {
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF: return true;
    default: return unit >= 0x2000 && unit <= 0x200B;
    }
}

}  // namespace

std::optional<std::string> SearchQuery::matchExpression(const ns::String& query, Problem* problem) {
    auto refuse = [&](Problem why) -> std::optional<std::string> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    // Through UTF-8 and back: unpaired surrogates are replaced once, here.
    const std::string utf8 = query.UTF8String();
    // The limit counts bytes: 4096 ASCII letters pass, while 2049 letters of two bytes each make
    // 4098 and are refused.
    if (utf8.size() > cMaximumQueryBytes) return refuse(Problem::TooLong);
    const std::u16string units = ns::String::fromUTF8(utf8).utf16();

    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t unit : units) {
        if (separates(unit)) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // word.
            word.clear();
        } else {
            word += unit;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    if (words.empty()) return refuse(Problem::Empty);

    std::u16string expression;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) expression += u' ';
        expression += u'"';
        for (char16_t unit : words[i]) {
            if (unit == u'"') expression += u'"';
            expression += unit;
        }
        expression += u'"';
        // The star stands after the closing quote, where it asks for a prefix; inside the quotes
        // it would be part of the text. Typing tea ca gives "tea" "ca"*.
        if (i + 1 == words.size()) expression += u'*';
    }
    if (problem) *problem = Problem::None;
    return ns::String(expression).UTF8String();
}

}  // namespace svc
