// Text ranges at a caret or selection. Every lookup walks outward from the
// caret only as far as the unit reaches, so no call rescans the whole text.
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <algorithm>

namespace NSString_NYXAdditions {

namespace {

// Finds units of text around a caret or selection by index arithmetic on the UTF-16 buffer, and
// replaces marked stretches. wordRangeAt is the base: the nearest-word search, the searches for
// neighbouring words and the growth by words probe it at one caret after another, and
// paragraphRangeAt builds on the nearest word and its sentence. An empty range from wordRangeAt
// means that the caret touches no word, while Range::none() means that the position does not fit
// the text; callers rely on that difference.
const CharacterSet& wordSeparators() {
    static const CharacterSet set = wordSeparatorSet();
    return set;
}

const CharacterSet& sentenceSeparators() {
    static const CharacterSet set = sentenceSeparatorSet();
    return set;
}

const CharacterSet& blanksAndNewlines() {
    static const CharacterSet set = CharacterSet::whitespaceAndNewlineCharacterSet();
    return set;
}

// Terminators stand here beside quotes and brackets, so a run such as ?!" is taken whole; the
// newline is absent and ends the run.
bool isSentenceCloser(ns::unichar c) {
    static const std::u16string_view closers = u".:!?\u2026})]\u00BB\u00AB\u201C\u2019\u201D\"'\u00B4`\u2605>\u2013";
    return closers.find(c) != std::u16string_view::npos;
}

// Whether the range lies inside the text (and the text is not empty).
bool isInside(const String& self, Range range) {
    // The length is compared with the room left after location instead of adding the two, so a
    // huge length cannot overflow. A caret at the very end passes.
    return !self.isEmpty() && range.location >= 0 && range.length >= 0 && range.location <= self.length() &&
           range.length <= self.length() - range.location;
}

// The text between two positions, with every line feed counted as 3.
Integer weightedDistance(const String& self, Integer from, Integer to) {
    if (to <= from) return 0;
    const auto& u = self.utf16();
    const auto feeds = std::count(u.begin() + from, u.begin() + to, u'\n');
    // Each feed is already counted once in the difference, so two more make it 3: "a\nb" measures
    // 3 + 2 = 5.
    return (to - from) + 2 * static_cast<Integer>(feeds);
}

}  // namespace

CharacterSet wordSeparatorSet() {
    CharacterSet set = CharacterSet::whitespaceAndNewlineCharacterSet();
    set.formUnionWithCharacterSet(CharacterSet::punctuationCharacterSet());
    set.addCharactersInString(u"\u2605<>\u2013");
    // Must follow the union, because the punctuation set brings in "-", "_" and "&" itself. Taking
    // them out keeps "e-mail" one word.
    set.removeCharactersInString(u"-_\u2020\u2030&");
    return set;
}

CharacterSet sentenceSeparatorSet() {
    CharacterSet set = CharacterSet::newlineCharacterSet();
    set.addCharactersInString(u".:!?\u2026");
    return set;
}

// Trims separators off both ends of a selection, then grows the rest up to a separator or the edge
// of the text. A caret thus finds the word it touches on either side, and a selection across
// several words yields one range from the first to the last.
Range wordRangeAt(const String& self, Range range) {
    if (!isInside(self, range)) return Range::none();
    const auto& u = self.utf16();
    const Integer n = self.length();
    auto isSeparator = [&](Integer at) { return wordSeparators().characterIsMember(u[static_cast<size_t>(at)]); };

    Integer start = range.location;
    Integer length = 0;
    if (range.length != 0) {
        Integer skipped = 0;
        while (skipped < range.length && isSeparator(range.location + skipped)) ++skipped;
        if (skipped == range.length) {
            start = range.max();
        } else {
            start = range.location + skipped;
            Integer end = range.max();
            while (end > start && isSeparator(end - 1)) --end;
            length = end - start;
        }
    }
    // Extend to the left; position 0 is looked at only once the walk reaches it.
    auto extendLeft = [&] {
        if (start == 0) return;
        Integer p = start - 1;
        while (p >= 1 && !isSeparator(p)) --p;
        // The walk ends on a separator, which stays outside, or at 0, which is still untested: a
        // caret at the end of "one" gives 0, at the end of " one" it gives 1.
        const Integer newStart = p >= 1 ? p + 1 : (isSeparator(0) ? 1 : 0);
        if (newStart < start) {
            length += start - newStart;
            start = newStart;
        }
    };
    auto extendRight = [&] {
        while (start + length < n && !isSeparator(start + length)) ++length;
    };
    extendLeft();
    extendRight();
    // Without this return the apostrophe tests below could attach a neighbouring word to a caret
    // that touches none.
    if (length == 0) return {start, 0};

    // One ASCII apostrophe on each side joins a contraction ("don't", "l'été").
    const Integer end = start + length;
    // Takes the apostrophe and the next letter in one step, since extendRight would stop at the
    // apostrophe, itself a separator. Each side joins once: in "rock'n'roll" a caret at 0 gives
    // {0, 6}, "rock'n".
    if (end < n - 1 && u[static_cast<size_t>(end)] == u'\'' && !isSeparator(end + 1)) {
        length += 2;
        extendRight();
    }
    if (start >= 2 && u[static_cast<size_t>(start - 1)] == u'\'' && !isSeparator(start - 2)) {
        start -= 2;
        length += 2;
        // With the caret at 5 in "don't" the range is {4, 1} at first, {2, 3} after the join and
        // {0, 5} after this loop.
        while (start > 0 && !isSeparator(start - 1)) {
            --start;
            ++length;
        }
    }
    return {start, length};
}

// Slides a window of the range's length one step at a time, to the right and then to the left,
// until each side meets a word or the edge, and compares the two gaps. A none from wordRangeAt
// skips both loops.
Range nearestWordRangeAt_preferDirection(const String& self, Range range, Integer direction) {
    const Range here = wordRangeAt(self, range);
    if (here.length > 0) return here;
    const Integer n = self.length();
    std::optional<Range> right, left;
    for (Integer q = range.location + 1; !here.isNotFound() && q + range.length <= n; ++q) {
        Range probe = wordRangeAt(self, {q, range.length});
        if (probe.length > 0) {
            right = probe;
            break;
        }
    }
    for (Integer q = range.location - 1; !here.isNotFound() && q >= 0; --q) {
        Range probe = wordRangeAt(self, {q, range.length});
        if (probe.length > 0) {
            left = probe;
            break;
        }
    }
    if (right && !left) return *right;
    if (left && !right) return *left;
    if (!left && !right) return {here.location, 0};
    // In "ab   \ncd" with the caret at 4 both gaps are 2 units long, but the line feed raises the
    // right one to 4, so "ab" wins.
    const Integer toRight = weightedDistance(self, range.location, right->location);
    const Integer toLeft = weightedDistance(self, left->max(), range.location);
    if (toLeft < toRight) return *left;
    if (toRight < toLeft) return *right;
    return direction < 0 ? *left : *right;
}

// Takes the stretch from the previous separator to the next one, then trims its head and extends
// its tail. For "One. Two." with the caret at 4 it starts as {3, 5}, loses the stop and the blank
// in front, gains the final stop and ends as {5, 4}.
Range sentenceRangeAt(const String& self, Range range) {
    if (!isInside(self, range)) return Range::none();
    const auto& u = self.utf16();
    const Integer n = self.length();
    auto at = [&](Integer i) { return u[static_cast<size_t>(i)]; };
    auto isSeparator = [&](Integer i) { return sentenceSeparators().characterIsMember(at(i)); };

    // Back to the separator before the caret; position 0 is never examined.
    Integer start = 0;
    Integer length = range.max();
    for (Integer p = range.location - 1; p >= 1; --p) {
        if (isSeparator(p)) {
            start = p;
            length = range.max() - p;
            break;
        }
    }
    while (start + length < n && !isSeparator(start + length)) ++length;
    if (length == 0) return {start, 0};

    auto dropLeading = [&](auto shouldDrop) {
        while (length > 0 && shouldDrop(at(start))) {
            ++start;
            --length;
        }
    };
    // Past 0 the range starts on the separator that ended the previous sentence, so that goes,
    // along with its closing marks. At 0 nothing precedes, and a leading quote belongs to this
    // sentence.
    if (start != 0) dropLeading(isSentenceCloser);
    if (length > 0) {
        // This pass leaves quotes alone, because after a blank they open the new sentence: A. "B.
        // with the caret at 4 gives {3, 3}, quote included.
        dropLeading([&](ns::unichar c) {
            return blanksAndNewlines().characterIsMember(c) || sentenceSeparators().characterIsMember(c);
        });
    }
    while (start + length < n && isSentenceCloser(at(start + length))) ++length;
    if (length == 0) return {start, 0};
    while (length > 0 && blanksAndNewlines().characterIsMember(at(start + length - 1))) --length;
    return {start, length};
}

Range paragraphRangeAt(const String& self, Range range) {
    if (range.isNotFound() || !isInside(self, range)) {
        // The empty text still has its one empty paragraph at the caret 0.
        if (self.isEmpty() && range == Range{0, 0}) return {0, 0};
        return Range::none();
    }
    if (range.length == 0) return self.paragraphRangeForRange(range);
    // A selection of blanks alone moves to the nearest word first; if the text has no word, the
    // paragraph is that of an empty range.
    const Range word = nearestWordRangeAt(self, range);
    const Range paragraph = self.paragraphRangeForRange(word);
    const Range sentence = sentenceRangeAt(self, word);
    return !sentence.isNotFound() && sentence.length > paragraph.length ? sentence : paragraph;
}

Range chapterRangeAt(const String& self, Range range) {
    if (!isInside(self, range)) return Range::none();
    const auto& u = self.utf16();
    const Integer n = self.length();
    // A position between two feeds would split the "\n\n" and hide it from both searches. In
    // "a\n\nb" the caret 2 goes back to 0 and yields {0, 1}, the block above; unmoved, it would
    // yield the whole text. The end of the text has no unit to read and stays put.
    auto backOverLineFeeds = [&](Integer p) {
        if (p == 0) return p;
        while (p > 0 && p < n && u[static_cast<size_t>(p)] == u'\n') --p;
        return p;
    };
    const Integer s = backOverLineFeeds(range.location);
    const Integer e = backOverLineFeeds(range.max());
    const Range before = self.rangeOfString_options_range(u"\n\n", ns::LiteralSearch | ns::BackwardsSearch, {0, s});
    const Integer start = before.isNotFound() ? 0 : before.max();
    const Range after = self.rangeOfString_options_range(u"\n\n", ns::LiteralSearch, {e, n - e});
    const Integer end = after.isNotFound() ? n : after.location;
    return {start, end - start};
}

// Probes carets outwards from the edge that is to move until a unit sticks out of the range, then
// unites the two. A range already at the text's edge in that direction, an unknown unit, or a
// direction other than -1 and 1 gives the range back unchanged.
Range expandRange_by_withDirection(const String& self, Range range, Integer unit, Integer direction) {
    const Integer n = self.length();
    if (!isInside(self, range) || (direction != -1 && direction != 1)) return range;
    Integer anchor;
    if (direction == -1 && range.location != 0) {
        anchor = range.location;
    } else if (direction == 1 && range.max() < n) {
        anchor = range.max();
    } else {
        return range;
    }
    if (unit == ExpandByCharacter) {
        return direction < 0 ? Range{range.location - 1, range.length + 1} : Range{range.location, range.length + 1};
    }
    if (unit != ExpandByWord && unit != ExpandBySentence && unit != ExpandByParagraph) return range;
    const auto& u = self.utf16();
    for (Integer q = anchor + direction; q >= 0 && q <= n; q += direction) {
        Range found;
        if (unit == ExpandByWord) {
            found = nearestWordRangeAt(self, {q, 0});
        } else if (unit == ExpandBySentence) {
            found = sentenceRangeAt(self, {q, 0});
        } else {
            found = self.paragraphRangeForRange({q, 0});
        }
        if (found.isNotFound()) continue;
        // An empty line is a paragraph of one line feed; skipping it carries the growth on to the
        // next one.
        if (found.length == 1 && blanksAndNewlines().characterIsMember(u[static_cast<size_t>(found.location)])) {
            continue;
        }
        // Units wholly inside the range are no growth. For "one two three", {4, 3} and direction
        // 1, the probe at 8 finds {8, 5} and the union is {4, 9}.
        if (found.location < range.location || found.max() > range.max()) return ns::UnionRange(range, found);
    }
    return direction < 0 ? Range{0, range.max()} : Range{range.location, n - range.location};
}

Range rangeEnclosedBy_and_startingAt_including(const String& self, const String& startMarker, const String& endMarker,
                                               Integer start, bool including) {
    const Integer n = self.length();
    if (start < 0 || start > n) return Range::none();
    const Range opening = self.rangeOfString_options_range(startMarker, ns::LiteralSearch, {start, n - start});
    if (opening.isNotFound()) return Range::none();
    // Searching from behind the opening lets both markers be the same text: "*a*" with "*" twice
    // gives {0, 3} including them, {1, 1} without.
    const Range closing = self.rangeOfString_options_range(endMarker, ns::LiteralSearch, {opening.max(), n - opening.max()});
    if (closing.isNotFound()) return Range::none();
    return including ? Range{opening.location, closing.max() - opening.location}
                     : Range{opening.max(), closing.location - opening.max()};
}

Range rangeEnclosedBy_and_or_startingAt_including(const String& self, const String& startMarker,
                                                  const String& endMarker1, const String& endMarker2, Integer start,
                                                  bool including) {
    const Range first = rangeEnclosedBy_and_startingAt_including(self, startMarker, endMarker1, start, including);
    const Range second = rangeEnclosedBy_and_startingAt_including(self, startMarker, endMarker2, start, including);
    // Both candidates begin at the same opening, so the lengths alone decide. When neither is
    // closed, second is returned and is none.
    if (!first.isNotFound() && (second.isNotFound() || first.length < second.length)) return first;
    return second;
}

Range rangeEnclosedBy_andEndOr_startingAt_including(const String& self, const String& startMarker,
                                                    const String& endMarker, Integer start, bool including) {
    const Range closed = rangeEnclosedBy_and_startingAt_including(self, startMarker, endMarker, start, including);
    if (!closed.isNotFound()) return closed;
    const Integer n = self.length();
    if (start < 0 || start > n) return Range::none();
    // Searched again because the none above does not tell which marker was missing. For "a[b" with
    // "[" and "]" the result is {1, 2} including the marker, {2, 1} without.
    const Range opening = self.rangeOfString_options_range(startMarker, ns::LiteralSearch, {start, n - start});
    if (opening.isNotFound()) return Range::none();
    const Integer from = including ? opening.location : opening.max();
    return {from, n - from};
}

Range rangeEnclosedByBracket_and_startingAt(const String& self, ns::unichar opening, ns::unichar closing,
                                            Integer index) {
    const Integer n = self.length();
    if (index < 0 || index >= n) return Range::none();
    const auto& u = self.utf16();
    // Stands for the character at index, which is not itself compared with opening. In "(a(b)c)d"
    // from 0 the depth goes 2, 1, 0 and the range is {0, 7}.
    Integer depth = 1;
    Integer position = index + 1;
    while (position < n) {
        const ns::unichar c = u[static_cast<size_t>(position)];
        if (c == opening) {
            ++depth;
        } else if (c == closing) {
            --depth;
        }
        ++position;
        if (depth == 0) break;
    }
    return {index, position - index};
}

Range wordNextToLeftForPosition(const String& self, Integer position) {
    const Range here = wordRangeAt(self, {position, 0});
    if (position < 2) return Range::none();
    // Even a word of one letter is touched by two carets, before and after it, so steps of 2 miss
    // none. In "one two" from position 5 the probe at 3 finds {0, 3}.
    for (Integer q = position - 2; q >= 0; q -= 2) {
        const Range probe = wordRangeAt(self, {q, 0});
        if (probe.length > 0 && probe != here) return probe;
    }
    return Range::none();
}

Range wordNextToRightForPosition_sameSentence(const String& self, Integer position, bool sameSentence) {
    const Range here = wordRangeAt(self, {position, 0});
    const Integer last = self.length() - 1;
    Range candidate = here;
    if (position < last) {
        for (Integer q = position + 2; q < last; q += 2) {
            const Range probe = wordRangeAt(self, {q, 0});
            // With sameSentence an empty probe becomes the candidate and ends in none below. Three
            // blanks leave two empty carets side by side, and a step of 2 lands on one of them.
            if (probe == here || (probe.length == 0 && !sameSentence)) continue;
            candidate = probe;
            break;
        }
    }
    if (candidate.isNotFound() || candidate.length == 0 || candidate == here) return Range::none();
    if (!sameSentence) return candidate;
    const Integer from = here.isNotFound() ? position : here.max();
    // For "Hi. You go" from 0 the candidate is {4, 3}; the gap {2, 2} holds the stop, so the
    // result is none.
    if (candidate.location > from &&
        !self.rangeOfCharacterFromSet_options_range(sentenceSeparators(), {}, {from, candidate.location - from})
             .isNotFound()) {
        return Range::none();
    }
    return candidate;
}

Integer countCharactersOfSet(const String& self, const CharacterSet& set) {
    const auto& u = self.utf16();
    return static_cast<Integer>(std::count_if(u.begin(), u.end(), [&](ns::unichar c) { return set.characterIsMember(c); }));
}

// Word boundaries come from the platform here, not from wordRangeAt, so the two may split a text
// differently.
Integer wordCountInRange(const String& self, Range range) {
    if (range.length <= 0 || !isInside(self, range)) return 0;
    Integer count = 0;
    self.enumerateSubstringsInRange_options_usingBlock(
        range, ns::StringEnumerationByWords | ns::StringEnumerationSubstringNotRequired,
        [&](const std::optional<String>&, Range, Range, bool*) { ++count; });
    return count;
}

}  // namespace NSString_NYXAdditions

namespace NSMutableString_NYXAdditions {

void replaceAllEnclosedBy_and_including_withString(ns::MutableString& self, const ns::String& startMarker,
                                                   const ns::String& endMarker, bool including,
                                                   const ns::String& replacement) {
    ns::Integer from = 0;
    while (true) {
        const ns::Range found = NSString_NYXAdditions::rangeEnclosedBy_and_startingAt_including(
            self, startMarker, endMarker, from, including);
        if (found.isNotFound()) return;
        self.replaceCharactersInRange_withString(found, replacement);
        // With "a<b>c<d>", "#" as replacement and the markers included, the first pass makes
        // "a#c<d>" and resumes at 2; the second finds {3, 3} and leaves "a#c#". Without including,
        // the search resumes at the end marker, which stays in the text.
        from = found.location + replacement.length();
    }
}

}  // namespace NSMutableString_NYXAdditions
