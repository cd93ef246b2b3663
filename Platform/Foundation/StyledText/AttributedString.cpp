// Queries, enumeration, substrings and equality of attributed strings.
#include "Platform/Foundation/StyledText/AttributedString.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <unicode/utf16.h>

#include <algorithm>

namespace ns {

// The characters go in as an edit of the empty string: a long text then
// gets room to grow (see MutableString), so that typing into it does not
// copy it whole at the first keystroke.
AttributedString::AttributedString(const String& string) : runs_(string.length(), nullptr) {
    string_.replaceCharactersInRange_withString({0, 0}, string);
}

// The one dictionary made here is shared by the whole text as a single run. Empty text gets no run
// at all, so the attributes given with it are not kept.
AttributedString::AttributedString(const String& string, const Dictionary& attributes)
    : runs_(string.length(), std::make_shared<const Dictionary>(attributes)) {
    string_.replaceCharactersInRange_withString({0, 0}, string);
}

// No copy here: a text without room gets it at the first edit that
// outgrows it, so a text only read (a conversion) is never copied, and one
// typed into is copied once, as it would have been here.
AttributedString::AttributedString(String&& string, const Dictionary& attributes)
    : runs_(string.length(), std::make_shared<const Dictionary>(attributes)) {
    // The length for runs_ was read in the initialiser list, so the characters may leave only
    // here, in the body; moved out earlier, they would give the runs a wrong length. The cast
    // picks the move assignment of String, which takes a plain string over.
    static_cast<String&>(string_) = std::move(string);
}

// Valid indexes run from 0 to length() - 1, so an empty text refuses every index. The lookups
// below call this first because runAtIndex demands an index inside the text.
void AttributedString::checkIndex(Integer index, const char* operation) const {
    if (index < 0 || index >= length()) {
        Exception::raise(NSRangeException, stringWithFormat("-[%@ %s]: index %ld out of bounds; string length %ld",
                                                            className(), operation, index, length()));
    }
}

void AttributedString::checkRangeInText(Range range, const char* operation) const {
    // The length is compared with what is left after location, since location + length could
    // overflow for huge values. The earlier test of location keeps that difference from going
    // negative. In a text of 5, {5, 0} passes as an empty range at the end, while {3, 3} fails
    // because 3 > 2.
    if (range.location < 0 || range.length < 0 || range.location > length() || range.length > length() - range.location) {
        Exception::raise(NSRangeException,
                         stringWithFormat("-[%@ %s]: Range {%ld, %ld} out of bounds; string length %ld", className(),
                                          operation, range.location, range.length, length()));
    }
}

Dictionary AttributedString::attributesAtIndex_effectiveRange(Integer index, Range* effectiveRange) const {
    checkIndex(index, "attributesAtIndex:effectiveRange:");
    auto run = runs_.runAtIndex(index);
    if (effectiveRange) *effectiveRange = run.range;
    return *run.attributes;
}

Dictionary AttributedString::attributesAtIndex_longestEffectiveRange_inRange(Integer index, Range* range,
                                                                             Range rangeLimit) const {
    checkIndex(index, "attributesAtIndex:longestEffectiveRange:inRange:");
    checkRangeInText(rangeLimit, "attributesAtIndex:longestEffectiveRange:inRange:");
    auto run = runs_.runAtIndex(index);
    // Neighbouring runs never carry equal attributes, so the run is already the longest range with
    // this dictionary and only needs clipping to the limit.
    if (range) *range = IntersectionRange(run.range, rangeLimit);
    return *run.attributes;
}

Id AttributedString::attribute_atIndex_effectiveRange(const String& name, Integer index, Range* effectiveRange) const {
    checkIndex(index, "attribute:atIndex:effectiveRange:");
    auto run = runs_.runAtIndex(index);
    // This is the whole run, even when the run beside it has the same value for this name and
    // differs only in another attribute. The longest-range variant below joins such runs.
    if (effectiveRange) *effectiveRange = run.range;
    return run.attributes->objectForKey(name);
}

Id AttributedString::attribute_atIndex_longestEffectiveRange_inRange(const String& name, Integer index, Range* range,
                                                                     Range rangeLimit) const {
    checkIndex(index, "attribute:atIndex:longestEffectiveRange:inRange:");
    checkRangeInText(rangeLimit, "attribute:atIndex:longestEffectiveRange:inRange:");
    auto run = runs_.runAtIndex(index);
    Id value = run.attributes->objectForKey(name);
    // Without a range to fill, the neighbours are never looked up. Otherwise the search goes
    // outwards from the run, one whole run at a time, until the value changes or the limit is
    // passed. With equal values in runs {0, 4}, {4, 3} and {7, 5}, index 5 and limit {2, 8}, start
    // goes from 4 to 0 and end from 7 to 12; the final clipping turns {0, 12} into {2, 8}.
    if (range) {
        Integer start = run.range.location;
        while (start > rangeLimit.location) {
            auto before = runs_.runAtIndex(start - 1);
            if (!(before.attributes->objectForKey(name) == value)) break;
            start = before.range.location;
        }
        Integer end = run.range.max();
        while (end < rangeLimit.max()) {
            auto after = runs_.runAtIndex(end);
            if (!(after.attributes->objectForKey(name) == value)) break;
            end = after.range.max();
        }
        *range = IntersectionRange(MakeRange(start, end - start), rangeLimit);
    }
    return value;
}

void AttributedString::enumerateAttributesInRange_options_usingBlock(Range range,
                                                                     AttributedStringEnumerationOptions options,
                                                                     const AttributesBlock& block) const {
    // The range is checked only once, before the first call of the block. A block may change
    // attributes as it goes, but must not shorten the text below the end of the range, or later
    // lookups would fall outside it.
    checkRangeInText(range, "enumerateAttributesInRange:options:usingBlock:");
    bool stop = false;
    // Each step looks the run up again by position, so a block that changes
    // attributes inside the range it was given does not disturb the walk.
    if (options & AttributedStringEnumerationReverse) {
        // Going backwards, position is the end of what is still to be visited, so the run is
        // looked up at the unit before it. For runs {0, 4} and {4, 6} and range {2, 5}, position
        // starts at 7, the block gets {4, 3}, then {2, 2}, and the walk ends at 2.
        for (Integer position = range.max(); position > range.location && !stop;) {
            auto run = runs_.runAtIndex(position - 1);
            Range part = IntersectionRange(run.range, range);
            block(*run.attributes, part, stop);
            position = part.location;
        }
    } else {
        for (Integer position = range.location; position < range.max() && !stop;) {
            auto run = runs_.runAtIndex(position);
            Range part = IntersectionRange(run.range, range);
            block(*run.attributes, part, stop);
            // The part holds at least the unit at position, so each step moves forward and the
            // loop ends. It continues from the part already reported, whatever the block did to
            // the runs.
            position = part.max();
        }
    }
}

void AttributedString::enumerateAttribute_inRange_options_usingBlock(const String& name, Range range,
                                                                     AttributedStringEnumerationOptions options,
                                                                     const AttributeBlock& block) const {
    checkRangeInText(range, "enumerateAttribute:inRange:options:usingBlock:");
    const bool reverse = options & AttributedStringEnumerationReverse;
    const bool merge = !(options & AttributedStringEnumerationLongestEffectiveRangeNotRequired);
    bool stop = false;
    Integer position = reverse ? range.max() : range.location;
    while (!stop && (reverse ? position > range.location : position < range.max())) {
        auto run = runs_.runAtIndex(reverse ? position - 1 : position);
        Id value = run.attributes->objectForKey(name);
        Range part = IntersectionRange(run.range, range);
        // Neighbours are joined before the block runs, so it sees one range per stretch of equal
        // values. For values A, A, B in runs {0, 3}, {3, 2}, {5, 4} and range {1, 7}, the part {1,
        // 2} grows to {1, 4} and stops at B; the next pass reports {5, 3}.
        while (merge) {
            // This is the edge of the part in the direction of travel; reaching the edge of the
            // range there ends the joining, so no run wholly outside the range is looked up.
            Integer next = reverse ? part.location : part.max();
            if (reverse ? next <= range.location : next >= range.max()) break;
            auto neighbour = runs_.runAtIndex(reverse ? next - 1 : next);
            if (!(neighbour.attributes->objectForKey(name) == value)) break;
            part = UnionRange(part, IntersectionRange(neighbour.range, range));
        }
        block(value, part, stop);
        position = reverse ? part.location : part.max();
    }
}

namespace {

// How far around a place the windowed readers look first; each retry looks
// four times as far.
constexpr Integer cFirstReach = 64;

// Regional indicators pair up counted from the start of their run, so a
// window starting inside such a run could pair them wrongly.
bool mayContinueRegionalIndicators(char16_t unit) { return unit == 0xD83C || (unit >= 0xDDE6 && unit <= 0xDDFF); }

}  // namespace

// The answer from a window is the answer from the whole text when it does
// not reach the window's edges (unless they are the text's): the rules that
// decide it look only at the units around the place.
Range AttributedString::rangeOfComposedCharacterSequenceAtIndex(Integer index) const {
    checkIndex(index, "rangeOfComposedCharacterSequenceAtIndex:");
    const Integer total = length();
    std::u16string scratch;
    // For index 1000 in a long text the first window is [936, 1065), and the next reaches 256
    // units to each side. The loop must end, because a window that has grown to the whole text
    // passes both edge tests.
    for (Integer reach = cFirstReach;; reach *= 4) {
        const Integer start = std::max<Integer>(0, index - reach);
        const Integer end = std::min(total, index + reach + 1);
        const auto units = charactersInRange(MakeRange(start, end - start), scratch);
        // Widening goes on until the window starts at a unit that cannot belong to a flag pair, or
        // at the start of the text. The window is never empty, since it holds the checked index,
        // so front() is valid.
        if (start > 0 && mayContinueRegionalIndicators(units.front())) continue;
        const Range found = String(units).rangeOfComposedCharacterSequenceAtIndex(index - start);
        const Range range = MakeRange(found.location + start, found.length);
        // A sequence that touches an inner edge may go on beyond it, so it is accepted only when
        // it ends short of that edge.
        if ((start == 0 || range.location > start) && (end == total || range.max() < end)) return range;
    }
}

Range AttributedString::paragraphRangeForRange(Range range) const {
    checkRangeInText(range, "paragraphRangeForRange:");
    const Integer total = length();
    std::u16string scratch;
    for (Integer reach = cFirstReach;; reach *= 4) {
        const Integer start = std::max<Integer>(0, range.location - reach);
        const Integer end = std::min(total, range.max() + reach);
        const auto units = charactersInRange(MakeRange(start, end - start), scratch);
        const Range found = String(units).paragraphRangeForRange(MakeRange(range.location - start, range.length));
        const Range paragraph = MakeRange(found.location + start, found.length);
        // A paragraph that ends exactly at the window's edge is read again with more text: its end
        // may only be the cut, or a line feed belonging to its carriage return may follow. For a
        // paragraph [4500, 5500) asked about at 5000, reaches of 64 and 256 are too short and 1024
        // finds it.
        if ((start == 0 || paragraph.location > start) && (end == total || paragraph.max() < end)) return paragraph;
    }
}

AttributedString AttributedString::attributedSubstringFromRange(Range range) const {
    checkRangeInText(range, "attributedSubstringFromRange:");
    std::u16string scratch;
    // subruns moves the runs to start at 0, as the copied characters do, so the two halves of the
    // new string agree.
    return AttributedString(String(charactersInRange(range, scratch)), runs_.subruns(range));
}

AttributedString AttributedString::attributedStringByTransformingAttributes(
    const std::function<Dictionary(const Dictionary&)>& transform) const& {
    return AttributedString(string(), runs_.transformed(transform));
}

AttributedString AttributedString::attributedStringByTransformingAttributes(
    const std::function<Dictionary(const Dictionary&)>& transform) && {
    // While a typing run is kept, string_ lacks the typed characters though runs_ already counts
    // them. Taking string_ before applying the run would give a result whose characters and runs
    // disagree in length.
    if (typing_) applyTypingRun();
    AttributeRuns runs = std::move(runs_).transformed(transform);
    String characters(std::move(string_));
    // A moved-from string has no promised content, so both members are set anew. They must be
    // emptied together, because length() reads one or the other depending on typing_.
    string_ = MutableString();
    runs_ = AttributeRuns();
    return AttributedString(std::move(characters), std::move(runs));
}

bool AttributedString::isEqualToAttributedString(const AttributedString& other) const {
    // The lengths are compared first because that is cheap and leaves any typing run in place;
    // string() applies the runs of both texts.
    return length() == other.length() && string() == other.string() && runs_.isEqual(other.runs_);
}

bool AttributedString::isEqual(const Object& other) const {
    // Subclasses pass the cast too, so a mutable and an immutable text with the same characters
    // and runs count as equal.
    auto* text = dynamic_cast<const AttributedString*>(&other);
    return text && isEqualToAttributedString(*text);
}

String AttributedString::description() const {
    MutableString out;
    runs_.forEachRun(MakeRange(0, length()), [&](const AttributeRuns::Run& run) {
        out.appendString(string().substringWithRange(run.range));
        out.appendString(run.attributes->description());
        return true;
    });
    return out;
}

}  // namespace ns
