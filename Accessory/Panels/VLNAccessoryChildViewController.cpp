// The panel base: hooks, triggers, natural size, region of interest,
// auto-repeat and usage counting.
#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"

#include "Accessory/Bar/VLNAccessoryEnvironment.hpp"
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Control.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

#include <algorithm>

namespace {

// VLNTextViewHighlightTypeFrame
constexpr ns::UInteger kHighlightFrame = 0;

}  // namespace

// Gives panels their shared behaviour: a natural size, the stretch of text they act on, repeating
// buttons and a usage count. The bar's triggers pass text changes on only while the panel is
// visible, and pROI holds the stretch last found by updateROI or its quiet twin. A held button
// runs as a chain of one-shot timers: touch-down opens an undo group and does the work once, each
// firing does it again and schedules a shorter wait, and a touch end stops the timer and closes
// the group.
VLNAccessoryChildViewController::VLNAccessoryChildViewController(const ns::String& nibName, const ns::String& usageName)
    : ui::ViewController(nibName) {
    pResizeable = false;
    pTextViewIsPassthrough = UIDevice_NYXAdditions::isPadInterface();
    pGA_Action = usageName;
}

VLNAccessoryChildViewController::VLNAccessoryChildViewController(const ns::String& nibName) : ui::ViewController(nibName) {}

VLNAccessoryChildViewController::~VLNAccessoryChildViewController() {
    // The timer's block holds the panel weakly, so a pending timer does not keep the panel alive;
    // it is stopped here rather than left to fire for nothing.
    if (pButtonRepeatTimer) pButtonRepeatTimer->invalidate();
}

void VLNAccessoryChildViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Headless views draw nothing outside their bounds, so the panel's
    // toolbars need no clipping; the nib builders set their texts already
    // localised and the theme colours them when it is applied.
    view()->setIsAccessibilityElement(false);
}

void VLNAccessoryChildViewController::didReceiveMemoryWarning() {
    ui::ViewController::didReceiveMemoryWarning();
    handleMemoryWarning();
}

// ---- triggers ------------------------------------------------------------------------------

void VLNAccessoryChildViewController::textViewDidChangeTrigger(const std::shared_ptr<VLNTextView>& textView) {
    // The panel may have closed since the change was scheduled.
    if (pVisible && textView) textViewDidChange(*textView);
}

void VLNAccessoryChildViewController::textViewDidChangeSelectionTrigger(const std::shared_ptr<VLNTextView>& textView) {
    // Overrides get a reference, so a text view that is gone has to be stopped here along with a
    // panel that is no longer shown.
    if (pVisible && textView) textViewDidChangeSelection(*textView);
}

// ---- size ----------------------------------------------------------------------------------

double VLNAccessoryChildViewController::getNaturalHeight() {
    auto bar = pAccessoryViewController();
    // Over the on-screen keyboard the panel is exactly as high as the keyboard it covers; the
    // screen-based height below also serves a panel without a bar.
    if (bar && !bar->isExternalKeyboard()) return bar->pKeyboardHeight;
    const double screenHeight = UIScreen_NYXAdditions::rotatedScreenSize(true).height;
    const bool padPortrait = UIDevice_NYXAdditions::isPadInterface() &&
                             ui::InterfaceOrientationIsPortrait(ui::Screen::mainScreen().orientation());
    // A pad in portrait with a height of 1024 gives 1024 / 3 - 22, about 319; in landscape with
    // 768 it gives 768 / 2 - 22 = 362.
    return screenHeight / (padPortrait ? 3 : 2) - cArrowAllowance;
}

double VLNAccessoryChildViewController::getNaturalWidth() {
    auto bar = pAccessoryViewController();
    const bool external = bar && bar->isExternalKeyboard();
    // A screen width of 768 gives 737, 1024 gives exactly the limit of 993, and anything wider
    // stays at 993 unless a panel overrides getWidthLimitFor.
    return getWidthLimitFor(UIScreen_NYXAdditions::rotatedScreenSize(!external).width - cWidthMargin);
}

double VLNAccessoryChildViewController::getWidthLimitFor(double width) { return std::min(width, cWidthLimit); }

void VLNAccessoryChildViewController::resizeBehavior() {
    auto panel = view();
    ui::Rect frame = panel->frame();
    // Only the size changes; the origin stays where the panel's view already was.
    panel->setFrame(ui::MakeRect(frame.minX(), frame.minY(), getNaturalWidth(), getNaturalHeight()));
    ns::Log("Resize behavior: %@", ns::StringFromRect(panel->frame()));
}

void VLNAccessoryChildViewController::shouldResizeIfNeeded() {
    if (isResizable()) resizeBehavior();
}

// ---- region of interest ----------------------------------------------------------------------

ns::Range VLNAccessoryChildViewController::regionOfInterest(const VLNTextView& view, bool* isWord) const {
    const ns::Range selection = view.selectedRange();
    *isWord = false;
    if (selection.length > 0) return selection;
    const ns::Range word = NSString_NYXAdditions::nearestWordRangeAt(view.text(), selection);
    // With no word to be found the result is the bare caret, a range of length 0, and isWord stays
    // false so that updateROI draws no frame.
    if (word.isNotFound()) return selection;
    *isWord = true;
    return word;
}

bool VLNAccessoryChildViewController::updateROI() {
    auto view = pTextView();
    // Without a text view pROI keeps its old value and counts as unchanged.
    if (!view) return false;
    const ns::Range old = pROI;
    bool isWord = false;
    pROI = regionOfInterest(*view, &isWord);
    if (isWord) {
        view->showHighlight_withColor_atRange_clear_fadeOut(
            kHighlightFrame, UIColor_NYXAdditions::colorWithIntegerRed_green_blue_alpha(20, 110, 250, 210), pROI, true, false);
    } else {
        // A real selection or a bare caret gets no frame, so the one drawn around an earlier word
        // has to go.
        view->clearHighlights();
        view->setNeedsLayout();
    }
    view->scrollPOIToVisible_withRange(view->selectedRange().location, pROI);
    // Both parts are compared: typing at the end of a word changes its length but not its
    // location.
    return old.location != pROI.location || old.length != pROI.length;
}

bool VLNAccessoryChildViewController::calculateROIWithoutModifyingTextView() {
    auto view = pTextView();
    if (!view) return false;
    const ns::Range old = pROI;
    bool isWord = false;
    pROI = regionOfInterest(*view, &isWord);
    return old.location != pROI.location || old.length != pROI.length;
}

// ---- auto-repeat -----------------------------------------------------------------------------

double VLNAccessoryChildViewController::nextRepeatInterval(double interval) {
    // Compared with a little slack: the steps are decimal, the sums binary.
    constexpr double kSlack = 1e-9;
    // From 0.5 the waits run 0.44, 0.38, 0.32, 0.26, then 0.23, 0.20, 0.17, 0.14, 0.11 and 0.08,
    // where they stay.
    if (interval > 0.3 + kSlack) return interval - 0.06;
    if (interval > 0.1 + kSlack) return interval - 0.03;
    return interval;
}

void VLNAccessoryChildViewController::accButtonRepeatDown(const std::shared_ptr<ui::Control>& button) {
    // The group opens before the first piece of work so that this one and all repeats undo
    // together; accButtonRepeatAnyUp closes it.
    if (auto view = pTextView()) view->undoManager()->beginUndoGrouping();
    accButtonRepeatDo(button);
    accButtonRepeatCancel();
    // A new hold starts again at the long first wait, whatever short one the previous hold had
    // reached.
    pButtonRepeatInterval = cRepeatFirstInterval;
    accButtonRepeatStart(button);
}

void VLNAccessoryChildViewController::accButtonRepeatAnyUp(const std::shared_ptr<ui::Control>&) {
    accButtonRepeatCancel();
    // The level is checked because ending a group that was never opened is an error for the undo
    // manager, as when the text view was set after touch-down.
    if (auto view = pTextView(); view && view->undoManager()->groupingLevel() >= 1) view->undoManager()->endUndoGrouping();
}

void VLNAccessoryChildViewController::accButtonRepeatCancel() {
    if (pButtonRepeatTimer) {
        pButtonRepeatTimer->invalidate();
        pButtonRepeatTimer = nullptr;
    }
    // Counts a use even when no timer was pending, so the calls from touch-down and from the touch
    // end each add 1.
    incrementGA_UsageCount();
}

void VLNAccessoryChildViewController::accButtonRepeatStart(const std::shared_ptr<ui::Control>& button) {
    std::weak_ptr<VLNAccessoryChildViewController> weak =
        std::static_pointer_cast<VLNAccessoryChildViewController>(shared_from_this());
    std::weak_ptr<ui::Control> weakButton = button;
    // One-shot rather than repeating, because the wait changes after each firing;
    // accButtonRepeatTrigger schedules the next one. The panel must be owned by a shared_ptr by
    // now, or shared_from_this fails.
    pButtonRepeatTimer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(
        pButtonRepeatInterval, false, [weak, weakButton](ns::Timer& timer) {
            auto self = weak.lock();
            auto held = weakButton.lock();
            if (self && held) self->accButtonRepeatTrigger(timer, held);
        });
}

void VLNAccessoryChildViewController::accButtonRepeatTrigger(ns::Timer& timer, const std::shared_ptr<ui::Control>& button) {
    // A timer other than the current one is stopped, and the current one is stopped below too, so
    // only the timer started at the end carries the repeat on.
    if (&timer != pButtonRepeatTimer.get()) {
        ns::Log("Achtung Schutzschaltung ausgelöst!");
        timer.invalidate();
    }
    if (pButtonRepeatTimer) {
        pButtonRepeatTimer->invalidate();
        pButtonRepeatTimer = nullptr;
    }
    // Returning without a new timer ends the chain; the undo group stays open until a touch end
    // arrives.
    if (!button->isHighlighted()) {
        ns::Log("Button is not down anymore!");
        return;
    }
    accButtonRepeatDo(button);
    pButtonRepeatInterval = nextRepeatInterval(pButtonRepeatInterval);
    accButtonRepeatStart(button);
}

void VLNAccessoryChildViewController::wireRepeatingButton(const std::shared_ptr<ui::Control>& button) {
    std::weak_ptr<VLNAccessoryChildViewController> weak =
        std::static_pointer_cast<VLNAccessoryChildViewController>(shared_from_this());
    button->addHandler_forControlEvents(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->accButtonRepeatDown(std::static_pointer_cast<ui::Control>(sender.shared_from_this()));
        },
        ui::ControlEventTouchDown);
    // All three ways a touch can end are wired, since a missed one would leave the undo group
    // open. Both handlers hold the panel weakly, so a button inside the panel's view forms no
    // ownership cycle with it.
    button->addHandler_forControlEvents(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->accButtonRepeatAnyUp(std::static_pointer_cast<ui::Control>(sender.shared_from_this()));
        },
        ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel);
}

// ---- usage counting --------------------------------------------------------------------------

void VLNAccessoryChildViewController::incrementGA_UsageCount() { ++pGA_UsageCount; }

void VLNAccessoryChildViewController::incrementGA_UsageCount(ns::UInteger tag) {
    // Presses of the same button in a row count once: tags 3, 3, 5, 3 add 3. Since
    // pGA_RepeatingButton is 0 at opening, a first tag of 0 adds nothing.
    if (tag != pGA_RepeatingButton) ++pGA_UsageCount;
    pGA_RepeatingButton = tag;
    // These two usage names report each press at once, with the tag as the label; others only add
    // to the count.
    if (pGA_Action == u"EDIT_Magic" || pGA_Action == u"EDIT_Style")
        VLNAccessoryEnvironment::current().reportCategory_action_label_value(u"EDIT", pGA_Action,
                                                                            ns::stringWithFormat("%lu", static_cast<unsigned long>(tag)), 0);
}
