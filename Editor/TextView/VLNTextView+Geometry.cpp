// Text geometry, line numbers and scrolling of the editor. Positions outside
// the text are clamped to it first, so no question reads past the text.
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/TextContainer.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Toolkit/Additions/NSThread+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>

namespace {

// A layout that keeps answering the same fragment is given up after this many repeats.
constexpr int kMaximumRepeatedFragments = 3;
// How far the point-of-interest scroll looks into the lines above and below.
constexpr double kContextProbe = 5.0;
// Room the point-of-interest scroll leaves within the view's height.
constexpr double kContextMargin = 10.0;

// Answers questions about lines, rectangles and visibility from the layout manager and builds the
// editor's scrolling on the answers. A line here is a laid-out row, so a wrapped paragraph counts
// as several. The line range lookup is the base for line numbers and rectangles, which in turn
// serve the point-of-interest scroll. Scrolls to a range finish the layout first; one with a
// completion then polls the content offset until it rests and runs the single callback kept in
// pScrollCompletion.
bool isLineBreak(char16_t character) { return ns::CharacterSet::newlineCharacterSet().characterIsMember(character); }

}  // namespace

// The end of the text belongs to the last line unless a line break precedes it. In "ab", position
// 2 gives {0, 2}; in "ab" plus a break, position 3 gives the empty line {3, 0}.
ns::Range VLNTextView::rangeOfLineAtCharacterPosition(ns::Integer position) {
    const ns::String& text = textStorage()->string();
    const ns::Integer length = text.length();
    position = std::clamp<ns::Integer>(position, 0, length);
    if (position == length) {
        if (length == 0) return {0, 0};
        if (isLineBreak(text.characterAtIndex(length - 1))) return {position, 0};
        // No character stands at the end position, so the last one is asked about instead.
        position -= 1;
    }
    ns::Range line{0, 0};
    layoutManager()->lineFragmentRectForGlyphAtIndex_effectiveRange(position, &line);
    return line;
}

// Counts from 1 by walking the line fragments from the start of the text, so the cost grows with
// the number of lines before the position. For "ab", a break and "cd", position 4 walks {0, 3} and
// {3, 2} and gives 2.
ns::Integer VLNTextView::lineNumberAtCharacterPosition(ns::Integer position) {
    const ns::String& text = textStorage()->string();
    const ns::Integer length = text.length();
    position = std::clamp<ns::Integer>(position, 0, length);
    if (position == 0) return 1;
    auto layout = layoutManager();
    // With non-contiguous layout the rows before the position may not be laid out yet, and the
    // walk needs them all.
    if (layout->allowsNonContiguousLayout()) layout->ensureLayoutForCharacterRange({0, position});
    // The end of the text has no glyph of its own, so the glyph count serves as the target there.
    const ns::Integer target = position < length ? layout->glyphIndexForCharacterAtIndex(position) : layout->numberOfGlyphs();

    ns::Integer count = 0;
    ns::Integer glyph = 0;
    ns::Range previous = ns::Range::none();
    int repeats = 0;
    while (glyph < target) {
        ns::Range fragment{0, 0};
        layout->lineFragmentRectForGlyphAtIndex_effectiveRange(glyph, &fragment);
        // The walk moves on only if each fragment ends beyond the last one. The same fragment
        // twice means no progress, and without the limit the loop would not end. Repeats are added
        // up over the whole walk.
        if (fragment.location == previous.location && fragment.length == previous.length) {
            ns::Log(u"Critical situation, this could run forever!");
            if (++repeats >= kMaximumRepeatedFragments) break;
        }
        previous = fragment;
        glyph = fragment.location + fragment.length;
        ++count;
    }
    // The walk stops at the target, so a line that begins exactly there hasn't been counted. It is
    // added here when a break precedes the position, and below when a wrapped row starts at it.
    if (isLineBreak(text.characterAtIndex(position - 1))) return count + 1;
    return rangeOfLineAtCharacterPosition(position).location == position ? count + 1 : count;
}

// Empty text counts as one line, and a final line break adds an empty last line: "ab" plus a break
// gives 2.
ns::Integer VLNTextView::countLines() { return lineNumberAtCharacterPosition(textStorage()->length()); }

// Returns the rectangle in the view's content coordinates, with the range first cut to the text:
// {8, 10} in a text of 10 characters becomes {8, 2}.
ui::Rect VLNTextView::rectOfRange(ns::Range range) {
    const ns::String& text = textStorage()->string();
    const ns::Integer length = text.length();
    range.location = std::clamp<ns::Integer>(range.location, 0, length);
    range.length = std::clamp<ns::Integer>(range.length, 0, length - range.location);
    const ns::Range asked = range;
    bool widened = false;
    // An empty range at the start of a line borrows a neighbouring character to get a rectangle:
    // the one after it or, at the end of the text, the one before. Empty text has neither and
    // stays unwidened.
    if (range.length == 0 && rangeOfLineAtCharacterPosition(range.location).location == range.location) {
        if (range.location < length) {
            range = {range.location, 1};
            widened = true;
        } else if (range.location != 0) {
            range = {range.location - 1, 1};
            widened = true;
        }
    }
    ui::Rect rect = layoutManager()->boundingRectForGlyphRange_inTextContainer(range, *textContainer());
    // A line break's rectangle can reach to the container's edge, so a borrowed break is cut to a
    // width of 1. Testing widened first also guarantees that there is a character to read.
    if (rect.size.width == 0 || (widened && isLineBreak(text.characterAtIndex(range.location)))) rect.size.width = 1;
    // The layout manager answers in container coordinates; adding the inset turns them into the
    // view's.
    const auto inset = textContainerInset();
    rect.origin.x += inset.left;
    rect.origin.y += inset.top;
    if (rect.size.height == 0) ns::Log(u"##### rectOfRange: %@ = %@", ns::StringFromRange(asked), ns::StringFromRect(rect));
    return rect;
}

// Splits a longer range at line boundaries and gives one rectangle string per line. With lines {0,
// 5} and {5, 5}, the range {2, 6} becomes {2, 3} and {5, 3}. A range of length 0 or 1 gives
// exactly one entry.
std::vector<ns::String> VLNTextView::rectsOfRange(ns::Range range) {
    if (range.length <= 1) return {ns::StringFromRect(rectOfRange(range))};
    std::vector<ns::String> rects;
    const ns::Integer end = std::min(range.location + range.length, textStorage()->length());
    ns::Integer at = range.location;
    while (at < end) {
        const ns::Range line = rangeOfLineAtCharacterPosition(at);
        const ns::Integer from = std::max(line.location, range.location);
        const ns::Integer to = std::min(line.location + line.length, end);
        // Without progress the loop would never end, for example when the line found is empty.
        if (to <= from) break;
        rects.push_back(ns::StringFromRect(rectOfRange({from, to - from})));
        at = to;
    }
    return rects;
}

// A null range gives {0, 0}, which callers can't tell from a caret at the start of the text.
ns::Range VLNTextView::rangeFromUITextRange(const ui::TextRangePtr& range) const {
    return range ? range->range() : ns::Range{0, 0};
}

ui::TextRangePtr VLNTextView::textRangeFromNSRange(ns::Range range) const {
    auto start = positionFromPosition_offset(beginningOfDocument(), range.location);
    auto end = start ? positionFromPosition_offset(start, range.length) : nullptr;
    return textRangeFromPosition_toPosition(start, end);
}

namespace {

struct VisibleBand {
    double top;
    double bottom;
};

// The band is measured in content coordinates, like the caret rectangles compared with it: offset
// 100, top inset 20 and height 400 give 120 to 520.
VisibleBand visibleBand(const VLNTextView& view) {
    const double top = view.contentOffset().y + view.contentInset().top;
    return {top, top + view.bounds().size.height};
}

}  // namespace

// The caret must lie wholly inside the band; one cut off at either edge counts as hidden.
bool VLNTextView::isCursorVisible() {
    const auto band = visibleBand(*this);
    const ui::Rect caret = caretRectForPosition(std::make_shared<ui::TextPosition>(selectedRange().location));
    return caret.minY() >= band.top && caret.maxY() <= band.bottom;
}

// The top of the start caret and the bottom of the end caret must both be in the band, so a
// selection taller than the band counts as not visible.
bool VLNTextView::isSelectionVisible() {
    const auto band = visibleBand(*this);
    const ns::Range selection = selectedRange();
    const ui::Rect start = caretRectForPosition(std::make_shared<ui::TextPosition>(selection.location));
    const ui::Rect end = caretRectForPosition(std::make_shared<ui::TextPosition>(selection.location + selection.length));
    return start.minY() >= band.top && start.minY() <= band.bottom && end.maxY() >= band.top && end.maxY() <= band.bottom;
}

void VLNTextView::forceCursorToBeVisible() {
    if (!isSelectionVisible()) scrollRangeToVisible(selectedRange());
}

// Lays out the whole text, since positions in a non-contiguous layout can rest on estimates until
// then. For long texts this is the costly part of a scroll.
void VLNTextView::ensureLayout() {
    if (!layoutManager()->allowsNonContiguousLayout()) return;
    layoutManager()->ensureLayoutForCharacterRange({0, textStorage()->length()});
    layoutIfNeeded();
}

void VLNTextView::scrollRangeToVisible(ns::Range range) {
    ensureLayout();
    ui::TextView::scrollRangeToVisible(range);
}

// There is one completion slot: a new callback replaces a waiting one, which then never runs,
// while an empty callback leaves the waiting one to run after this scroll.
void VLNTextView::scrollRangeToVisible_withCompletion(ns::Range range, std::function<void()> completion) {
    ensureLayout();
    if (completion) pScrollCompletion = std::move(completion);
    // Taken before the scroll, so any movement it causes shows up at the first poll. If nothing
    // moves, the completion runs at that poll.
    pScrollCompletionLastPosition = contentOffset().y;
    ui::TextView::scrollRangeToVisible(range);
    auto me = self();
    auto& loop = ns::RunLoop::main();
    // Drops a poll left from an earlier scroll so that only one chain runs.
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(me, u"pollScrollCompletion", ns::Id());
    loop.performAfterDelay(me, u"pollScrollCompletion", ns::Id(), cScrollCompletionPoll, [me] { me->pollScrollCompletion(); });
}

void VLNTextView::pollScrollCompletion() {
    const double y = contentOffset().y;
    // The scroll counts as finished once two polls in a row read the same offset: 120, 300, 300
    // ends at the third.
    if (y != pScrollCompletionLastPosition) {
        pScrollCompletionLastPosition = y;
        auto me = self();
        ns::RunLoop::main().performAfterDelay(me, u"pollScrollCompletion", ns::Id(), cScrollCompletionPoll,
                                              [me] { me->pollScrollCompletion(); });
        return;
    }
    if (pScrollCompletion) {
        // Emptied before the call, because the callback may start another scroll and put its own
        // completion in the slot.
        auto completion = std::move(pScrollCompletion);
        pScrollCompletion = nullptr;
        completion();
    }
}

// Tries to show the range with a line of context on both sides and then brings the point of
// interest into view. If that stretch is too tall for the view, it goes straight to the point.
void VLNTextView::scrollPOIToVisible_withRange(ns::Integer pointOfInterest, ns::Range range) {
    const ns::Integer length = textStorage()->length();
    range.location = std::clamp<ns::Integer>(range.location, 0, length);
    range.length = std::clamp<ns::Integer>(range.length, 0, length - range.location);
    auto layout = layoutManager();
    const auto& container = *textContainer();
    const auto inset = textContainerInset();

    // A character on the line above the range's first line.
    const ui::Rect first = layout->boundingRectForGlyphRange_inTextContainer({range.location, std::min<ns::Integer>(1, length - range.location)}, container);
    // Probes 5 points below the top of a line above of equal height: a first line at y 100 with
    // height 20 is probed at 85, inside 80 to 100.
    ns::Integer above = layout->characterIndexForPoint_inTextContainer_fractionOfDistanceBetweenInsertionPoints(
        {first.minX(), first.minY() - first.height() + kContextProbe}, container, nullptr);
    // A character on the line below the range's end, and the empty lines after it.
    const ns::Integer end = range.location + range.length;
    const ns::Integer endLine = lineNumberAtCharacterPosition(end);
    const ui::Rect endRect = rectOfRange({end, 0});
    // rectOfRange has added the inset, but this query expects container coordinates, so it is
    // taken off again.
    ns::Integer below = layout->characterIndexForPoint_inTextContainer_fractionOfDistanceBetweenInsertionPoints(
        {endRect.minX() - inset.left, endRect.minY() - inset.top + endRect.height() + kContextProbe}, container, nullptr);
    const ns::String& text = textStorage()->string();
    // Stops at the end of the text, at the first character that isn't a break, or once past the
    // line after the range's last one.
    while (below < length && lineNumberAtCharacterPosition(below) <= endLine + 1 && isLineBreak(text.characterAtIndex(below)))
        ++below;
    // The probes can come back in reverse order; the plain range then avoids a negative length.
    const ns::Range scroll = below < above ? range : ns::Range{above, below - above};

    if (rectOfRange(scroll).height() > frame().size.height - kContextMargin) {
        scrollRangeToVisible({pointOfInterest, 0});
        return;
    }
    // The closure is stored in the view itself, so a strong pointer would make the view own itself
    // until the callback ran.
    std::weak_ptr<VLNTextView> weak = self();
    scrollRangeToVisible_withCompletion(scroll, [weak, pointOfInterest] {
        if (auto view = weak.lock()) view->scrollRangeToVisible({pointOfInterest, 0});
    });
}

// While pBlockScrolling is set, offsets are dropped, not kept for later. Only an infinite y is
// refused; x isn't tested.
void VLNTextView::setContentOffset(const ui::Point& offset) {
    if (pBlockScrolling) return;
    if (std::isinf(offset.y)) {
        ns::Log(u"setContentOffset: y is infinite! | %@", NSThread_NYXAdditions::getCaller());
        return;
    }
    ui::TextView::setContentOffset(offset);
}

void VLNTextView::setContentOffset_animated(const ui::Point& offset, bool animated) {
    ensureLayout();
    ui::TextView::setContentOffset_animated(offset, animated);
}

// Moves one point away and back, so the view ends where it was. Both steps pass through
// setContentOffset and do nothing while scrolling is blocked.
void VLNTextView::stopScrolling() {
    const ui::Point offset = contentOffset();
    setContentOffset({offset.x - 1, offset.y - 1});
    setContentOffset(offset);
}

void VLNTextView::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    VLNEditorServices::accessory().scrollViewDidEndScrollingAnimation(scrollView);
}
