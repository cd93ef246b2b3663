// The layout manager's geometric questions: line fragments, the extra line
// fragment, glyph locations, bounding and used rectangles, and hit testing.
#include "Platform/Text/LayoutManager.hpp"

#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/TextContainer.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <algorithm>
#include <optional>

namespace ui {

namespace {

// The smallest rectangle holding both; zero-wide rectangles count, so a
// caret box joins like any other.
ns::Rect unionRect(const std::optional<ns::Rect>& a, const ns::Rect& b) {
    // With nothing gathered yet the union is b itself; starting from a zero rectangle instead
    // would pull the container's origin into the result.
    if (!a) return b;
    const double minX = std::min(a->minX(), b.minX());
    const double minY = std::min(a->minY(), b.minY());
    return ns::MakeRect(minX, minY, std::max(a->maxX(), b.maxX()) - minX, std::max(a->maxY(), b.maxY()) - minY);
}

}  // namespace

// While exists is false both rectangles keep their defaults, and the rectangle getters hand those
// out without testing the flag.
struct LayoutManager::ExtraFragment {
    bool exists = false;
    ns::Rect rect;
    ns::Rect usedRect;
};

// Works the extra line out afresh on each call, since it depends on the typing attributes and on
// where the last line ends. It exists when there is a container and the text is empty or ends in a
// line break.
LayoutManager::ExtraFragment LayoutManager::extraFragment() {
    const auto length = textLength();
    // Layout has to reach the end of the text before lastLaid is read below, because the extra
    // line starts at the bottom of the last line.
    layoutUpTo(length);
    TextContainer* target = container();
    ExtraFragment extra;
    if (!target) return extra;
    if (length > 0) {
        const char16_t last = textStorage()->characterAtIndex(length - 1);
        if (!ParagraphLayout::endsWithLineBreak(std::u16string_view(&last, 1))) return extra;
    }
    // Font and style fall back separately: typing attributes that hold just a font still take the
    // paragraph style from the last character. For an empty text the index passed on is -1.
    auto font = typingAttributes_.objectForKey(ns::FontAttributeName).objectAs<Font>();
    auto style = typingAttributes_.objectForKey(ns::ParagraphStyleAttributeName).objectAs<ParagraphStyle>();
    const auto fontOfLine = font ? std::shared_ptr<const Font>(font) : fontAt(length - 1);
    const auto styleOfLine = style ? std::shared_ptr<const ParagraphStyle>(style) : paragraphStyleAt(length - 1);
    const double height = ParagraphLayout::lineHeightForFont(*fontOfLine, *styleOfLine, *FontMetrics::current());
    const double y = lines_.hasLaid() ? lines_.lastLaid().rect.maxY() : 0;
    extra.exists = true;
    extra.rect = ns::MakeRect(0, y, target->size().width, height);
    // The used part is the padding of both sides and nothing between, so a caret stands one
    // padding in from its left edge. An indent of 20 and a padding of 5 give a used rectangle from
    // 20 to 30 and a caret at 25.
    extra.usedRect = ns::MakeRect(styleOfLine->firstLineHeadIndent(), y, 2 * target->lineFragmentPadding(), height);
    return extra;
}

ns::Rect LayoutManager::extraLineFragmentRect() { return extraFragment().rect; }

ns::Rect LayoutManager::extraLineFragmentUsedRect() { return extraFragment().usedRect; }

std::shared_ptr<TextContainer> LayoutManager::extraLineFragmentTextContainer() {
    return extraFragment().exists ? textContainers_.front() : nullptr;
}

// Answers from a cache of one line, valid while both the layout generation and the line's first
// glyph match. The result refers to that cache, so asking for another line overwrites what an
// earlier reference shows. A container must exist, since its width and padding are read without a
// test.
const LayoutManager::PlacedLine& LayoutManager::placedLine(ns::Integer fragmentIndex) {
    const LineFragment fragment = lines_.at(fragmentIndex);
    if (placedLine_.generation == layoutGeneration_ && placedLine_.location == fragment.glyphRange.location) return placedLine_;
    ParagraphLayout engine(glyphs_, *FontMetrics::current(), container()->size().width, container()->lineFragmentPadding());
    // The line with a unit either side, for the neighbours of its first and last.
    auto storage = textStorage();
    // Declared outside the branch because units may view this buffer and placeLine still reads it.
    std::u16string scratch;
    std::u16string_view units;
    ns::Integer unitsStart = 0;
    if (storage) {
        // A line {10, 5} in a text of 40 units fetches units 9 to 15, seven in all. At either end
        // of the text the missing neighbour is left out, and unitsStart tells the engine which
        // text index the first unit has.
        unitsStart = std::max<ns::Integer>(0, fragment.glyphRange.location - 1);
        const ns::Integer unitsEnd = std::min(fragment.glyphRange.max() + 1, storage->length());
        units = storage->charactersInRange(ns::MakeRange(unitsStart, unitsEnd - unitsStart), scratch);
    }
    engine.placeLine(units, unitsStart, fragment);
    placedLine_.location = fragment.glyphRange.location;
    placedLine_.generation = layoutGeneration_;
    placedLine_.x = engine.lineX();
    placedLine_.advances = engine.lineAdvances();
    return placedLine_;
}

// The placed arrays count from the line's first glyph: glyph 12 of a line that starts at 10 is
// slot 2.
double LayoutManager::glyphX(ns::Integer glyphIndex) {
    const auto k = fragmentIndexForGlyph(glyphIndex);
    if (k < 0) return 0;
    const auto& line = placedLine(k);
    return line.x[static_cast<size_t>(glyphIndex - line.location)];
}

double LayoutManager::glyphAdvance(ns::Integer glyphIndex) {
    const auto k = fragmentIndexForGlyph(glyphIndex);
    if (k < 0) return 0;
    const auto& line = placedLine(k);
    return line.advances[static_cast<size_t>(glyphIndex - line.location)];
}

std::optional<LineFragment> LayoutManager::fragmentForGlyph(ns::Integer glyphIndex, ns::Range* effectiveGlyphRange) {
    // The bounds are tested before any line is looked up, so an index outside the text ends like a
    // glyph without a line: no fragment and the range {0, 0}. The fragment is a copy, which later
    // layout does not change.
    const auto k = glyphIndex >= 0 && glyphIndex < numberOfGlyphs() ? fragmentIndexForGlyph(glyphIndex) : -1;
    const auto fragment = k < 0 ? std::nullopt : std::optional<LineFragment>(lines_.at(k));
    if (effectiveGlyphRange) *effectiveGlyphRange = fragment ? fragment->glyphRange : ns::MakeRange(0, 0);
    return fragment;
}

ns::Rect LayoutManager::lineFragmentRectForGlyphAtIndex_effectiveRange(ns::Integer glyphIndex, ns::Range* effectiveGlyphRange) {
    const auto fragment = fragmentForGlyph(glyphIndex, effectiveGlyphRange);
    return fragment ? fragment->rect : ns::Rect{};
}

ns::Rect LayoutManager::lineFragmentUsedRectForGlyphAtIndex_effectiveRange(ns::Integer glyphIndex, ns::Range* effectiveGlyphRange) {
    const auto fragment = fragmentForGlyph(glyphIndex, effectiveGlyphRange);
    return fragment ? fragment->usedRect : ns::Rect{};
}

std::shared_ptr<TextContainer> LayoutManager::textContainerForGlyphAtIndex_effectiveRange(ns::Integer glyphIndex,
                                                                                       ns::Range* effectiveGlyphRange) {
    const ns::Integer n = numberOfGlyphs();
    const bool inside = glyphIndex >= 0 && glyphIndex < n && !textContainers_.empty();
    // The first container takes the whole text, so the effective range is every glyph and no line
    // has to be looked up.
    if (effectiveGlyphRange) *effectiveGlyphRange = inside ? ns::MakeRange(0, n) : ns::MakeRange(0, 0);
    return inside ? textContainers_.front() : nullptr;
}

void LayoutManager::enumerateLineFragmentsForGlyphRange_usingBlock(ns::Range glyphRange, const LineFragmentBlock& block) {
    // Glyph and character indexes are equal, so the conversion for character ranges serves for a
    // glyph range too.
    const auto range = glyphRangeForCharacterRange_actualCharacterRange(glyphRange, nullptr);
    if (range.length == 0 || !block) return;
    layoutUpTo(range.max() - 1);
    // laidCount is read again on each round, as the block may have caused more layout. The first
    // line may start before the range: lines that merely overlap it are reported whole, not cut to
    // it.
    for (auto k = fragmentIndexForGlyph(range.location); k >= 0 && k < lines_.laidCount(); ++k) {
        // A copy: the block may ask further questions that lay out more.
        const LineFragment fragment = lines_.at(k);
        if (fragment.glyphRange.location >= range.max()) break;
        bool stop = false;
        block(fragment.rect, fragment.usedRect, *textContainers_.front(), fragment.glyphRange, stop);
        if (stop) break;
    }
}

ns::Point LayoutManager::locationForGlyphAtIndex(ns::Integer glyphIndex) {
    const auto fragment = fragmentForGlyph(glyphIndex, nullptr);
    // fragmentForGlyph has checked the index and found the line by now, so glyphX does not fall
    // back to 0 here.
    return fragment ? ns::Point{glyphX(glyphIndex), fragment->baselineOffset} : ns::Point{};
}

ns::Rect LayoutManager::boundingRectForGlyphRange_inTextContainer(ns::Range glyphRange, const TextContainer& /*container*/) {
    const auto range = glyphRangeForCharacterRange_actualCharacterRange(glyphRange, nullptr);
    const ns::Integer n = glyphs_.count();
    if (!container()) return {};
    // An empty range asks for a caret: before the glyph at its location, on the extra line, or
    // after the last glyph, tried in that order.
    if (range.length == 0) {
        const ns::Integer g = range.location;
        if (g < n) {
            const auto used = lines_.at(fragmentIndexForGlyph(g)).usedRect;
            return ns::MakeRect(glyphX(g), used.minY(), 0, used.height());
        }
        const auto extra = extraFragment();
        if (extra.exists) {
            return ns::MakeRect(extra.usedRect.minX() + container()->lineFragmentPadding(), extra.rect.minY(), 0, extra.usedRect.height());
        }
        // The end of a text without a final line break: after its last glyph.
        const auto used = lines_.at(fragmentIndexForGlyph(n - 1)).usedRect;
        // n is at least 1 here, because with a container an empty text has an extra line and has
        // returned above.
        return ns::MakeRect(glyphX(n - 1) + glyphAdvance(n - 1), used.minY(), 0, used.height());
    }
    std::optional<ns::Rect> result;
    layoutUpTo(range.max() - 1);
    // The start of a line is compared through locationAt, which spares unpacking the line that
    // ends the loop.
    for (auto k = fragmentIndexForGlyph(range.location); k >= 0 && k < lines_.laidCount() && lines_.locationAt(k) < range.max(); ++k) {
        const LineFragment fragment = lines_.at(k);
        const auto& line = placedLine(k);
        // The range is cut to the line and turned into slots, both ends inclusive. For a range
        // {12, 10} and a line {10, 8}, first is 2 and last is min(22, 18) - 1 - 10 = 7.
        const auto first = static_cast<size_t>(std::max(range.location, fragment.glyphRange.location) - line.location);
        const auto last = static_cast<size_t>(std::min(range.max(), fragment.glyphRange.max()) - 1 - line.location);
        const double minX = line.x[first];
        const double maxX = line.x[last] + line.advances[last];
        result = unionRect(result, ns::MakeRect(minX, fragment.usedRect.minY(), maxX - minX, fragment.usedRect.height()));
    }
    return result.value_or(ns::Rect{});
}

ns::Rect LayoutManager::usedRectForTextContainer(const TextContainer& /*container*/) {
    layoutUpTo(textLength());
    std::optional<ns::Rect> result;
    // The edges the list keeps also count lines kept from before an edit and not yet taken back,
    // so they describe the layout only once no such line is left. Otherwise the laid lines are
    // joined one by one.
    if (lines_.hasLaid() && lines_.allLaid()) {
        // Lines stack downwards: the first is topmost, the last lowest; the
        // list keeps the extreme edges, so no line is walked.
        const double top = lines_.at(0).usedRect.minY();
        const double bottom = lines_.lastLaid().usedRect.maxY();
        result = ns::MakeRect(lines_.usedMinX(), top, lines_.usedMaxX() - lines_.usedMinX(), bottom - top);
    } else {
        for (ns::Integer k = 0; k < lines_.laidCount(); ++k) result = unionRect(result, lines_.at(k).usedRect);
    }
    const auto extra = extraFragment();
    // The extra line is not in the list, yet it can reach below and beside the lines that are.
    if (extra.exists) result = unionRect(result, extra.usedRect);
    return result.value_or(ns::Rect{});
}

ns::Range LayoutManager::glyphRangeForTextContainer(const TextContainer& container) {
    ensureLayoutForTextContainer(container);
    return textContainers_.empty() ? ns::MakeRange(0, 0) : ns::MakeRange(0, numberOfGlyphs());
}

ns::Integer LayoutManager::glyphIndexForPoint_inTextContainer(ns::Point point, const TextContainer& container) {
    return glyphIndexForPoint_inTextContainer_fractionOfDistanceThroughGlyph(point, container, nullptr);
}

ns::Integer LayoutManager::glyphIndexForPoint_inTextContainer_fractionOfDistanceThroughGlyph(ns::Point point,
                                                                                           const TextContainer& /*container*/,
                                                                                           double* fraction) {
    if (fraction) *fraction = 0;
    // With no glyphs or no container there may be no line to search, so index 0 is the answer.
    if (numberOfGlyphs() == 0 || !container()) return 0;
    layoutUpToY(point.y);
    // The line under the point; above the text the first, below it the last.
    const ns::Integer laid = lines_.laidCount();
    ns::Integer k = lines_.partitionPoint(laid, [&](ns::Integer m) { return lines_.maxYAt(m) <= point.y; });
    if (k == laid) --k;
    const LineFragment fragment = lines_.at(k);
    const LineFragment* line = &fragment;
    // The glyph whose box holds x, else the nearest: the first before the
    // line's start, the last visible one past its end. Zero-wide glyphs are
    // never hit, except on a line that has no other.
    std::optional<ns::Integer> hit;
    std::optional<ns::Integer> lastWide;
    const auto& placed = placedLine(k);
    for (ns::Integer i = line->glyphRange.location; i < line->glyphRange.max() && !hit; ++i) {
        const auto slot = static_cast<size_t>(i - placed.location);
        if (placed.advances[slot] <= 0) continue;
        // Testing the right edge alone is enough, since the wide glyphs before this one have been
        // passed. With glyphs 10 wide at 5 and 15, x = 2 hits the first, x = 15 the second, and x
        // = 40 hits none and falls to lastWide.
        if (point.x < placed.x[slot] + placed.advances[slot]) hit = i;
        lastWide = i;
    }
    const ns::Integer g = hit.value_or(lastWide.value_or(line->glyphRange.location));
    // A line without glyphs has no slot to read a fraction from.
    if (line->glyphRange.length == 0) return g;
    const auto slot = static_cast<size_t>(g - placed.location);
    // Points beside the line are clamped: 0 before its first wide glyph, 1 past its last.
    if (fraction && placed.advances[slot] > 0) *fraction = std::clamp((point.x - placed.x[slot]) / placed.advances[slot], 0.0, 1.0);
    return g;
}

ns::Integer LayoutManager::characterIndexForPoint_inTextContainer_fractionOfDistanceBetweenInsertionPoints(
    ns::Point point, const TextContainer& container, double* fraction) {
    if (fraction) *fraction = 0;
    // The fraction within one glyph is not wanted here, as it is measured below over the whole
    // composed sequence.
    const ns::Integer g = glyphIndexForPoint_inTextContainer_fractionOfDistanceThroughGlyph(point, container, nullptr);
    const ns::Integer n = glyphs_.count();
    if (n == 0) return 0;
    // The last laid line is the last of the text only when layout has reached the end; without
    // that test a point below a partial layout could be taken for the extra line.
    if (laidUpTo_ >= n && lines_.hasLaid() && point.y >= lines_.lastLaid().rect.maxY() && extraFragment().exists) return n;
    // Insertion points lie between composed character sequences.
    auto storage = textStorage_.lock();
    const auto sequence = storage->string().rangeOfComposedCharacterSequenceAtIndex(g);
    double minX = glyphX(sequence.location);
    double maxX = minX;
    // The box runs to the farthest right edge of the sequence, so zero-wide trailing units do not
    // shrink it. A base at 10 with advance 8 and a mark of no advance give 10 to 18, and x = 14
    // gives 0.5. A sequence without width leaves the fraction 0.
    for (ns::Integer i = sequence.location; i < sequence.max(); ++i) maxX = std::max(maxX, glyphX(i) + glyphAdvance(i));
    if (fraction && maxX > minX) *fraction = std::clamp((point.x - minX) / (maxX - minX), 0.0, 1.0);
    return sequence.location;
}

}  // namespace ui
