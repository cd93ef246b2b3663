// The operations of ns::String that take a character set: search, splitting
// and trimming. They step by code point, so a surrogate pair is found, kept
// or trimmed as one character.
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <unicode/utf16.h>

namespace ns {

namespace {

// The code point at `i` and its length in units; an unpaired surrogate is
// its own one-unit character.
UChar32 codePointAt(const std::u16string& u, size_t i, size_t* units) {
    UChar32 c;
    int32_t next = static_cast<int32_t>(i);
    // The macro needs i below the size and moves next past the character read. It sees the whole
    // string, so the character may reach beyond a caller's range.
    U16_NEXT(u.data(), next, static_cast<int32_t>(u.size()), c);
    *units = static_cast<size_t>(next) - i;
    return c;
}

// The code point ending right before `end`.
UChar32 codePointBefore(const std::u16string& u, size_t end, size_t* units) {
    UChar32 c;
    int32_t at = static_cast<int32_t>(end);
    // The lower limit is the start of the string, not of a caller's range, so a pair may begin
    // before that range.
    U16_PREV(u.data(), 0, at, c);
    *units = end - static_cast<size_t>(at);
    return c;
}

}  // namespace

Range String::rangeOfCharacterFromSet(const CharacterSet& set) const {
    return rangeOfCharacterFromSet_options_range(set, static_cast<StringCompareOptions>(0), {0, length()});
}

Range String::rangeOfCharacterFromSet_options(const CharacterSet& set, StringCompareOptions options) const {
    return rangeOfCharacterFromSet_options_range(set, options, {0, length()});
}

Range String::rangeOfCharacterFromSet_options_range(const CharacterSet& set, StringCompareOptions options,
                                                    Range range) const {
    // This has to precede the casts, since a negative location would turn into a huge size_t.
    checkRange(range, length(), "rangeOfCharacterFromSet:options:range:");
    const auto begin = static_cast<size_t>(range.location);
    const auto end = static_cast<size_t>(range.max());
    // An anchored search tests one character only: the first of the range, or the last when
    // searching backwards.
    const bool anchored = options & AnchoredSearch;
    size_t units = 0;
    if (options & BackwardsSearch) {
        // The step uses the units set in the body. Clamping them below also keeps the unsigned at
        // from dropping under begin.
        for (size_t at = end; at > begin; at -= units) {
            UChar32 c = codePointBefore(units_, at, &units);
            if (at - units < begin) units = at - begin;  // half a pair at the range start
            if (set.longCharacterIsMember(static_cast<std::uint32_t>(c))) {
                return {static_cast<Integer>(at - units), static_cast<Integer>(units)};
            }
            if (anchored) break;
        }
        return Range::none();
    }
    for (size_t at = begin; at < end; at += units) {
        UChar32 c = codePointAt(units_, at, &units);
        // A pair cut by the range end is tested as the whole character, but only the part inside
        // is reported: range {0, 1} over a pair can return {0, 1}, never {0, 2}.
        if (at + units > end) units = end - at;
        if (set.longCharacterIsMember(static_cast<std::uint32_t>(c))) {
            return {static_cast<Integer>(at), static_cast<Integer>(units)};
        }
        if (anchored) break;
    }
    return Range::none();
}

std::vector<String> String::componentsSeparatedByCharactersInSet(const CharacterSet& set) const {
    std::vector<String> parts;
    size_t start = 0;
    size_t units = 0;
    for (size_t at = 0; at < units_.size(); at += units) {
        UChar32 c = codePointAt(units_, at, &units);
        if (set.longCharacterIsMember(static_cast<std::uint32_t>(c))) {
            // Neighbouring separators are not merged: ",a,,b" split at commas gives "", "a", ""
            // and "b".
            parts.emplace_back(units_.substr(start, at - start));
            start = at + units;
        }
    }
    // The rest is added even when empty, so n separators give n + 1 parts and an empty string
    // gives one empty part. A start equal to the size is valid for substr.
    parts.emplace_back(units_.substr(start));
    return parts;
}

String String::stringByTrimmingCharactersInSet(const CharacterSet& set) const {
    size_t first = 0;
    size_t units = 0;
    while (first < units_.size()) {
        UChar32 c = codePointAt(units_, first, &units);
        if (!set.longCharacterIsMember(static_cast<std::uint32_t>(c))) break;
        first += units;
    }
    size_t last = units_.size();
    // If every character was in the set, first has reached the end, this loop does not run and the
    // result is empty. Otherwise it stops at the latest at the character that ended the loop
    // above.
    while (last > first) {
        UChar32 c = codePointBefore(units_, last, &units);
        if (!set.longCharacterIsMember(static_cast<std::uint32_t>(c))) break;
        last -= units;
    }
    // For "  ab " trimmed of spaces, first is 2 and last is 4, which leaves the two units of "ab".
    return String(units_.substr(first, last - first));
}

}  // namespace ns
