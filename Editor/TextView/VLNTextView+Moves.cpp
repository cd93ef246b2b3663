// Caret moves of the accessory bar's cursor panel: by character (whole
// grapheme clusters, honouring right-to-left paragraphs), word, sentence and
// laid-out line. All but the line moves go through the smart setter.
#include "Editor/TextView/VLNTextView.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Text/FontMetrics.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/TextContainer.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <algorithm>

namespace {

const ns::String kVerticalResetSelector = u"cursorVerticalFlagReset";
// How far below or above the caret's line the line moves look for the next line.
constexpr double kLineProbe = 5.0;

bool isRightToLeft(ui::TextView& view, ns::Integer position, ui::TextStorageDirection direction) {
    return view.baseWritingDirectionForPosition_inDirection(std::make_shared<ui::TextPosition>(position), direction) ==
           ui::WritingDirectionRightToLeft;
}

}  // namespace

// ---- by character

void VLNTextView::cursorLeftIgnoreWritingDirection() {
    const ns::Range selection = selectedRange();
    if (selection.length > 0) {
        setSelectedRangeSmart_focusOn({selection.location, 0}, -1);
        return;
    }
    if (selection.location == 0) return;
    const ns::String& text = textStorage()->string();
    auto layout = layoutManager();
    ns::Integer caret = text.rangeOfComposedCharacterSequenceAtIndex(selection.location - 1).location;
    // Combining marks the cluster rules leave apart still go with their letter.
    while (caret > 0 && (layout->propertyForGlyphAtIndex(caret) & ui::GlyphPropertyNonBaseCharacter))
        caret = text.rangeOfComposedCharacterSequenceAtIndex(caret - 1).location;
    setSelectedRangeSmart_focusOn({caret, 0}, -1);
}

void VLNTextView::cursorRightIgnoreWritingDirection() {
    const ns::Range selection = selectedRange();
    if (selection.length > 0) {
        setSelectedRangeSmart_focusOn({selection.location + selection.length, 0}, 1);
        return;
    }
    const ns::String& text = textStorage()->string();
    const ns::Integer length = text.length();
    if (selection.location >= length) return;
    auto layout = layoutManager();
    ns::Integer caret = text.rangeOfComposedCharacterSequenceAtIndex(selection.location).max();
    while (caret < length && (layout->propertyForGlyphAtIndex(caret) & ui::GlyphPropertyNonBaseCharacter))
        caret = text.rangeOfComposedCharacterSequenceAtIndex(caret).max();
    setSelectedRangeSmart_focusOn({caret, 0}, 1);
}

namespace {

// Left in reading order: towards the end in a right-to-left paragraph (asked
// before the selection), else towards the start; right the other way round.
void moveInReadingOrder(VLNTextView& view, bool left, void (VLNTextView::*towardsStart)(),
                        void (VLNTextView::*towardsEnd)()) {
    const ns::Range selection = view.selectedRange();
    const bool rightToLeft = left ? isRightToLeft(view, selection.location, ui::TextStorageDirection::Backward)
                                  : isRightToLeft(view, selection.max(), ui::TextStorageDirection::Forward);
    (view.*(left != rightToLeft ? towardsStart : towardsEnd))();
}

}  // namespace

void VLNTextView::cursorLeft() {
    moveInReadingOrder(*this, true, &VLNTextView::cursorLeftIgnoreWritingDirection,
                       &VLNTextView::cursorRightIgnoreWritingDirection);
}

void VLNTextView::cursorRight() {
    moveInReadingOrder(*this, false, &VLNTextView::cursorLeftIgnoreWritingDirection,
                       &VLNTextView::cursorRightIgnoreWritingDirection);
}

// ---- by word

void VLNTextView::cursorWordLeft() {
    const ns::String& text = textStorage()->string();
    const ns::Integer p = selectedRange().location;
    auto startAt = [&text](ns::Integer probe) {
        const ns::Range word = NSString_NYXAdditions::wordRangeAt(text, {probe, 0});
        return word.location == ns::NotFound ? probe : word.location;
    };
    ns::Integer w = startAt(p);
    if (p >= 2 && w >= p) {
        // At a word's start or between separators: probe leftwards two
        // characters at a time until a probe lands inside a word.
        ns::Integer probe = p;
        do {
            probe -= 2;
            w = startAt(probe);
        } while (w >= probe && probe >= 2);
    }
    setSelectedRangeSmart_focusOn({w, 0}, -1);
}

void VLNTextView::cursorWordRight() {
    const ns::String& text = textStorage()->string();
    const ns::Integer length = text.length();
    ns::Integer i = selectedRange().max();
    auto endAt = [&text, length](ns::Integer probe) {
        const ns::Integer at = std::min(probe, length);
        const ns::Range word = NSString_NYXAdditions::wordRangeAt(text, {at, 0});
        return word.location == ns::NotFound ? at : word.max();
    };
    ns::Integer end = endAt(i);
    while (i < length && i >= end) {
        i += 2;
        end = endAt(i);
    }
    setSelectedRangeSmart_focusOn({std::min(end, length), 0}, 1);
}

// ---- by sentence

void VLNTextView::cursorSentenceLeftIgnoreWritingDirection() {
    const ns::Range selection = selectedRange();
    if (selection.location == ns::NotFound) return;
    const ns::String& text = textStorage()->string();
    const ns::Range sentence = NSString_NYXAdditions::sentenceRangeAt(text, selection);
    if (sentence.location == ns::NotFound) return;
    const ns::Integer a = selection.location;
    ns::Integer c = sentence.location;
    if (c != 0 && c >= a - 1) {
        // At the sentence's start (or one after it): back over the blanks
        // before it to the start of the sentence before.
        ns::Integer dropped = 0;
        do {
            const ns::Range before = NSString_NYXAdditions::sentenceRangeAt(text, {c - 1, 0});
            const ns::Integer next = before.location != ns::NotFound && before.location < c ? before.location : c - 1;
            dropped = c - next;
            c = next;
        } while (c != 0 && dropped <= 1);
    }
    setSelectedRangeSmart_focusOn({c, 0}, -1);
}

void VLNTextView::cursorSentenceRightIgnoreWritingDirection() {
    const ns::Range selection = selectedRange();
    if (selection.location == ns::NotFound) return;
    const ns::String& text = textStorage()->string();
    const ns::Integer length = text.length();
    const ns::Range sentence = NSString_NYXAdditions::sentenceRangeAt(text, selection);
    if (sentence.location == ns::NotFound) return;
    const ns::Integer e = selection.max();
    ns::Integer i = sentence.length == 0 ? e + 1 : sentence.max();
    if (i <= e + 1) {
        // At the sentence's end (or one before it): on to the next sentence's end.
        while (i < length) {
            const ns::Integer j = i + 1;
            const ns::Range next = NSString_NYXAdditions::sentenceRangeAt(text, {j, 0});
            const ns::Integer f = next.location == ns::NotFound ? i : next.max();
            i = f > i ? f : i + 1;
            if (i > j) break;
        }
    }
    setSelectedRangeSmart_focusOn({std::min(i, length), 0}, 1);
}

void VLNTextView::cursorSentenceLeft() {
    moveInReadingOrder(*this, true, &VLNTextView::cursorSentenceLeftIgnoreWritingDirection,
                       &VLNTextView::cursorSentenceRightIgnoreWritingDirection);
}

void VLNTextView::cursorSentenceRight() {
    moveInReadingOrder(*this, false, &VLNTextView::cursorSentenceLeftIgnoreWritingDirection,
                       &VLNTextView::cursorSentenceRightIgnoreWritingDirection);
}

// ---- by line

namespace {

// Starts or continues a series of vertical moves: the x target of the
// series (taken from `x` at its start) and a fresh 2 s end.
double continueVerticalSeries(VLNTextView& view, const std::shared_ptr<VLNTextView>& me, double x) {
    if (view.pVerticalXTarget != -1) {
        x = view.pVerticalXTarget;
    } else {
        view.pVerticalXTarget = x;
    }
    view.pVerticalFlag = true;
    auto& loop = ns::RunLoop::main();
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(me, kVerticalResetSelector, ns::Id());
    std::weak_ptr<VLNTextView> weak = me;
    loop.performAfterDelay(me, kVerticalResetSelector, ns::Id(), VLNTextView::cVerticalMoveSeriesTimeout, [weak] {
        if (auto strong = weak.lock()) strong->cursorVerticalFlagReset();
    });
    return x;
}

}  // namespace

void VLNTextView::cursorVerticalFlagReset() {
    pVerticalFlag = false;
    pVerticalXTarget = -1;
}

void VLNTextView::cursorUp() {
    const ns::Integer length = textStorage()->length();
    const ns::Integer at = std::clamp<ns::Integer>(selectedRange().location, 0, length);
    auto layout = layoutManager();
    const auto& container = *textContainer();
    const ui::Rect b = layout->boundingRectForGlyphRange_inTextContainer({at, at < length ? 1 : 0}, container);
    const double x = continueVerticalSeries(*this, self(), b.minX());
    const ns::Integer target = layout->characterIndexForPoint_inTextContainer_fractionOfDistanceBetweenInsertionPoints(
        {x, b.minY() - b.height() + kLineProbe}, container, nullptr);
    setSelectedRange({std::clamp<ns::Integer>(target, 0, length), 0});
}

void VLNTextView::cursorDown() {
    const ns::Integer length = textStorage()->length();
    const ns::Integer end = std::clamp<ns::Integer>(selectedRange().max(), 0, length);
    const ns::Integer line = lineNumberAtCharacterPosition(end);
    const ui::Rect e = rectOfRange({end, 0});
    const auto inset = textContainerInset();
    const double x = continueVerticalSeries(*this, self(), e.minX() - inset.left);
    ns::Integer target = layoutManager()->characterIndexForPoint_inTextContainer_fractionOfDistanceBetweenInsertionPoints(
        {x, e.minY() - inset.top + e.height() + kLineProbe}, *textContainer(), nullptr);
    target = std::clamp<ns::Integer>(target, 0, length);
    if (lineNumberAtCharacterPosition(target) <= line && target < length) {
        // Nothing below: the caret is on the last line.
        setSelectedRange({target + 1, 0});
        forceCursorToBeVisible();
    } else {
        setSelectedRange({target, 0});
    }
}
