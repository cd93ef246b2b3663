// Character classes, trimming, characters and the compact form of widget texts.
#include "Extensions/Widget/VLNWidgetTextShaping.hpp"

#include <algorithm>

namespace VLNWidgetTextShaping {

// Classifies single UTF-16 units and builds trimming, splitting and the compact form on those
// classes. Counting and cutting work on whole characters instead: both go through
// forEachCharacter, which walks composed sequences window by window so that a long text is not
// listed at once. Ranges and positions are UTF-16 offsets throughout, while the counts taken and
// returned are characters. Testing one unit at a time is enough for the classes, as the listed
// characters all fit in one unit and no surrogate is among them.
bool isLineBreak(char16_t unit) { return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029; }

// Line breaks are deliberately outside this class, so collapsing white space in compactShaped does
// not swallow them; trimming joins the two classes through isTrimmed.
bool isWhiteSpace(char16_t unit) {
    // Tab and the space separators (general category Zs).
    return unit == u'\t' || unit == 0x20 || unit == 0xA0 || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}

namespace {

bool isTrimmed(char16_t unit) { return isLineBreak(unit) || isWhiteSpace(unit); }

// How many code units one step of the character walk reads: the walk keeps
// one small window in hand instead of every character of a long stretch.
constexpr ns::Integer cCharacterWindow = 4096;

// Calls `visit` with each character's range in the stretch until it returns
// false. A window's last character may continue past the window, so each
// window after the first starts where the previous one's last character did.
template <class Visit>
void forEachCharacter(const ns::String& text, ns::Range range, Visit visit) {
    // For 10000 one-unit characters the windows are [0, 4096), [4095, 8191) and [8190, 10000): the
    // last character of a window is held back and read again at the start of the next.
    ns::Integer at = range.location;
    const ns::Integer end = range.max();
    while (at < end) {
        const ns::Integer windowEnd = std::min(end, at + cCharacterWindow);
        const bool last = windowEnd == end;
        std::vector<ns::Range> characters;
        text.enumerateSubstringsInRange_options_usingBlock(
            {at, windowEnd - at}, ns::StringEnumerationByComposedCharacterSequences | ns::StringEnumerationSubstringNotRequired,
            [&](const std::optional<ns::String>&, ns::Range character, ns::Range, bool*) { characters.push_back(character); });
        // Without this return a window that yields no characters would leave `at` unchanged and
        // the loop would never end.
        if (characters.empty()) return;
        // Hold the window's last character back unless nothing else is left.
        const size_t complete = last || characters.size() == 1 ? characters.size() : characters.size() - 1;
        for (size_t i = 0; i < complete; ++i)
            if (!visit(characters[i])) return;
        // The position moves on in both cases: a lone character is visited and skipped to the
        // window's end, otherwise at least one character precedes the one held back.
        at = complete == characters.size() ? windowEnd : characters[complete].location;
    }
}

// The separator must not be empty, or `start` would never advance. Matches are taken from the left
// without overlap, so "a\n\n\nb" split at two line feeds gives "a" and "\nb", with the third line
// feed left on the second part.
std::vector<ns::String> nonEmptyParts(const std::u16string& units, const std::u16string& separator) {
    std::vector<ns::String> parts;
    size_t start = 0;
    while (start <= units.size()) {
        size_t end = units.find(separator, start);
        if (end == std::u16string::npos) end = units.size();
        if (end > start) parts.emplace_back(units.substr(start, end - start));
        start = end + separator.size();
    }
    return parts;
}

template <class IsSeparator>
std::vector<std::u16string> splitWhere(const std::u16string& units, IsSeparator isSeparator) {
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t unit : units) {
        if (isSeparator(unit)) {
            if (!part.empty()) parts.push_back(std::move(part));
            // The string may have just been moved from, which leaves its contents unspecified;
            // clearing makes it a known empty one for the next part.
            part.clear();
        } else {
            part += unit;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

std::u16string joined(const std::vector<std::u16string>& parts, std::u16string_view separator) {
    std::u16string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

// The range must lie within the text, as nothing here checks it. If it holds only blanks, the
// first loop runs to the end and the result is an empty range there.
ns::Range trimmedRange(const ns::String& text, ns::Range range) {
    const std::u16string& units = text.utf16();
    ns::Integer start = range.location;
    ns::Integer end = range.max();
    while (start < end && isTrimmed(units[static_cast<size_t>(start)])) ++start;
    while (end > start && isTrimmed(units[static_cast<size_t>(end - 1)])) --end;
    return {start, end - start};
}

ns::String trimmed(const ns::String& text) {
    const ns::Range range = trimmedRange(text, {0, text.length()});
    return ns::String(text.utf16().substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length)));
}

bool isCharacterBoundary(const ns::String& text, ns::Integer position) {
    // The two ends are answered before the lookup below, which needs an index inside the text;
    // this covers the empty text too.
    if (position == 0 || position == text.length()) return true;
    if (position < 0 || position > text.length()) return false;
    return text.rangeOfComposedCharacterSequenceAtIndex(position).location == position;
}

bool isRangeOnCharacters(const ns::String& text, ns::Range range) {
    // The length is compared with what remains after the location, so a huge length cannot
    // overflow a sum.
    if (range.location < 0 || range.length < 0 || range.location > text.length() || range.length > text.length() - range.location)
        return false;
    return isCharacterBoundary(text, range.location) && isCharacterBoundary(text, range.max());
}

ns::Integer characterCount(const ns::String& text, ns::Range range, ns::Integer lineFeedWeight) {
    const std::u16string& units = text.utf16();
    ns::Integer count = 0;
    forEachCharacter(text, range, [&](ns::Range character) {
        const auto begin = units.begin() + character.location;
        // The line feed is searched for anywhere in the character, so one that combines it with
        // other units is weighted once. With weight 3, "a\nb" counts 1 + 3 + 1 = 5.
        count += std::find(begin, begin + character.length, u'\n') != begin + character.length ? lineFeedWeight : 1;
        return true;
    });
    return count;
}

ns::String prefixCharacters(const ns::String& text, ns::Integer count) {
    // A character is at least one code unit: a text this short has no more.
    if (text.length() <= count) return text;
    ns::Integer seen = 0;
    ns::Integer end = text.length();
    forEachCharacter(text, {0, text.length()}, [&](ns::Range character) {
        // The walk stops at the first character too many and cuts where it starts, so no character
        // is split and the rest of a long text is not read.
        if (seen == count) {
            end = character.location;
            return false;
        }
        ++seen;
        return true;
    });
    return ns::String(text.utf16().substr(0, static_cast<size_t>(end)));
}

// "a\n\nb  c" becomes "a||b  c", then "a | b  c", then "a | b c". A bar already in the text acts
// as a line end like any other. A line of only spaces is not empty when the bars are split, so it
// leaves two bars side by side: "a | | b".
ns::String compactShaped(const ns::String& text) {
    std::u16string units = text.utf16();
    std::replace(units.begin(), units.end(), u'\n', u'|');
    const auto lines = splitWhere(units, [](char16_t unit) { return unit == u'|'; });
    const std::u16string barred = joined(lines, u" | ");
    return ns::String(joined(splitWhere(barred, isWhiteSpace), u" "));
}

std::vector<ns::String> splitAtLineBreaks(const ns::String& text) {
    std::vector<ns::String> parts;
    for (auto& part : splitWhere(text.utf16(), isLineBreak)) parts.emplace_back(std::move(part));
    return parts;
}

// Only two adjacent line feeds separate; a line holding spaces does not. Parts can keep a leading
// line feed, so the caller trims them.
std::vector<ns::String> splitAtBlankLines(const ns::String& text) { return nonEmptyParts(text.utf16(), u"\n\n"); }

}  // namespace VLNWidgetTextShaping
