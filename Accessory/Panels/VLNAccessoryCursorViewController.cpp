// The cursor panel: the slider windows, the drag phases, the steppers and
// the throttled scroll steps.
#include "Accessory/Panels/VLNAccessoryCursorViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Accessory/Panels/VLNAccessoryPlaceholderViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <algorithm>
#include <cmath>

namespace {

using NSString_NYXAdditions::nearestWordRangeAt;
using NSString_NYXAdditions::wordCountInRange;
using NSString_NYXAdditions::wordRangeAt;

ui::ColorPtr rangeEndsColor() { return ui::Color::colorWithRed_green_blue_alpha(0, 1, 0, 0.7); }
ui::ColorPtr caretDotColor() { return ui::Color::colorWithRed_green_blue_alpha(1, 0.5, 0, 1); }

using VLNAccessoryPanelTexts::localized;

// The laid-out line at `position` without its closing line break.
ns::Range lineWithoutBreak(VLNTextView& view, ns::Integer position) {
    ns::Range line = view.rangeOfLineAtCharacterPosition(position);
    // With no line at that place an empty range at the position comes back, so callers can form a
    // union with it without a separate check.
    if (line.isNotFound()) return {position, 0};
    // A line that reaches the end of the text has nothing to give up and stays whole; any other
    // line loses its last character.
    if (line.length > 0 && line.max() < view.text().length()) --line.length;
    return line;
}


// One row for each stepper whose images stay the same in all modes. The stepper with cStepTag has
// no row, because its images follow the mode.
struct StepperImages {
    ns::Integer tag;
    const char16_t* decrement;
    const char16_t* increment;
    const char16_t* keys[4];  // decrement label, hint; increment label, hint
};

const StepperImages kFixedImages[] = {
    {VLNAccessoryCursorViewController::cSentenceTag, u"accNav_Left", u"accNav_Right",
     {u"VLN_VO_PrevSentenceButton_Label", u"VLN_VO_PrevSentenceButton_Hint", u"VLN_VO_NextSentenceButton_Label",
      u"VLN_VO_NextSentenceButton_Hint"}},
    {VLNAccessoryCursorViewController::cPageTag, u"accNav_UpOutline", u"accNav_DownOutline",
     {u"VLN_VO_PrevPageButton_Label", u"VLN_VO_PrevPageButton_Hint", u"VLN_VO_NextPageButton_Label",
      u"VLN_VO_NextPageButton_Hint"}},
    {VLNAccessoryCursorViewController::cLineTag, u"accNav_Up", u"accNav_Down",
     {u"VLN_VO_PrevLineButton_Label", u"VLN_VO_PrevLineButton_Hint", u"VLN_VO_NextLineButton_Label",
      u"VLN_VO_NextLineButton_Hint"}},
    {VLNAccessoryCursorViewController::cHomeEndTag, u"accNav_Home", u"accNav_End",
     {u"VLN_VO_HomeButton_Label", u"VLN_VO_HomeButton_Hint", u"VLN_VO_EndButton_Label", u"VLN_VO_EndButton_Hint"}},
};

}  // namespace

VLNAccessoryCursorViewController::VLNAccessoryCursorViewController(const ns::String& nibName)
    : VLNAccessoryChildViewController(nibName, u"EDIT_CursorNav") {
    VLNAccessoryPanelNibs::registerNibs();
}

VLNAccessoryCursorViewController::VLNAccessoryCursorViewController()
    : VLNAccessoryCursorViewController(VLNAccessoryPanelNibs::cCursorNib) {}

// shared_from_this needs a panel that a shared_ptr already owns, so this cannot be used in the
// constructor or on a panel made on the stack.
std::shared_ptr<VLNAccessoryCursorViewController> VLNAccessoryCursorViewController::me() {
    return std::static_pointer_cast<VLNAccessoryCursorViewController>(shared_from_this());
}

// The cast gives nil both when no view has the tag and when the tagged view is not a stepper, so
// callers test the result once.
std::shared_ptr<ui::Stepper> VLNAccessoryCursorViewController::stepperWithTag(ns::Integer tag) {
    return std::dynamic_pointer_cast<ui::Stepper>(view()->viewWithTag(tag));
}

// A missing mode control, no selected segment or an unknown segment all count as character mode,
// so the switch over the result covers each case.
VLNAccessoryCursorViewController::Mode VLNAccessoryCursorViewController::mode() const {
    const ns::Integer segment = pModeButton ? pModeButton->selectedSegmentIndex() : 0;
    return segment == ModeWord ? ModeWord : segment == ModeScroll ? ModeScroll : ModeCharacter;
}

// The division rounds down: a selection at 10 of length 5 gives 12, and an empty selection gives
// the caret itself.
ns::Integer VLNAccessoryCursorViewController::pointOfInterest(ns::Range selection) {
    return selection.location + selection.length / 2;
}

// ---- hooks -----------------------------------------------------------------------------------

void VLNAccessoryCursorViewController::viewDidLoad() {
    VLNAccessoryChildViewController::viewDidLoad();
    pScrollTargets.clear();
    pIsSliding = false;
    // The rows of kFixedImages are applied here once for the life of the view; a change of mode
    // later passes false and touches only the cStepTag stepper.
    updateStepperImages(true);
}

void VLNAccessoryCursorViewController::didOpen() { updateSlider(); }

void VLNAccessoryCursorViewController::textViewDidChange(VLNTextView&) { updateSlider(); }

void VLNAccessoryCursorViewController::textViewDidChangeSelection(VLNTextView&) {
    // Under the finger the window stays put.
    if (!pIsSliding) updateSlider();
}

void VLNAccessoryCursorViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // During a drag the thumb leads and the view follows, so writing the offset back then would
    // pull the thumb away from the finger.
    if (mode() == ModeScroll && !pIsSliding && pSlider) pSlider->setValue(static_cast<float>(scrollView.contentOffset().y));
}

void VLNAccessoryCursorViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView&) {
    if (mode() != ModeScroll) return;
    std::weak_ptr<VLNAccessoryCursorViewController> weak = me();
    // The update waits for the main run loop instead of running inside the scroll view's callback.
    // The block holds the panel weakly and does nothing if the panel is gone by then.
    ns::RunLoop::main().performAfterDelay(me(), u"updateSlider", {}, 0, [weak] {
        if (auto self = weak.lock()) self->updateSlider();
    });
}

// ---- the slider mapping ----------------------------------------------------------------------

void VLNAccessoryCursorViewController::setSliderRange(double minimum, double maximum, double value) {
    pSlider->setMinimumValue(static_cast<float>(minimum));
    pSlider->setMaximumValue(static_cast<float>(maximum));
    pSlider->setValue(static_cast<float>(value));
}

void VLNAccessoryCursorViewController::updateSliderIsBorderUpdate(bool borderUpdate) {
    auto view = pTextView();
    // The window methods and setSliderRange use pSlider without a check and rely on this one.
    if (!view || !pSlider || !pModeButton) return;
    const double contentHeight = view->contentSize().height;
    const double visibleHeight = view->bounds().height();
    const bool scrollable = contentHeight > visibleHeight;
    // When the whole text fits, there is nothing to scroll. The mode has to change before the
    // switch below reads it, so that this same call already builds a character window.
    if (!scrollable && mode() == ModeScroll) pModeButton->setSelectedSegmentIndex(ModeCharacter);
    pModeButton->setEnabled_forSegmentAtIndex(scrollable, ModeScroll);
    switch (mode()) {
        case ModeCharacter: characterWindow(*view, borderUpdate); break;
        case ModeWord: wordWindow(*view); break;
        case ModeScroll: scrollWindow(*view); break;
    }
    // A window without extent, as for an empty text or a place without a word, leaves both bounds
    // equal and the thumb nowhere to go.
    pSlider->setEnabled(pSlider->minimumValue() != pSlider->maximumValue());
}

// Starts with the line around the point of interest, takes in a short selection and adds
// neighbouring lines until the window has at least 15 characters or fills the text. The slider's
// values are then character positions in the text.
void VLNAccessoryCursorViewController::characterWindow(VLNTextView& view, bool borderUpdate) {
    const ns::Range selection = view.selectedRange();
    const ns::Integer length = view.text().length();
    const ns::Integer pos = std::min(pointOfInterest(selection), length);
    ns::Range window = lineWithoutBreak(view, pos);
    bool growBackwards = true, growForwards = true;
    // At a border the window shrinks to 10 characters and grows only past that border. With a line
    // at 100 to 140 and the caret at 100 it becomes 100 to 110, and a previous line starting at 60
    // then makes it 60 to 110.
    if (borderUpdate && pos == window.location && window.length > 10) {
        window = {pos, 10};
        growForwards = false;
    } else if (borderUpdate && pos == window.max() && window.length > 9) {
        window = {window.max() - 10, 10};
        growBackwards = false;
    }
    const ns::Range withSelection = ns::UnionRange(window, selection);
    // A selection counts only while the union stays within 15 characters. A line at 10 to 20 with
    // a selection at 16 to 22 gives 10 to 22, which is taken; a long selection would make each
    // slider step too coarse.
    if (withSelection.length <= cCharacterWindowGrowLimit + 1) window = withSelection;
    while (window.length <= cCharacterWindowGrowLimit) {
        const ns::Range before = window;
        if (growBackwards && window.location > 0)
            window = ns::UnionRange(window, view.rangeOfLineAtCharacterPosition(window.location - 1));
        // The window ends before a line break, so the lookup goes one character further to land on
        // the next line: a window ending at 9 asks for the line at 10.
        if (growForwards && window.max() < length)
            window = ns::UnionRange(window, lineWithoutBreak(view, std::min(window.max() + 1, length)));
        window.length = std::min(window.length, length - window.location);
        // When neither side has grown there are no more lines to add. Without this exit a text of
        // 6 characters would keep the loop running for ever.
        if (window.location == before.location && window.length == before.length) break;
    }
    view.showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeRangeEnds, rangeEndsColor(), window, true,
                                                      false);
    // A selection that is longer than the window is what the user needs to see, so it replaces the
    // window as the range to show.
    view.scrollPOIToVisible_withRange(pos, selection.length > window.length ? selection : window);
    setSliderRange(static_cast<double>(window.location), static_cast<double>(window.max()),
                   static_cast<double>(selection.location));
}

void VLNAccessoryCursorViewController::wordWindow(VLNTextView& view) {
    const ns::String text = view.text();
    const ns::Range selection = view.selectedRange();
    const ns::Integer length = text.length();
    const ns::Integer pos = std::min(pointOfInterest(selection), length);
    const ns::Range word = wordRangeAt(text, {pos, 0});
    // The equal bounds make the caller disable the slider. The last slider value and word location
    // keep what they held before.
    if (word.isNotFound()) {
        setSliderRange(0, 0, 0);
        return;
    }
    const ns::Range withSelection = ns::UnionRange(word, selection);
    ns::Range window = withSelection.length <= cWordWindowSelectionLimit ? withSelection : word;
    window.length = std::min(window.length, length - window.location);
    if (wordCountInRange(text, window) <= cWordWindowGrowLimit) {
        for (;;) {
            // Each side grows only as far as the text allows: 3 to 8 in a long text becomes 0 to
            // 13, and after that only the right side moves.
            const ns::Integer left = std::min(cWordWindowStep, window.location);
            const ns::Integer right = std::min(cWordWindowStep, length - window.max());
            if ((left == 0 && right == 0) || window.length > cWordWindowLongest) break;
            window = {window.location - left, window.length + left + right};
            // The window that passes the limit is kept, so the result usually holds a little more
            // than 14 words, not less.
            if (wordCountInRange(text, window) > cWordWindowGrowLimit) break;
        }
    }
    // Steps of fixed size can stop inside a word, so the window goes through wordRangeAt once
    // more. If that finds nothing, the window stays as it was grown.
    const ns::Range whole = wordRangeAt(text, window);
    if (!whole.isNotFound()) window = whole;
    view.showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeRangeEnds, rangeEndsColor(), window, true,
                                                      false);
    view.scrollPOIToVisible_withRange(pos, selection.length > window.length ? selection : window);
    // The highest value is the last character inside the window, so 40 to 60 gives 40 to 59, where
    // character mode would allow 60. The lower limit of 0 covers an empty window.
    setSliderRange(static_cast<double>(window.location), static_cast<double>(std::max<ns::Integer>(0, window.max() - 1)),
                   static_cast<double>(selection.location));
    // The value is read back from the slider, so the record matches what the slider really holds
    // after its conversion to float.
    pLastSliderValue = pSlider->value();
    pLastWordLoc = static_cast<ns::UInteger>(selection.location);
}

void VLNAccessoryCursorViewController::scrollWindow(VLNTextView& view) {
    view.clearHighlights();
    // Pending layout has to be finished first, as the content height read below would otherwise be
    // out of date. A height of 1500 in a view of 600 gives the range 0 to 900.
    view.layoutIfNeeded();
    const double range = std::max(0.0, view.contentSize().height - view.bounds().height());
    setSliderRange(0, range, view.contentOffset().y);
}

void VLNAccessoryCursorViewController::updateStepperImages(bool allSteppers) {
    if (allSteppers) {
        for (const auto& images : kFixedImages) {
            auto stepper = stepperWithTag(images.tag);
            if (!stepper) continue;
            stepper->decrementHalf = {ns::String(images.decrement), localized(images.keys[0]), localized(images.keys[1])};
            stepper->incrementHalf = {ns::String(images.increment), localized(images.keys[2]), localized(images.keys[3])};
        }
    }
    // This part runs on each call because the images depend on the mode. Only the image names
    // change; labels and hints stay as they are.
    if (auto stepper = stepperWithTag(cStepTag)) {
        const bool scrolling = mode() == ModeScroll;
        stepper->decrementHalf.imageName = ns::String(scrolling ? u"accNav_UpOutline" : u"accNav_Left");
        stepper->incrementHalf.imageName = ns::String(scrolling ? u"accNav_DownOutline" : u"accNav_Right");
    }
}

// ---- mode and button ---------------------------------------------------------------------------

void VLNAccessoryCursorViewController::modeActionCursorView() {
    // updateSlider can switch the control from scrolling back to characters, so the images are
    // chosen after it.
    updateSlider();
    updateStepperImages(false);
}

void VLNAccessoryCursorViewController::buttonActionCursorView(ns::Integer tag) {
    auto view = pTextView();
    if (tag == cCaretButtonTag && view) {
        const ns::Range selection = view->selectedRange();
        view->scrollPOIToVisible_withRange(selection.location, selection);
        // One more than the real offset makes the first check below see a difference. With the
        // offset itself stored, the caret would blink at once, before the scrolling had begun.
        pLastScrollPosition = view->contentOffset().y + 1;
        updateSliderUntilAnimationDone();
    }
    incrementGA_UsageCount(static_cast<ns::UInteger>(tag));
}

// Polls until two readings agree: 200 is stored, 260 after the wait means another round, and 260
// again means the view has come to rest and the caret may blink. A missing text view ends the
// polling too.
void VLNAccessoryCursorViewController::updateSliderUntilAnimationDone() {
    auto view = pTextView();
    if (!view) return;
    const double offset = view->contentOffset().y;
    if (offset == pLastScrollPosition) {
        blinkCaret();
        return;
    }
    updateSlider();
    // This is the offset read before updateSlider, which may itself scroll the view; such a
    // movement shows up as a difference at the next poll.
    pLastScrollPosition = offset;
    std::weak_ptr<VLNAccessoryCursorViewController> weak = me();
    ns::RunLoop::main().performAfterDelay(me(), u"updateSliderUntilAnimationDone", {}, cPollInterval, [weak] {
        if (auto self = weak.lock()) self->updateSliderUntilAnimationDone();
    });
}

void VLNAccessoryCursorViewController::blinkCaret() {
    if (auto bar = pAccessoryViewController()) bar->cursorBlink();
}

void VLNAccessoryCursorViewController::showCaretDot(VLNTextView& view, bool fadeOut) {
    view.showHighlight_withColor_atRange_clear_fadeOut(VLNTextViewHighlightTypeCursor, caretDotColor(), view.selectedRange(),
                                                      true, fadeOut);
}
