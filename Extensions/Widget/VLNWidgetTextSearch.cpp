// Word, nearest-word and paragraph searches over bounded windows of the text.
#include "Extensions/Widget/VLNWidgetTextSearch.hpp"

#include "Extensions/Widget/VLNWidgetTextShaping.hpp"

#include <algorithm>
#include <vector>

namespace VLNWidgetTextSearch {

namespace {

using VLNWidgetTextShaping::isLineBreak;

// How far past a position the word search reads at first; a word reaching
// the window's end makes the window grow until the word ends inside it.
constexpr ns::Integer cWordLookAhead = 100;
// The window the scans for the next or previous word read at a time.
constexpr ns::Integer cScanWindow = 4096;

// The words of text[from, to), hyphen-minus read as a low line.
std::vector<ns::Range> wordsInWindow(const ns::String& text, ns::Integer from, ns::Integer to) {
    std::u16string window = text.utf16().substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    std::replace(window.begin(), window.end(), u'-', u'_');
    std::vector<ns::Range> words;
    ns::String(std::move(window))
        .enumerateSubstringsInRange_options_usingBlock({0, to - from}, ns::StringEnumerationByWords | ns::StringEnumerationSubstringNotRequired,
                                                       [&](const std::optional<ns::String>&, ns::Range word, ns::Range, bool*) {
                                                           if (word.length > 0) words.push_back({from + word.location, word.length});
                                                       });
    return words;
}

// The start of the first word at or after `from`, if any.
std::optional<ns::Integer> nextWordStart(const ns::String& text, ns::Integer from) {
    const ns::Integer length = text.length();
    for (ns::Integer at = from; at < length; at += cScanWindow) {
        const auto words = wordsInWindow(text, at, std::min(length, at + cScanWindow));
        if (!words.empty()) return words.front().location;
    }
    return std::nullopt;
}

// The last word starting before `before`, if any. A window that begins
// inside a word sees only its tail; the tail's end is all the caller uses.
std::optional<ns::Range> previousWord(const ns::String& text, ns::Integer before) {
    for (ns::Integer to = std::min(before, text.length()); to > 0;) {
        // Overlap the windows by the look-behind so a word cut at a window's
        // start is seen whole from the window before.
        const ns::Integer from = std::max<ns::Integer>(0, to - cScanWindow);
        const auto words = wordsInWindow(text, from, std::min(text.length(), to + cWordLookBehind));
        for (auto word = words.rbegin(); word != words.rend(); ++word)
            if (word->location < to) return *word;
        to = from;
    }
    return std::nullopt;
}

bool spansWord(const std::optional<ns::Range>& span) { return span && span->length > 0; }

}  // namespace

std::optional<ns::Range> getWordRange(const ns::String& text, ns::Integer position) {
    const ns::Integer length = text.length();
    if (length == 0 || position < 0 || position > length) return std::nullopt;
    const ns::Integer from = std::max<ns::Integer>(0, position - cWordLookBehind);
    ns::Integer to = std::min(length, position + cWordLookAhead);
    for (;;) {
        std::optional<ns::Range> before;
        std::optional<ns::Range> containing;
        for (const ns::Range& word : wordsInWindow(text, from, to)) {
            if (word.location <= position && position <= word.max()) {
                containing = word;
                break;
            }
            if (word.location > position) break;
            before = word;
        }
        if (containing && containing->max() == to && to < length) {
            to = std::min(length, from + 2 * (to - from));
            continue;
        }
        return containing ? containing : before;
    }
}

std::optional<ns::Range> getWordSpan(const ns::String& text, ns::Range range) {
    const auto first = getWordRange(text, range.location);
    if (!first) return std::nullopt;
    if (range.length > 0) {
        if (const auto last = getWordRange(text, range.max()))
            return ns::Range{first->location, std::max(last->max(), first->max()) - first->location};
    }
    return first;
}

std::optional<ns::Range> getNearestWordRange(const ns::String& text, ns::Integer location, ns::Integer length) {
    const ns::Integer textLength = text.length();
    if (location < 0 || length < 0) return std::nullopt;
    const bool within = location <= textLength && length <= textLength - location;
    if (within) {
        const auto span = getWordSpan(text, {location, length});
        if (spansWord(span)) return span;
    }
    // With no word at the location, no position between it and the next
    // word's start finds one either: jump there instead of stepping.
    std::optional<ns::Range> forward;
    for (auto start = location < textLength ? nextWordStart(text, location + 1) : std::nullopt; start;) {
        const ns::Integer at = std::max(location + 1, *start);
        if (at > textLength - length) break;
        const auto span = getWordSpan(text, {at, length});
        if (spansWord(span)) {
            forward = span;
            break;
        }
        start = nextWordStart(text, at + 1);
    }
    // Moving backward, the first hit lies at most the look-behind past the
    // previous word's end; try those positions, then the word's own start.
    std::optional<ns::Range> backward;
    if (location >= 1) {
        if (const auto previous = previousWord(text, location)) {
            const ns::Integer highest = std::min({location - 1, textLength - length, previous->max() + cWordLookBehind - 1});
            const ns::Integer lowest = std::max<ns::Integer>(0, previous->max() - 1);
            for (ns::Integer at = highest; at >= lowest && !backward; --at) {
                const auto span = getWordSpan(text, {at, length});
                if (spansWord(span)) backward = span;
            }
            if (!backward && previous->location <= textLength - length) {
                const auto span = getWordSpan(text, {previous->location, length});
                if (spansWord(span)) backward = span;
            }
        }
    }
    if (!forward || !backward) return forward ? forward : backward;
    const ns::Integer backwardEnd = std::min(backward->max(), location);
    const ns::Integer forwardStart = std::max(forward->location, location);
    using VLNWidgetTextShaping::isCharacterBoundary;
    if (!isCharacterBoundary(text, backwardEnd) || !isCharacterBoundary(text, forwardStart) ||
        (within && !isCharacterBoundary(text, location)))
        return forward;
    // A line feed weighs three characters, so a word across blank lines counts as farther away.
    constexpr ns::Integer cLineFeedWeight = 3;
    const ns::Integer backwardDistance = VLNWidgetTextShaping::characterCount(text, {backwardEnd, location - backwardEnd}, cLineFeedWeight);
    const ns::Integer forwardDistance = VLNWidgetTextShaping::characterCount(text, {location, forwardStart - location}, cLineFeedWeight);
    return backwardDistance < forwardDistance ? backward : forward;
}

std::optional<ns::Range> getParagraphRange(const ns::String& text, ns::Range wordRange) {
    const ns::Integer length = text.length();
    if (wordRange.location < 0 || wordRange.length < 0 || wordRange.location > length || wordRange.length > length - wordRange.location)
        return std::nullopt;
    const std::u16string& units = text.utf16();
    auto at = [&](ns::Integer index) { return units[static_cast<size_t>(index)]; };
    // Paragraphs before the one holding the word's start cannot overlap it.
    ns::Integer start = wordRange.location;
    if (start > 0 && start < length && at(start) == u'\n' && at(start - 1) == u'\r') --start;
    while (start > 0 && !isLineBreak(at(start - 1))) --start;

    ns::Integer joinedStart = wordRange.location;
    ns::Integer joinedEnd = wordRange.max();
    while (start <= length) {
        if (start > wordRange.max()) break;
        ns::Integer contentsEnd = start;
        while (contentsEnd < length && !isLineBreak(at(contentsEnd))) ++contentsEnd;
        ns::Integer end = contentsEnd;
        if (end < length) end += (at(end) == u'\r' && end + 1 < length && at(end + 1) == u'\n') ? 2 : 1;
        const bool overlaps = wordRange.length > 0 ? (start < wordRange.max() && wordRange.location < end)
                                                   : (start <= wordRange.location && (wordRange.location < end || end == length));
        if (overlaps) {
            joinedStart = std::min(joinedStart, start);
            joinedEnd = std::max(joinedEnd, contentsEnd);
        }
        if (end == start || end >= length) break;
        start = end;
    }
    return VLNWidgetTextShaping::trimmedRange(text, {joinedStart, joinedEnd - joinedStart});
}

}  // namespace VLNWidgetTextSearch
