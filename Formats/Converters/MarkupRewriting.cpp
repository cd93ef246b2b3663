// One-pass rewrites of markup text.
#include "Formats/Converters/MarkupRewriting.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MarkupRewriting {

namespace {

char16_t lowerASCII(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

// The exact search, eight places at a time where the processor offers it:
// a place is compared whole only where the needle's first and last units
// both stand. Markup is searched for its tags many times over, and the
// library's search compares unit by unit from every place where the first
// unit (a "<", in markup every few units) stands.
std::size_t findExactly(View text, View needle, std::size_t from) {
    const std::size_t length = needle.size();
    if (length == 0) return from <= text.size() ? from : View::npos;
    if (from > text.size() || text.size() - from < length) return View::npos;
    const std::size_t lastStart = text.size() - length;  // the last place a match can begin
    std::size_t at = from;
#if defined(__SSE2__)
    if (length > 1) {
        const __m128i first = _mm_set1_epi16(static_cast<short>(needle.front()));
        const __m128i last = _mm_set1_epi16(static_cast<short>(needle.back()));
        for (; at + 8 <= lastStart + 1; at += 8) {
            const auto* begin = reinterpret_cast<const __m128i*>(text.data() + at);
            const auto* end = reinterpret_cast<const __m128i*>(text.data() + at + length - 1);
            const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(_mm_loadu_si128(begin), first),
                                               _mm_cmpeq_epi16(_mm_loadu_si128(end), last));
            // Two bits a unit, in order of the places.
            for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(both)); mask != 0;) {
                const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
                const std::size_t candidate = at + (bit >> 1);
                if (text.compare(candidate + 1, length - 2, needle.substr(1, length - 2)) == 0) return candidate;
                mask &= ~(3u << bit);
            }
        }
    }
#endif
    return text.find(needle, at);
}

}  // namespace

std::size_t find(View text, View needle, std::size_t from, Case letterCase) {
    if (letterCase == Case::Sensitive) return findExactly(text, needle, from);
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

void appendReplacingAll(View text, View target, View replacement, Text& out, Case letterCase) {
    if (target.empty()) {
        out.append(text);
        return;
    }
    std::size_t copied = 0;
    for (std::size_t at = find(text, target, 0, letterCase); at != View::npos;
         at = find(text, target, copied, letterCase)) {
        out.append(text.substr(copied, at - copied));
        out.append(replacement);
        copied = at + target.size();
    }
    out.append(text.substr(copied));
}

Text replaceAll(View text, View target, View replacement, Case letterCase) {
    Text out;
    out.reserve(text.size());
    appendReplacingAll(text, target, replacement, out, letterCase);
    return out;
}

void appendRewritingElements(View text, View start, View end, Text& out, const ElementRewrite& rewrite) {
    std::size_t copied = 0;
    for (std::size_t at = MarkupRewriting::find(text, start, 0); at != View::npos; at = MarkupRewriting::find(text, start, copied)) {
        const std::size_t endAt = MarkupRewriting::find(text, end, at + start.size());
        if (endAt == View::npos) break;
        out.append(text.substr(copied, at - copied));
        const std::size_t elementEnd = endAt + end.size();
        rewrite(text.substr(at, elementEnd - at), out);
        copied = elementEnd;
    }
    out.append(text.substr(copied));
}

Text rewriteElements(View text, View start, View end, const ElementRewrite& rewrite) {
    Text out;
    out.reserve(text.size());
    appendRewritingElements(text, start, end, out, rewrite);
    return out;
}

bool containsElement(View text, View start, View end) {
    const std::size_t at = MarkupRewriting::find(text, start, 0);
    return at != View::npos && MarkupRewriting::find(text, end, at + start.size()) != View::npos;
}

}  // namespace MarkupRewriting
