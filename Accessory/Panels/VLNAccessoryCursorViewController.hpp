// The cursor panel: moves the caret and scrolls the document without
// touching the text. A slider stands for a window of text around the caret
// (characters or words) or for the scroll position, chosen by the mode
// control; steppers move by sentence, screen, character or word, line and to
// the document's ends; a button brings the caret back into view.
//
// Controls by tag: 21 mode control (0 characters, 1 words, 2 scrolling),
// 22 sentence, 23 caret-into-view button, 24 screen, 25 character or word
// (three lines while scrolling), 26 line, 27 document start or end. The
// steppers rest at a fixed value; a press leaves 2 or 5 for the decrement
// half, anything else for the increment half, and the action restores it.
//
// Example:
//   auto cursor = std::make_shared<VLNAccessoryCursorViewController>();
//   bar->openKeyboardPopoverWith_onButton(cursor, bar->pCursorViewButton);
//   driver.slideBegin(cursor->pSlider, 5); driver.slideTo(cursor->pSlider, 9); driver.slideEnd(cursor->pSlider);
#pragma once

#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"
#include "Platform/UI/ValueControls.hpp"

#include <deque>

namespace ui {
class Button;
class ScrollView;
}

class VLNAccessoryCursorViewController : public VLNAccessoryChildViewController {
public:
    enum Mode : ns::Integer { ModeCharacter = 0, ModeWord = 1, ModeScroll = 2 };
    static constexpr ns::Integer cModeTag = 21;
    static constexpr ns::Integer cSentenceTag = 22;
    static constexpr ns::Integer cCaretButtonTag = 23;
    static constexpr ns::Integer cPageTag = 24;
    static constexpr ns::Integer cStepTag = 25;
    static constexpr ns::Integer cLineTag = 26;
    static constexpr ns::Integer cHomeEndTag = 27;
    // The steppers rest at one of these; a decrement leaves one less.
    static constexpr double cRestingLow = 3;
    static constexpr double cRestingHigh = 6;
    // Character mode grows its window by lines while it is at most this long.
    static constexpr ns::Integer cCharacterWindowGrowLimit = 14;
    // Word mode grows by this many characters each side while it holds at
    // most cWordWindowGrowLimit words; selections longer than
    // cWordWindowSelectionLimit are not taken into the window.
    static constexpr ns::Integer cWordWindowStep = 5;
    static constexpr ns::Integer cWordWindowGrowLimit = 14;
    static constexpr ns::Integer cWordWindowSelectionLimit = 90;
    // Growing stops at this length as well: between long runs of blanks a
    // window of 14 words would be counted again every 5 characters.
    static constexpr ns::Integer cWordWindowLongest = 1000;
    // Scroll mode: one step moves at most this far, after this wait (the
    // longer one for tall texts); only the newest targets are kept.
    static constexpr double cScrollStepLimit = 100000;
    static constexpr double cScrollStepDelay = 0.067;
    static constexpr double cScrollStepDelayTall = 0.2;
    static constexpr double cTallScrollHeight = 50000;
    static constexpr size_t cScrollTargetsKept = 3;
    // The scroll range is re-read while the thumb is above this share of it.
    static constexpr double cRereadShare = 0.66;
    static constexpr double cPollInterval = 0.33;
    static constexpr double cHomeEndUpdateDelay = 1.0;

    explicit VLNAccessoryCursorViewController(const ns::String& nibName);
    VLNAccessoryCursorViewController();
    ns::String className() const override { return u"VLNAccessoryCursorViewController"; }

    // ---- outlets and state
    std::shared_ptr<ui::SegmentedControl> pModeButton;
    std::shared_ptr<ui::Slider> pSlider;
    bool pIsSliding = false;
    double pLastSliderValue = 0;
    double pInitialSliderValue = 0;
    ns::UInteger pLastWordLoc = 0;
    double pLastScrollPosition = 0;
    // Vertical offsets still to scroll to, oldest first.
    std::deque<float> pScrollTargets;
    bool pScrollTargetsWorking = false;

    // ---- hooks
    void viewDidLoad() override;
    void didOpen() override;
    void textViewDidChange(VLNTextView& textView) override;
    void textViewDidChangeSelection(VLNTextView& textView) override;
    // Forwarded by the bar while the panel is shown.
    void scrollViewDidScroll(ui::ScrollView& scrollView);
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView);

    // ---- actions
    void modeActionCursorView();
    void buttonActionCursorView(ns::Integer tag);
    void stepperActionCursorView(ui::Stepper& stepper);
    // One touch phase of the slider; None runs start, move and end at once.
    void sliderActionCursorView(ui::Slider::TouchPhase phase);

    // ---- the slider mapping and scrolling
    Mode mode() const;
    void updateSlider() { updateSliderIsBorderUpdate(false); }
    void updateSliderIsBorderUpdate(bool borderUpdate);
    void updateStepperImages(bool allSteppers);
    void scrollBy(double distance);
    void sliderActionCooledDownScrolling();
    void sliderActionDelayedScrollTo(float offset);
    void updateSliderUntilAnimationDone();

    // The stepper with that tag, or nil.
    std::shared_ptr<ui::Stepper> stepperWithTag(ns::Integer tag);

private:
    // The caret position the windows are built around: the middle of the selection.
    static ns::Integer pointOfInterest(ns::Range selection);
    void characterWindow(VLNTextView& view, bool borderUpdate);
    void wordWindow(VLNTextView& view);
    void scrollWindow(VLNTextView& view);
    void setSliderRange(double minimum, double maximum, double value);
    void slideStart(VLNTextView& view);
    void slideMove(VLNTextView& view);
    void slideEnd(VLNTextView& view);
    void skipCombiningMarks(VLNTextView& view);
    void stepBy(VLNTextView& view, ns::Integer tag, bool forwards);
    // The caret dot shown while the slider scrolls.
    void showCaretDot(VLNTextView& view, bool fadeOut);
    void blinkCaret();
    std::shared_ptr<VLNAccessoryCursorViewController> me();
};
