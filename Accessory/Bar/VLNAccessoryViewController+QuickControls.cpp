// The pad's quick-controls row: the most used actions of the cursor, magic
// and style panels as direct controls. Each control is carried out by the
// panel that owns its action, opened and closed unseen, so that the row and
// the panels can never act differently. A held control repeats with a
// quickening rate; one press is one undo step.
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"

#include "Accessory/Panels/VLNAccessoryCursorViewController.hpp"
#include "Accessory/Panels/VLNAccessoryMagicViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPlaceholderViewController.hpp"
#include "Accessory/Panels/VLNAccessoryStyleViewController.hpp"
#include "Accessory/QuickControls/VLNAccessoryQuickControlsNib.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Shell/Themes/VLNViewController.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"
#include "Toolkit/UIToolbar+NYXAdditions.hpp"

#include <algorithm>

namespace nibs = VLNAccessoryPanelNibs;
namespace bars = UIToolbar_NYXAdditions;
namespace Nib = VLNAccessoryQuickControlsNib;

namespace {

// Below this width the row drops its wider groups, below the second also the narrower ones.
constexpr double kNarrowWidth = 768;
// This limit is exclusive while kNarrowWidth is inclusive: a row of 768 already loses the first
// list, a row of 700 still keeps what the second would take.
constexpr double kNarrowestWidth = 700;
// Above this the row is centred between two equal spaces.
constexpr double kWideWidth = 1025;
// The width taken off before the end spaces are worked out. A row 1366 wide gives (1366 - 1024) /
// 4 = 85.5 for the space at either end.
constexpr double kFileWidth = 1024;
constexpr double kControlGap = 10;

// Controls that reach executeQuickControl through the toolbar's target and action. The steppers 25
// and 26 are not among them; they get handlers for a changed value in initQuickControlsToolbar. A
// tag added here must also lie in one of the ranges that executeQuickControl knows, or the tap
// does nothing.
constexpr ns::Integer kTargetTags[] = {30, 35, 37, 36, 34, 41, 42, 43, 44, 46, 47, 31, 32};
// Control tags stand together with gap tags, so that the spaces go along with the controls.
constexpr ns::Integer kNarrowDrops[] = {43, Nib::cCursorGapTag, 44, Nib::cUndoGapTag, 47, Nib::cCharactersGapTag, 32,
                                        Nib::cStyleGapTag};
// Applied on top of the first list, not in its place: a row 690 wide loses the entries of both.
constexpr ns::Integer kNarrowestDrops[] = {Nib::cOldSystemGapTag, 40, 30, Nib::cDeleteGapTag};
// Tags whose spoken label and hint are fetched anew from the style panel after each control.
constexpr ns::Integer kAccessibilityTags[] = {41, 42, 43, 44, 46};

using VLNAccessoryPanelTexts::localized;

// Takes both kinds of sender, a bar item from the toolbar action and a bare view from a control
// event. Anything else gives 0, which lies in no panel's range and so does nothing.
ns::Integer tagOf(const ns::ObjectPtr& control) {
    if (auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(control)) return item->tag();
    if (auto view = std::dynamic_pointer_cast<ui::View>(control)) return view->tag();
    return 0;
}

// The control itself when it is one, else the custom view of the bar item.
template <typename T>
std::shared_ptr<T> controlOf(const ns::ObjectPtr& control) {
    if (auto item = std::dynamic_pointer_cast<ui::BarButtonItem>(control)) return std::dynamic_pointer_cast<T>(item->customView());
    return std::dynamic_pointer_cast<T>(control);
}

// Accepts null, so the result of a tag lookup can be passed in unchecked.
std::shared_ptr<ui::Stepper> stepperOf(const ui::BarButtonItemPtr& item) {
    return item ? std::dynamic_pointer_cast<ui::Stepper>(item->customView()) : nullptr;
}

}  // namespace

// ---- creation and layout ---------------------------------------------------------------------

void VLNAccessoryViewController::initQuickControlsToolbar() {
    // Makes the row once; a later call leaves it and its handlers alone, so no handler is attached
    // twice.
    if (pQuickControlsToolbar) return;
    pQuickControlsToolbar = std::make_shared<ui::Toolbar>(ui::MakeRect(0, 0, pAccessoryView->frame().width(), cRowHeight));
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    pQuickControlsToolbar->setTintColor(theme ? theme->pToolbarTintColor() : nullptr);
    // Other devices keep an empty row: the wide pad bar alone offers its button.
    if (!UIDevice_NYXAdditions::isPadInterface()) return;
    Nib::registerNib();
    auto owner = std::make_shared<VLNViewController>(ns::String(Nib::cNibName));
    auto view = owner->view();
    // Without a usable nib the row stays empty and so does pQuickControlsLandscape, which makes
    // updateQuickControlsForSize return at once.
    if (!view || view->subviews().empty()) return;
    auto file = std::dynamic_pointer_cast<ui::Toolbar>(view->subviews().front());
    if (!file) return;
    // The full set of items as the nib gives it. It is never shortened: each size change starts
    // from it, which is how dropped controls come back in a wider row.
    pQuickControlsLandscape = file->items();
    pQuickControlsToolbar->setItems(pQuickControlsLandscape);
    // Targets and handlers are attached while the row still holds the full set, because the lookup
    // by tag sees just what is in the row. Items dropped later are the same objects and keep them.
    for (ns::Integer tag : kTargetTags) bars::addTarget_action_forTag(*pQuickControlsToolbar, self(), u"executeQuickControl:", tag);
    // The name must match the action string given to the targets above, as it is what ties that
    // string to the method.
    registerAction(u"executeQuickControl:", &VLNAccessoryViewController::executeQuickControl);

    struct Arrow {
        const char16_t* image;
        const char16_t* label;
        const char16_t* hint;
    };
    const auto half = [](const Arrow& arrow) {
        return ui::Stepper::Half{ns::String(arrow.image), localized(arrow.label), localized(arrow.hint)};
    };
    const Arrow up{u"accNav_Up", u"VLN_VO_NavigateUpButton_Label", u"VLN_VO_NavigateUpButton_Hint"};
    const Arrow down{u"accNav_Down", u"VLN_VO_NavigateDownButton_Label", u"VLN_VO_NavigateDownButton_Hint"};
    const Arrow left{u"accNav_Left", u"VLN_VO_NavigateLeftButton_Label", u"VLN_VO_NavigateLeftButton_Hint"};
    const Arrow right{u"accNav_Right", u"VLN_VO_NavigateRightButton_Label", u"VLN_VO_NavigateRightButton_Hint"};
    // The handlers live in controls that this object owns through the toolbar. A strong pointer in
    // them would form a cycle and keep the bar alive for good.
    std::weak_ptr<VLNAccessoryViewController> weak = self();
    const auto onEvents = [weak](const std::shared_ptr<ui::Control>& control, unsigned events,
                                 void (VLNAccessoryViewController::*method)(const std::shared_ptr<ui::Control>&)) {
        control->addHandler_forControlEvents(
            [weak, method](ui::Control& sender) {
                // The handler gets a plain reference, while the methods want shared ownership, so
                // the pointer is recovered from the control itself.
                if (auto bar = weak.lock()) ((*bar).*method)(std::static_pointer_cast<ui::Control>(sender.shared_from_this()));
            },
            events);
    };
    // Up and left are the decreasing halves, down and right the increasing ones: tag 26 goes
    // through lines, tag 25 along the line.
    const std::tuple<ns::Integer, Arrow, Arrow> steppers[] = {{26, up, down}, {25, left, right}};
    for (const auto& [tag, decrement, increment] : steppers) {
        auto stepper = stepperOf(quickControlsToolbarButtonItemWithTag(tag));
        if (!stepper) continue;
        stepper->decrementHalf = half(decrement);
        stepper->incrementHalf = half(increment);
        onEvents(stepper, ui::ControlEventValueChanged, &VLNAccessoryViewController::accButtonRepeatDo);
    }
    // Acts once, on release inside the control, and does not repeat while held.
    if (auto item = quickControlsToolbarButtonItemWithTag(VLNAccessoryMagicViewController::cDeleteToStopTag))
        if (auto control = std::dynamic_pointer_cast<ui::Control>(item->customView()))
            onEvents(control, ui::ControlEventTouchUpInside, &VLNAccessoryViewController::accButtonRepeatDo);
    if (auto item = quickControlsToolbarButtonItemWithTag(VLNAccessoryMagicViewController::cForwardDeleteTag)) {
        if (auto control = std::dynamic_pointer_cast<ui::Control>(item->customView())) {
            onEvents(control, ui::ControlEventTouchDown, &VLNAccessoryViewController::accButtonRepeatDown);
            // All three ways a touch can end are needed. If one were left out, the undo group
            // opened on touch down would stay open and the timer would not be stopped by the
            // release.
            onEvents(control, ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel,
                     &VLNAccessoryViewController::accButtonRepeatAnyUp);
        }
    }
    // Comes last because it may take items out of the row, and the lookups above would then miss
    // them.
    updateQuickControlsForSize(UIScreen_NYXAdditions::rotatedScreenSize(false));
}

void VLNAccessoryViewController::updateQuickControlsForSize(const ui::Size& size) {
    if (!pQuickControlsToolbar || pQuickControlsLandscape.empty()) return;
    auto& row = *pQuickControlsToolbar;
    const double width = size.width;
    // A copy, so that dropping and adding items leaves the stored full set as it is.
    std::vector<ui::BarButtonItemPtr> items = pQuickControlsLandscape;
    const auto drop = [&items](const auto& tags) {
        std::erase_if(items, [&](const ui::BarButtonItemPtr& item) {
            return std::find(std::begin(tags), std::end(tags), item->tag()) != std::end(tags);
        });
    };
    // The two tests are not exclusive; below 700 both lists are dropped.
    if (width <= kNarrowWidth) drop(kNarrowDrops);
    if (width < kNarrowestWidth) drop(kNarrowestDrops);
    if (width > kWideWidth) {
        // One object at both ends: a space standing twice is resized once.
        auto edge = ui::BarButtonItem::fixedSpace((width - kFileWidth) / 4);
        items.insert(items.begin(), edge);
        items.push_back(ui::BarButtonItem::fixedSpace(edge->width()));
    }
    row.setItems_animated(items, true);
    // These gaps go into the row and not into the stored set, so they vanish with the next rebuild
    // and do not pile up. A gap is added just where its control is still there.
    for (ns::Integer tag : {25, 33, 40})
        if (row.itemWithTag(tag)) bars::insertButton_beforeButtonWithTag_animated(row, ui::BarButtonItem::fixedSpace(kControlGap), tag, false);
    bars::removeButtonWithTag_animated(row, Nib::cOldSystemGapTag, false);
    if (width <= kNarrowWidth) {
        bars::resizeFixedSpacesBy_withTag_animated(row, -2, Nib::cStepperGapTag, true);
    } else if (width > kWideWidth) {
        for (ns::Integer tag : {ns::Integer{0}, Nib::cStepperGapTag, Nib::cCursorGapTag, Nib::cUndoGapTag,
                                Nib::cCharactersGapTag, Nib::cStyleGapTag})
            bars::resizeFixedSpacesBy_withTag_animated(row, kControlGap, tag, true);
    }
    // A button that comes back with the rebuild may carry an old state, so undo and redo are set
    // again.
    updateQuickControlUndoButton();
}

bool VLNAccessoryViewController::isQuickControlsVisible() const {
    // The row may exist without being shown; what counts is whether it sits in a view.
    return pQuickControlsToolbar && pQuickControlsToolbar->superview() != nullptr;
}

// Searches the row as it is now. A control dropped for the current width gives null, so callers
// have to test the result.
ui::BarButtonItemPtr VLNAccessoryViewController::quickControlsToolbarButtonItemWithTag(ns::Integer tag) const {
    return pQuickControlsToolbar ? bars::getButtonWithTag(*pQuickControlsToolbar, tag) : nullptr;
}

// ---- carrying out a control ------------------------------------------------------------------

void VLNAccessoryViewController::executeQuickControl(const ns::ObjectPtr& control) {
    // Finds the owning panel by tag, takes it through the steps of an opening without a popover,
    // lets it act, and closes it again. pVisible is not touched. The slots are the ones the
    // openers use, so the row and the popover share one panel object.
    const ns::Integer tag = tagOf(control);
    VLNAccessoryChildViewControllerPtr owner;
    // Each panel has its own range of tags: 20 to 27 cursor, 30 to 40 magic, 41 to 49 style. A tag
    // between them, such as 28, ends in the return below.
    if (tag >= 20 && tag <= 27) {
        const ns::String nib = UIDevice_NYXAdditions::isPhonePlus() ? nibs::cCursorPlusNib : nibs::cCursorNib;
        owner = panel(pCursorViewController, nib, u"EDIT_CursorNav");
    } else if (tag >= 30 && tag <= 40) {
        owner = panel(pMagicViewController, nibs::cMagicNib, u"EDIT_Magic");
    } else if (tag >= 41 && tag <= 49) {
        owner = panel(pStyleViewController, nibs::cStyleNib, u"EDIT_Style");
    } else {
        return;
    }
    // The panel may be replaced by a popover opened below: keep it alive.
    auto keep = owner;
    // Bar and text view are set before the hooks, which may need both. The result of view() is not
    // used: the call makes sure the view exists before the panel's controls are asked for.
    owner->setPAccessoryViewController(self());
    owner->setPTextView(pTextView);
    owner->view();
    owner->willOpen();
    owner->didOpen();
    if (auto cursor = std::dynamic_pointer_cast<VLNAccessoryCursorViewController>(owner)) {
        auto stepper = controlOf<ui::Stepper>(control);
        if (stepper && (tag == VLNAccessoryCursorViewController::cStepTag || tag == VLNAccessoryCursorViewController::cLineTag)) {
            // The quick steppers move by characters whatever the panel's mode.
            const ns::Integer mode = cursor->pModeButton ? cursor->pModeButton->selectedSegmentIndex() : 0;
            if (cursor->pModeButton) cursor->pModeButton->setSelectedSegmentIndex(0);
            cursor->stepperActionCursorView(*stepper);
            if (cursor->pModeButton) cursor->pModeButton->setSelectedSegmentIndex(mode);
        }
    } else if (auto magic = std::dynamic_pointer_cast<VLNAccessoryMagicViewController>(owner)) {
        using Magic = VLNAccessoryMagicViewController;
        switch (tag) {
            case Magic::cForwardDeleteTag:
                // A control that can be held goes through the panel's own repeat step; if the
                // sender holds no such control, the plain action is carried out once.
                if (auto held = controlOf<ui::Control>(control)) magic->accButtonRepeatDo(held);
                else magic->buttonActionMagicView(tag);
                break;
            case Magic::cSpecialCharsTag:
            case Magic::cAccentsTag:
            case Magic::cBracketsTag:
                // The openers called below take their anchor from pPopoverButton, so it has to be
                // set first. A sender that is a bare view is no bar item, and its item is then
                // looked up by tag.
                pPopoverButton = std::dynamic_pointer_cast<ui::BarButtonItem>(control);
                if (!pPopoverButton) pPopoverButton = quickControlsToolbarButtonItemWithTag(tag);
                if (tag == Magic::cSpecialCharsTag) openSpecialCharsView();
                else if (tag == Magic::cAccentsTag) openEUCView();
                else openBracketView();
                break;
            case Magic::cTabTag:
            case Magic::cUndoTag:
            case Magic::cRedoTag:
            case Magic::cCaseTag:
            case Magic::cDeleteToStopTag:
                magic->buttonActionMagicView(tag);
                break;
            // Other tags of this range fall through without an action, but the closing steps below
            // still run.
            default:
                break;
        }
    } else if (auto style = std::dynamic_pointer_cast<VLNAccessoryStyleViewController>(owner)) {
        style->buttonActionStyleView(tag);
    }
    updateQuickControlButtonsAccessibility();
    owner->willClose();
    // The bracket panel marks the pair it found; those marks stay.
    if (tag != VLNAccessoryMagicViewController::cBracketsTag && pTextView) pTextView->clearHighlights();
    // The panel's range is forgotten after each control, so the next one cannot work on a range
    // from an older text or selection.
    owner->pROI = {ns::NotFound, 0};
    // The action may have changed what can be undone, so the two buttons are set afresh at the
    // end.
    updateQuickControlUndoButton();
}

void VLNAccessoryViewController::updateQuickControlUndoButton() {
    // A hidden row is left as it is; its buttons can be out of date until this runs again with the
    // row in a view.
    if (!isQuickControlsVisible()) return;
    // Without a text view both buttons come out disabled.
    auto undo = pTextView ? pTextView->undoManager() : nullptr;
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    const std::pair<ns::Integer, bool> buttons[] = {{VLNAccessoryMagicViewController::cUndoTag, undo && undo->canUndo()},
                                                    {VLNAccessoryMagicViewController::cRedoTag, undo && undo->canRedo()}};
    for (const auto& [tag, enabled] : buttons) {
        auto item = quickControlsToolbarButtonItemWithTag(tag);
        if (!item) continue;
        item->setEnabled(enabled);
        // The enabled state is set with or without a theme; just the colour depends on one.
        if (theme) item->setTintColor(enabled ? theme->pBarButtonItemEnabledTintColor() : theme->pBarButtonItemDisabledTintColor());
    }
}

void VLNAccessoryViewController::updateQuickControlButtonsAccessibility() {
    // Spares the work below when nobody can reach the buttons.
    if (!isQuickControlsVisible()) return;
    auto style = std::dynamic_pointer_cast<VLNAccessoryStyleViewController>(
        panel(pStyleViewController, nibs::cStyleNib, u"EDIT_Style"));
    if (!style) return;
    // The style panel is prepared much as for an opening, since its labels and hints are asked for
    // the current text. It may be created here, even if the user has never opened it.
    style->setPAccessoryViewController(self());
    style->setPTextView(pTextView);
    style->view();
    style->calculateROIWithoutModifyingTextView();
    style->didOpen();
    for (ns::Integer tag : kAccessibilityTags) {
        auto item = quickControlsToolbarButtonItemWithTag(tag);
        if (!item) continue;
        item->setAccessibilityLabel(style->accessibilityLabelForButtonWithTag(tag));
        item->setAccessibilityHint(style->accessibilityHintForButtonWithTag(tag));
    }
    style->willClose();
}

// ---- auto-repeat of a held control -------------------------------------------------------------

void VLNAccessoryViewController::accButtonRepeatDown(const std::shared_ptr<ui::Control>& control) {
    // Opens the undo group that accButtonRepeatAnyUp closes. All deletions made while the control
    // is held fall inside it and are undone together.
    if (pTextView) pTextView->undoManager()->beginUndoGrouping();
    // The first action comes at once on touch down, before any waiting, so a short tap acts
    // exactly once.
    accButtonRepeatDo(control);
    accButtonRepeatCancel();
    // Back to the first interval for each press; otherwise a new press would start at the speed
    // the last one had reached.
    pButtonRepeatInterval = VLNAccessoryChildViewController::cRepeatFirstInterval;
    accButtonRepeatStart(control);
}

void VLNAccessoryViewController::accButtonRepeatDo(const std::shared_ptr<ui::Control>& control) { executeQuickControl(control); }

void VLNAccessoryViewController::accButtonRepeatAnyUp(const std::shared_ptr<ui::Control>&) {
    accButtonRepeatCancel();
    // Ending a group that was never begun is an error for the undo manager, so the level is tested
    // first. This covers a release whose touch down found no text view.
    if (pTextView && pTextView->undoManager()->groupingLevel() >= 1) pTextView->undoManager()->endUndoGrouping();
}

void VLNAccessoryViewController::accButtonRepeatCancel() {
    // May be called with no timer running, as happens on the first press.
    if (!pButtonRepeatTimer) return;
    pButtonRepeatTimer->invalidate();
    pButtonRepeatTimer = nullptr;
}

void VLNAccessoryViewController::accButtonRepeatStart(const std::shared_ptr<ui::Control>& control) {
    // Both pointers are weak, so a waiting timer keeps neither the bar nor the control alive; if
    // one of them is gone, the repeat ends.
    std::weak_ptr<VLNAccessoryViewController> weak = self();
    std::weak_ptr<ui::Control> weakControl = control;
    pButtonRepeatTimer =
        ns::Timer::scheduledTimerWithTimeInterval_repeats_block(pButtonRepeatInterval, false, [weak, weakControl](ns::Timer& timer) {
            auto bar = weak.lock();
            auto held = weakControl.lock();
            if (bar && held) bar->accButtonRepeatTrigger(timer, held);
        });
}

void VLNAccessoryViewController::accButtonRepeatTrigger(ns::Timer& timer, const std::shared_ptr<ui::Control>& control) {
    // A timer that is not the current one is stopped here, and the current one is stopped by the
    // cancel that follows. Whichever fired, just one chain of repeats goes on. The timer reference
    // is not used after the cancel, which may release the object.
    if (&timer != pButtonRepeatTimer.get()) {
        ns::Log("Achtung Schutzschaltung ausgelöst!");
        timer.invalidate();
    }
    accButtonRepeatCancel();
    // When the control has lost its highlight the chain ends without a new timer, and it takes a
    // new touch down to start it again. The undo group is left to accButtonRepeatAnyUp.
    if (!control->isHighlighted()) {
        ns::Log("Button is not down anymore!");
        return;
    }
    accButtonRepeatDo(control);
    // Worked out after the action and before the new start: the first wait is
    // cRepeatFirstInterval, the second is what nextRepeatInterval makes of it, and so on.
    pButtonRepeatInterval = VLNAccessoryChildViewController::nextRepeatInterval(pButtonRepeatInterval);
    accButtonRepeatStart(control);
}
