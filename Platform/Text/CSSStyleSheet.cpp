// CSS declaration lists and style sheets of the HTML import. One forward scan
// each, no recursion: nested blocks are skipped by counting braces.
#include "Platform/Text/CSSStyleSheet.hpp"

#include "Platform/Text/CSSText.hpp"

#include <algorithm>

namespace ui {

namespace {

using css::isSpace;
using css::lowercase;
using css::trim;

// Also the filter that drops unsupported selectors: "p > a", "p:hover" and "#x" each hold a
// character outside this set. Bytes from 0x80 up are accepted, so UTF-8 names pass without being
// decoded.
bool isIdentifier(std::string_view text) {
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    });
}

// Moves `i` past a comment or string starting at it; answers whether one was there.
bool skipCommentOrString(std::string_view text, std::size_t& i) {
    // `i` must be inside the text on entry. An unclosed comment runs to the end of the text.
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
        const auto end = text.find("*/", i + 2);
        i = end == std::string_view::npos ? text.size() : end + 2;
        return true;
    }
    if (text[i] == '"' || text[i] == '\'') {
        const char quote = text[i++];
        while (i < text.size() && text[i] != quote) {
            // Steps over the escaped character too, so an escaped quote does not end the string.
            if (text[i] == '\\') ++i;
            ++i;
        }
        // A backslash as the last character leaves `i` one past the end; the minimum brings it
        // back, so callers can use `i` in substr.
        i = std::min(i + 1, text.size());
        return true;
    }
    return false;
}

// The text without its comments (strings kept as they are).
std::string withoutComments(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        if (skipCommentOrString(text, i)) {
            if (text[start] != '/') result.append(text.substr(start, i - start));
            else result.push_back(' ');
            continue;
        }
        result.push_back(text[i++]);
    }
    return result;
}

// The end of the block whose "{" is at `open`: the index of its "}", or the
// end of the text when it is never closed.
std::size_t blockEnd(std::string_view text, std::size_t open) {
    // The first character read is the "{" at `open`, which raises the depth to 1 before a "}" can
    // lower it. In "{a{b}c}" the inner closer only brings it from 2 to 1, and the last one ends
    // the block. Braces inside strings and comments are not counted.
    std::size_t depth = 0;
    std::size_t i = open;
    while (i < text.size()) {
        if (skipCommentOrString(text, i)) continue;
        if (text[i] == '{') ++depth;
        else if (text[i] == '}' && --depth == 0) return i;
        ++i;
    }
    return text.size();
}

}  // namespace

// Cuts the text at each ";" outside strings, comments and parentheses and hands every piece to
// `finish`, which either appends one declaration or drops the piece. A bad piece therefore never
// affects its neighbours.
CSSDeclarations parseCSSDeclarations(std::string_view text) {
    CSSDeclarations declarations;
    std::size_t i = 0;
    std::size_t start = 0;
    int parentheses = 0;
    auto finish = [&](std::size_t end) {
        const std::string clean = withoutComments(text.substr(start, end - start));
        // Only the first colon separates, so a value may hold more of them.
        const auto colon = clean.find(':');
        if (colon == std::string::npos) return;
        std::string_view property = trim(std::string_view(clean).substr(0, colon));
        std::string_view value = trim(std::string_view(clean).substr(colon + 1));
        // The last "!" counts only when nothing but "important" follows it, in any case and with
        // blanks allowed: "red ! Important" gives "red". The flag itself is not kept, so it does
        // not raise the precedence.
        const auto important = value.rfind('!');
        if (important != std::string_view::npos && lowercase(trim(value.substr(important + 1))) == "important") {
            value = trim(value.substr(0, important));
        }
        if (!isIdentifier(property) || value.empty()) return;
        declarations.push_back({lowercase(property), std::string(value)});
    };
    while (i < text.size()) {
        if (skipCommentOrString(text, i)) continue;
        const char c = text[i];
        // A ";" within parentheses belongs to the value, as in "url(data:x;y)". The count never
        // falls below zero, so a stray ")" does not disturb later declarations.
        if (c == '(') ++parentheses;
        else if (c == ')' && parentheses > 0) --parentheses;
        else if (c == ';' && parentheses == 0) {
            finish(i);
            start = i + 1;
        }
        ++i;
    }
    // The last declaration needs no ";". After a closing ";" the remaining piece has no colon and
    // adds nothing.
    finish(text.size());
    return declarations;
}

// Each round reads one rule: the prelude up to "{", then the block. The body is stored once in
// `blocks_`, and each selector of the comma group refers to it by index, which stays valid while
// the vector grows.
void CSSStyleSheet::addRules(std::string_view css) {
    std::size_t i = 0;
    while (i < css.size()) {
        if (isSpace(css[i])) {
            ++i;
            continue;
        }
        if (skipCommentOrString(css, i)) continue;
        if (css[i] == '}') {  // a stray closer from broken input
            ++i;
            continue;
        }
        // An at-rule ends at its ";" or with its block; both are skipped.
        const bool atRule = css[i] == '@';
        const std::size_t preludeStart = i;
        // Only an at-rule may end at ";", as "@import 'a';" does. Strings and comments are stepped
        // over whole, so a "{" inside them does not open the block.
        while (i < css.size() && css[i] != '{' && !(atRule && css[i] == ';')) {
            if (!skipCommentOrString(css, i)) ++i;
        }
        // A prelude without a block at the end of the text is dropped.
        if (i >= css.size()) return;
        if (css[i] == ';') {
            ++i;
            continue;
        }
        const std::size_t open = i;
        // For an unclosed block this is the size of the text: the body is then all that remains,
        // and `close + 1` ends the loop.
        const std::size_t close = blockEnd(css, open);
        if (!atRule) {
            const std::string prelude = withoutComments(css.substr(preludeStart, open - preludeStart));
            auto declarations = parseCSSDeclarations(css.substr(open + 1, close - open - 1));
            // A rule without readable declarations leaves no trace, so isEmpty() stays true for a
            // sheet of such rules.
            if (!declarations.empty()) {
                blocks_.push_back(std::move(declarations));
                std::string_view selectors(prelude);
                while (!selectors.empty()) {
                    const auto comma = selectors.find(',');
                    // Without a comma the count is npos and substr takes the whole rest. Empty
                    // parts, as in "p,,a", are turned away by addSelector.
                    addSelector(trim(selectors.substr(0, comma)), blocks_.size() - 1);
                    if (comma == std::string_view::npos) break;
                    selectors.remove_prefix(comma + 1);
                }
            }
        }
        i = close + 1;
    }
}

// Files the selector under its element or its class with weight 1 for "p", 10 for ".note" and 11
// for "p.note". `order_` is shared by both maps and runs on across addRules calls, so it can break
// ties between any two rules. Element names are lowered; class names keep their case.
void CSSStyleSheet::addSelector(std::string_view selector, std::size_t block) {
    const auto dot = selector.find('.');
    const std::string_view element = selector.substr(0, dot);
    if (dot == std::string_view::npos) {
        if (!isIdentifier(element)) return;
        rulesByElement_[lowercase(element)].push_back({1, order_++, block, {}});
        return;
    }
    const std::string_view className = selector.substr(dot + 1);
    // The split is at the first dot, so "p.a.b" leaves "a.b" as the class name, which is no
    // identifier and is skipped.
    if (!isIdentifier(className) || (!element.empty() && !isIdentifier(element))) return;
    rulesByClass_[std::string(className)].push_back(
        {element.empty() ? 10 : 11, order_++, block, lowercase(element)});
}

// Collects pointers to the matching rules from both maps, sorts them by precedence and joins their
// blocks. The pointers hold because nothing changes the maps meanwhile.
CSSDeclarations CSSStyleSheet::declarationsForElement(std::string_view element, std::string_view classAttribute) const {
    std::vector<const Rule*> matching;
    if (auto found = rulesByElement_.find(std::string(element)); found != rulesByElement_.end()) {
        for (const auto& rule : found->second) matching.push_back(&rule);
    }
    std::string_view classes = classAttribute;
    while (!classes.empty()) {
        while (!classes.empty() && isSpace(classes.front())) classes.remove_prefix(1);
        std::size_t length = 0;
        while (length < classes.size() && !isSpace(classes[length])) ++length;
        if (length == 0) break;
        if (auto found = rulesByClass_.find(std::string(classes.substr(0, length))); found != rulesByClass_.end()) {
            for (const auto& rule : found->second) {
                // The map was searched by class only, so a rule such as "p.note" still has to be
                // checked against the element.
                if (rule.element.empty() || rule.element == element) matching.push_back(&rule);
            }
        }
        classes.remove_prefix(length);
    }
    // For ".note {…} p {…}" the "p" rule comes first although it is written later, because 1 is
    // below 10. Order decides only between equal weights.
    std::stable_sort(matching.begin(), matching.end(), [](const Rule* a, const Rule* b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
    CSSDeclarations result;
    for (const Rule* rule : matching) {
        const auto& declarations = blocks_[rule->block];
        // A property may appear several times in the result; the last one has the highest
        // precedence, so a caller applying them in order ends with the right value.
        result.insert(result.end(), declarations.begin(), declarations.end());
    }
    return result;
}

}  // namespace ui
