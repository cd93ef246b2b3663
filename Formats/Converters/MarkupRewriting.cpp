// One-pass rewrites of markup text.
#include "Formats/Converters/MarkupRewriting.hpp"

namespace MarkupRewriting {

namespace {

char16_t lowerASCII(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

}  // namespace

std::size_t find(View text, View needle, std::size_t from, Case letterCase) {
    if (letterCase == Case::Sensitive) return text.find(needle, from);
    if (needle.empty()) return from <= text.size() ? from : View::npos;
    if (needle.size() > text.size()) return View::npos;
    const char16_t first = lowerASCII(needle.front());
    for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
        if (lowerASCII(text[at]) != first) continue;
        std::size_t i = 1;
        while (i < needle.size() && lowerASCII(text[at + i]) == lowerASCII(needle[i])) ++i;
        if (i == needle.size()) return at;
    }
    return View::npos;
}

Text replaceAll(View text, View target, View replacement, Case letterCase) {
    if (target.empty()) return Text(text);
    Text out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = find(text, target, 0, letterCase); at != View::npos;
         at = find(text, target, copied, letterCase)) {
        out.append(text.substr(copied, at - copied));
        out.append(replacement);
        copied = at + target.size();
    }
    out.append(text.substr(copied));
    return out;
}

Text rewriteElements(View text, View start, View end, const ElementRewrite& rewrite) {
    Text out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = text.find(start); at != View::npos; at = text.find(start, copied)) {
        const std::size_t endAt = text.find(end, at + start.size());
        if (endAt == View::npos) break;
        out.append(text.substr(copied, at - copied));
        const std::size_t elementEnd = endAt + end.size();
        rewrite(text.substr(at, elementEnd - at), out);
        copied = elementEnd;
    }
    out.append(text.substr(copied));
    return out;
}

bool containsElement(View text, View start, View end) {
    const std::size_t at = text.find(start);
    return at != View::npos && text.find(end, at + start.size()) != View::npos;
}

}  // namespace MarkupRewriting
