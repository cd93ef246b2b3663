// The cursor panel's moves: the slider's drag phases, the steppers, and the
// scroll steps that follow a slider in scroll mode without flooding the view.
#include "Accessory/Panels/VLNAccessoryCursorViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Font.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Turns slider drags and stepper presses into caret moves or scrolling of the text view, depending
// on the panel's mode. A drag runs through slideStart, slideMove and slideEnd, which share the
// slider values seen at the start and at the last move. In scroll mode each move only queues a
// target offset; the queue is worked off in limited, delayed steps, with pScrollTargetsWorking
// allowing one pending step at a time. Steppers act directly and then bring the slider in line
// with the text view.
ns::Integer rounded(double value) { return static_cast<ns::Integer>(std::lround(value)); }

void setCaret(VLNTextView& view, ns::Integer location) {
    // The text's length itself is allowed: it is the caret position after the last character.
    location = std::clamp<ns::Integer>(location, 0, view.text().length());
    view.setSelectedRange({location, 0});
}

// A position inside a grapheme (a combining mark, the second half of a
// surrogate pair, a part of an emoji sequence): no caret belongs there.
bool isInsideGrapheme(const ns::String& text, ns::Integer position) {
    // The two ends of the text are never inside a character, and returning here keeps the index
    // below within the text. It also ends the loop in skipCombiningMarks.
    if (position <= 0 || position >= text.length()) return false;
    // For an "e" followed by a combining accent, position 1 belongs to the sequence starting at 0,
    // so it is inside.
    return text.rangeOfComposedCharacterSequenceAtIndex(position).location != position;
}

}  // namespace

// ---- the slider ------------------------------------------------------------------------------

void VLNAccessoryCursorViewController::sliderActionCursorView(ui::Slider::TouchPhase phase) {
    // The local pointer keeps the text view alive while the phases work on a plain reference to
    // it.
    auto view = pTextView();
    if (!view || !pSlider) return;
    using Phase = ui::Slider::TouchPhase;
    switch (phase) {
        case Phase::Began: slideStart(*view); break;
        case Phase::Moved: slideMove(*view); break;
        case Phase::Ended:
        case Phase::Cancelled: slideEnd(*view); break;
        case Phase::Stationary: break;
        // With no touch phase no start or end will follow, so one call runs the whole drag and
        // leaves pIsSliding false again.
        case Phase::None:
            slideStart(*view);
            slideMove(*view);
            slideEnd(*view);
            break;
    }
}

void VLNAccessoryCursorViewController::slideStart(VLNTextView& view) {
    pIsSliding = true;
    if (mode() == ModeScroll) {
        showCaretDot(view, false);
        // Targets left from an earlier drag would pull the view back to places the finger has
        // left.
        pScrollTargets.clear();
        pScrollTargetsWorking = false;
    }
    pLastSliderValue = pSlider->value();
    // The last value follows each move and gives word mode its direction; the initial one stays
    // for the whole drag and tells skipCombiningMarks which way the finger went overall.
    pInitialSliderValue = pSlider->value();
}

void VLNAccessoryCursorViewController::slideMove(VLNTextView& view) {
    const double value = pSlider->value();
    switch (mode()) {
        case ModeCharacter: {
            // While the finger moves, a thumb inside a character puts the
            // caret before it (the text view would select the character);
            // the end of the drag decides the side.
            const ns::String text = view.text();
            ns::Integer position = std::clamp<ns::Integer>(rounded(value), 0, text.length());
            if (isInsideGrapheme(text, position)) position = text.rangeOfComposedCharacterSequenceAtIndex(position).location;
            setCaret(view, position);
            view.scrollRangeToVisible(view.selectedRange());
            break;
        }
        case ModeWord: {
            const ns::Range word = NSString_NYXAdditions::nearestWordRangeAt(view.text(), {rounded(value), 0});
            ns::Integer position = static_cast<ns::Integer>(pLastWordLoc);
            // Moving right puts the caret behind the word, moving left in front of it: for a word
            // at 10 to 15, a thumb going from 11 to 13 gives 15, and from 13 to 11 gives 10. An
            // unmoved thumb or a missing word keeps the last place.
            if (!word.isNotFound() && value > pLastSliderValue) position = word.max();
            else if (!word.isNotFound() && value < pLastSliderValue) position = word.location;
            // Raised to 0 before the cast, since a negative number would turn into a huge unsigned
            // one.
            pLastWordLoc = static_cast<ns::UInteger>(std::max<ns::Integer>(0, position));
            setCaret(view, position);
            view.scrollRangeToVisible(view.selectedRange());
            break;
        }
        case ModeScroll: {
            view.layoutIfNeeded();
            // The largest offset the view can scroll to: 3000 of content in a height of 800 gives
            // 2200, and text that fits gives 0.
            const double range = std::max(0.0, view.contentSize().height - view.bounds().height());
            const double maximum = pSlider->maximumValue();
            // The content grows while a long text is laid out lazily.
            if (value > cRereadShare * maximum && range != maximum) {
                ns::Log("Slider update: %.2f->%.2f y: %.2f", maximum, range, view.contentOffset().y);
                pSlider->setMaximumValue(static_cast<float>(range));
            }
            pScrollTargets.push_back(static_cast<float>(value));
            // A step already under way takes up the new target itself when it finishes, so a
            // second chain is not started.
            if (!pScrollTargetsWorking) sliderActionCooledDownScrolling();
            break;
        }
    }
    // Updated last, because word mode above compares with the value of the move before; read again
    // because a new maximum may have changed it.
    pLastSliderValue = pSlider->value();
}

void VLNAccessoryCursorViewController::slideEnd(VLNTextView& view) {
    const Mode current = mode();
    const ns::Integer value = rounded(pSlider->value());
    switch (current) {
        case ModeCharacter:
            skipCombiningMarks(view);
            // Compared as whole positions, as the slider's float values need not hit its ends
            // exactly.
            if (value == rounded(pSlider->minimumValue()) || value == rounded(pSlider->maximumValue()))
                updateSliderIsBorderUpdate(true);
            break;
        case ModeWord: {
            const ns::Range word = NSString_NYXAdditions::nearestWordRangeAt(view.text(), {value, 0});
            // The word counts, not just the thumb: with a maximum of 500, a thumb at 497 in a word
            // ending at 500 has reached the end too.
            if (!word.isNotFound() &&
                (word.location <= rounded(pSlider->minimumValue()) || word.max() >= rounded(pSlider->maximumValue())))
                updateSliderIsBorderUpdate(true);
            break;
        }
        case ModeScroll: showCaretDot(view, true); break;
    }
    // The added 1 keeps the tag from being 0, which incrementGA_UsageCount would take for a repeat
    // of the button when the panel has just opened.
    incrementGA_UsageCount(static_cast<ns::UInteger>(current) + 1);
    // Cleared only after the slider's border update, which therefore still runs as part of the
    // drag.
    pIsSliding = false;
}

void VLNAccessoryCursorViewController::skipCombiningMarks(VLNTextView& view) {
    // The thumb's position, not the caret: the text view puts a caret set
    // inside a character at that character's start, whichever way the
    // finger went.
    const ns::String text = view.text();
    ns::Integer position = std::clamp<ns::Integer>(rounded(pSlider->value()), 0, text.length());
    if (view.selectedRange().length != 0 || !isInsideGrapheme(text, position)) return;
    // For a character spanning 4 to 8 and a thumb let go at 6, a drag that began at 2 puts the
    // caret at 8, and one that began at 12 puts it at 4.
    const bool backwards = pSlider->value() < pInitialSliderValue;
    while (isInsideGrapheme(text, position)) position += backwards ? -1 : 1;
    setCaret(view, position);
}

// ---- scroll steps ----------------------------------------------------------------------------

void VLNAccessoryCursorViewController::sliderActionCooledDownScrolling() {
    while (pScrollTargets.size() > cScrollTargetsKept) pScrollTargets.pop_front();
    auto view = pTextView();
    // A pending step, an empty queue or a missing text view ends the call here; the targets stay
    // queued.
    if (pScrollTargetsWorking || pScrollTargets.empty() || !view) return;
    pScrollTargetsWorking = true;
    const double current = view->contentOffset().y;
    const double target = pScrollTargets.front();
    double step = target;
    // A target further away than the limit stays at the front and is approached step by step: one
    // 2.5 limits away takes two full steps, then a third that lands on it and removes it, unless
    // newer targets push it out first.
    if (target > current + cScrollStepLimit) step = current + cScrollStepLimit;
    else if (target < current - cScrollStepLimit) step = current - cScrollStepLimit;
    else pScrollTargets.pop_front();
    const double delay = pSlider && pSlider->maximumValue() > cTallScrollHeight ? cScrollStepDelayTall : cScrollStepDelay;
    std::weak_ptr<VLNAccessoryCursorViewController> weak = me();
    const float offset = static_cast<float>(step);
    // The block holds the panel weakly, so a step that falls due after the panel is gone does
    // nothing.
    ns::RunLoop::main().performAfterDelay(me(), u"sliderActionDelayedScrollTo:", ns::Id(offset), delay, [weak, offset] {
        if (auto self = weak.lock()) self->sliderActionDelayedScrollTo(offset);
    });
}

void VLNAccessoryCursorViewController::sliderActionDelayedScrollTo(float offset) {
    if (auto view = pTextView()) {
        view->setContentOffset_animated({view->contentOffset().x, offset}, false);
        view->layoutIfNeeded();
    }
    // Cleared even without a text view, and before the next call, which would otherwise stop at
    // its own guard and leave the queue standing.
    pScrollTargetsWorking = false;
    if (!pScrollTargets.empty()) sliderActionCooledDownScrolling();
}

void VLNAccessoryCursorViewController::scrollBy(double distance) {
    auto view = pTextView();
    if (!view) return;
    view->stopScrolling();
    // The content height is only reliable once the text is laid out, and the range below depends
    // on it.
    view->ensureLayout();
    const double offset = view->contentOffset().y;
    const double range = std::max(0.0, view->contentSize().height - view->bounds().height());
    // Kept within the content: from offset 100 a page of 800 upwards ends at 0, not at -700.
    const double target = std::clamp(offset + distance, 0.0, range);
    if (view->selectedRange().length == 0 && !view->isCursorVisible()) blinkCaret();
    const double x = view->contentOffset().x;
    view->setContentOffset_animated({x, offset + (distance < 0 ? -1.0 : 1.0)}, true);
    view->setContentOffset_animated({x, target}, true);
}

// ---- steppers --------------------------------------------------------------------------------

void VLNAccessoryCursorViewController::stepperActionCursorView(ui::Stepper& stepper) {
    // The stepper rests at a fixed value: a press left one less (2 or 5)
    // for the decrement half, one more for the increment half.
    const double value = stepper.value();
    const bool forwards = !(value == cRestingLow - 1 || value == cRestingHigh - 1);
    // Puts the stepper back to rest, 2 or 4 to 3 and 5 or 7 to 6, so that the next press can again
    // be told by its value.
    stepper.setValue(forwards ? value - 1 : value + 1);
    // Holds the panel until the use is counted, even if the move leads to its last owner letting
    // go.
    auto keep = shared_from_this();
    if (auto view = pTextView(); view && pSlider) stepBy(*view, stepper.tag(), forwards);
    incrementGA_UsageCount(static_cast<ns::UInteger>(stepper.tag()));
}

void VLNAccessoryCursorViewController::stepBy(VLNTextView& view, ns::Integer tag, bool forwards) {
    const auto focusOnSelection = [&view] {
        const ns::Range selection = view.selectedRange();
        // Aims at the middle of the selection: one at 10 with length 5 gives 12, and a bare caret
        // gives itself.
        view.scrollPOIToVisible_withRange(selection.location + selection.length / 2, selection);
    };
    switch (tag) {
        case cSentenceTag:
            forwards ? view.cursorSentenceRight() : view.cursorSentenceLeft();
            updateSlider();
            blinkCaret();
            break;
        case cPageTag: scrollBy((forwards ? 1 : -1) * view.bounds().height()); break;
        case cStepTag: {
            switch (mode()) {
                case ModeCharacter:
                    forwards ? view.cursorRight() : view.cursorLeft();
                    pSlider->setValue(static_cast<float>(view.selectedRange().location));
                    break;
                case ModeWord:
                    forwards ? view.cursorWordRight() : view.cursorWordLeft();
                    pSlider->setValue(static_cast<float>(view.selectedRange().location));
                    // The drag state follows the step, so that the next comparison in word mode
                    // starts from the new caret and not from where the last drag ended.
                    pLastSliderValue = pSlider->value();
                    pLastWordLoc = static_cast<ns::UInteger>(view.selectedRange().location);
                    break;
                case ModeScroll: {
                    // Three lines, measured by the font's point size; without a font 17 is used,
                    // which makes 51.
                    const double lines = 3 * (view.getBaseFont() ? view.getBaseFont()->pointSize() : 17.0);
                    scrollBy(forwards ? lines : -lines);
                    pSlider->setValue(static_cast<float>(view.contentOffset().y));
                    break;
                }
            }
            // At an end of the window the window moves on.
            if (pSlider->value() == pSlider->minimumValue() || pSlider->value() == pSlider->maximumValue()) updateSlider();
            break;
        }
        case cLineTag:
            forwards ? view.cursorDown() : view.cursorUp();
            updateSlider();
            // In the other modes the slider stands for the caret; in scroll mode it stands for the
            // offset, so the view is explicitly brought to the moved caret.
            if (mode() == ModeScroll) focusOnSelection();
            break;
        case cHomeEndTag: {
            setCaret(view, forwards ? view.text().length() : 0);
            focusOnSelection();
            blinkCaret();
            std::weak_ptr<VLNAccessoryCursorViewController> weak = me();
            // The slider is updated after a delay here, not at once as for sentence and line
            // steps; a panel gone by then is skipped.
            ns::RunLoop::main().performAfterDelay(me(), u"updateSlider", {}, cHomeEndUpdateDelay, [weak] {
                if (auto self = weak.lock()) self->updateSlider();
            });
            break;
        }
        default: break;
    }
}
