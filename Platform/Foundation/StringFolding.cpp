// Folded search and comparison.
// FIXME: only simple (per code unit) case folding is done here; diacritic and
// width folding and locale rules come with the ICU text services.
#include "Platform/Foundation/StringFolding.hpp"

#include <unicode/uchar.h>

#include <algorithm>

namespace ns::detail {

namespace {

char16_t foldUnit(char16_t c, StringCompareOptions options) {
    if (options & CaseInsensitiveSearch) return static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    return c;
}

// Each unit maps to exactly one unit, so the copy keeps its length and an index into it is also an
// index into the source text.
std::u16string fold(std::u16string_view s, StringCompareOptions options) {
    std::u16string out(s);
    for (auto& c : out) c = foldUnit(c, options);
    return out;
}

}  // namespace

// The range must lie within the haystack, since its location and length are cast to unsigned
// without a check.
Range foldedRangeOfString(const String& haystack, const String& needle, StringCompareOptions options, Range range,
                          const Locale*) {
    std::u16string h = fold(haystack.view().substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length)), options);
    std::u16string n = fold(needle.view(), options);
    // An empty needle is never found, and the size test keeps the subtraction for a backwards
    // anchored match from wrapping below zero.
    if (n.empty() || n.size() > h.size()) return Range::none();
    const bool backwards = options & BackwardsSearch;
    size_t at;
    if (options & AnchoredSearch) {
        // Backwards anchors at the end: 5 units against a needle of 2 compares only at index 3.
        at = backwards ? h.size() - n.size() : 0;
        if (h.compare(at, n.size(), n) != 0) return Range::none();
    } else {
        at = backwards ? h.rfind(n) : h.find(n);
        if (at == std::u16string::npos) return Range::none();
    }
    // Matches are counted from the start of the searched range, so index 3 in a range at 10 is
    // returned as 13.
    return {range.location + static_cast<Integer>(at), static_cast<Integer>(n.size())};
}

ComparisonResult foldedCompare(const String& a, const String& b, StringCompareOptions options, const Locale*) {
    int c = fold(a.view(), options).compare(fold(b.view(), options));
    return c < 0 ? OrderedAscending : (c > 0 ? OrderedDescending : OrderedSame);
}

// Strings that differ only in simple case give OrderedSame.
ComparisonResult localizedStandardCompare(const String& a, const String& b) {
    return foldedCompare(a, b, CaseInsensitiveSearch, nullptr);
}

}  // namespace ns::detail
