// Panels in popovers: the openers, opening and closing, the reopen after a
// size or keyboard change, the resize, and pushing the text up above a
// popover that opens upwards from a bar at the bottom of the screen.
#include "Accessory/Bar/VLNAccessoryViewController.hpp"

#include "Accessory/Panels/VLNAccessoryCursorViewController.hpp"
#include "Accessory/Panels/VLNAccessoryMoreViewController.hpp"
#include "Accessory/Panels/VLNAccessorySelectionViewController.hpp"
#include "Accessory/Panels/VLNAccessoryStyleViewController.hpp"
#include "Accessory/Panels/VLNAccessoryBracketViewController.hpp"
#include "Accessory/Panels/VLNAccessoryEUCViewController.hpp"
#include "Accessory/Panels/VLNAccessoryMagicViewController.hpp"
#include "Accessory/Panels/VLNAccessoryMoreViewController.hpp"
#include "Accessory/Panels/VLNAccessorySpecialCharsViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPlaceholderViewController.hpp"
#include "Accessory/Panels/VLNAccessoryInfoViewController.hpp"
#include "Accessory/Panels/VLNAccessorySpeechViewController.hpp"
#include "Accessory/Panels/VLNAccessoryDictionaryViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

namespace nibs = VLNAccessoryPanelNibs;

// Fills the slot on first use and returns a reference to it, so a panel is built once and keeps
// its state between openings. Both name arguments count just for the call that finds the slot
// empty: a later call with another nib name still gets the panel already there. A nib name that
// matches no branch ends in a placeholder panel, the one kind that takes usageName.
VLNAccessoryChildViewControllerPtr& VLNAccessoryViewController::panel(VLNAccessoryChildViewControllerPtr& slot,
                                                                      const ns::String& nibName,
                                                                      const ns::String& usageName) {
    if (!slot) {
        // Comes before the panel is built, since the constructors below may need their nib by
        // name.
        nibs::registerNibs();
        if (nibName == nibs::cMoreNib) slot = std::make_shared<VLNAccessoryMoreViewController>();
        else if (nibName == nibs::cCursorNib || nibName == nibs::cCursorPlusNib)
            slot = std::make_shared<VLNAccessoryCursorViewController>(nibName);
        else if (nibName == nibs::cSelectionNib) slot = std::make_shared<VLNAccessorySelectionViewController>();
        else if (nibName == nibs::cStyleNib) slot = std::make_shared<VLNAccessoryStyleViewController>();
        else if (nibName == nibs::cMagicNib) slot = std::make_shared<VLNAccessoryMagicViewController>();
        else if (nibName == nibs::cEUCNib) slot = std::make_shared<VLNAccessoryEUCViewController>();
        else if (nibName == nibs::cBracketNib) slot = std::make_shared<VLNAccessoryBracketViewController>();
        else if (nibName == nibs::cSpecialCharsNib) slot = std::make_shared<VLNAccessorySpecialCharsViewController>();
        else if (nibName == nibs::cInfoNib || nibName == nibs::cInfoPlusNib)
            slot = std::make_shared<VLNAccessoryInfoViewController>(nibName);
        else if (nibName == nibs::cSpeechNib) slot = std::make_shared<VLNAccessorySpeechViewController>();
        else if (nibName == nibs::cDictionaryNib) slot = std::make_shared<VLNAccessoryDictionaryViewController>();
        else slot = std::make_shared<VLNAccessoryPlaceholderViewController>(nibName, usageName);
    }
    return slot;
}

// Reads the panel from the popover itself, so no second record of the open panel can get out of
// step. Gives null without a popover, and also when its content is not an accessory panel.
VLNAccessoryChildViewControllerPtr VLNAccessoryViewController::openPanel() const {
    return pPopoverController ? std::dynamic_pointer_cast<VLNAccessoryChildViewController>(pPopoverController->contentViewController())
                              : nullptr;
}

// ---- openers ---------------------------------------------------------------------------------

namespace {

// Gives null for a sender that is not a bar button item, so the button handed to the opening can
// be null.
ui::BarButtonItemPtr asItem(const ns::ObjectPtr& sender) { return std::dynamic_pointer_cast<ui::BarButtonItem>(sender); }

}  // namespace

// The nib is picked by device, but it takes effect just once, because panel() ignores the name as
// soon as the slot is filled. executeQuickControl makes the same choice for the same slot; keep
// the two alike, or the nib would depend on which of them ran first.
void VLNAccessoryViewController::openCursorView(const ns::ObjectPtr& sender) {
    const ns::String nib = UIDevice_NYXAdditions::isPhonePlus() ? nibs::cCursorPlusNib : nibs::cCursorNib;
    openKeyboardPopoverWith_onButton(panel(pCursorViewController, nib, u"EDIT_CursorNav"), asItem(sender));
}

void VLNAccessoryViewController::openSelectionView(const ns::ObjectPtr& sender) {
    openKeyboardPopoverWith_onButton(panel(pSelectionViewController, nibs::cSelectionNib, u"EDIT_Selection"), asItem(sender));
}

void VLNAccessoryViewController::openMagicView(const ns::ObjectPtr& sender) {
    openKeyboardPopoverWith_onButton(panel(pMagicViewController, nibs::cMagicNib, u"EDIT_Magic"), asItem(sender));
}

void VLNAccessoryViewController::openStyleView(const ns::ObjectPtr& sender) {
    openKeyboardPopoverWith_onButton(panel(pStyleViewController, nibs::cStyleNib, u"EDIT_Style"), asItem(sender));
}

void VLNAccessoryViewController::openMoreView(const ns::ObjectPtr& sender) {
    openKeyboardPopoverWith_onButton(panel(pMoreViewController, nibs::cMoreNib, u"EDIT_More"), asItem(sender));
}

void VLNAccessoryViewController::openInfoView(const ns::ObjectPtr& sender) {
    // Nib choice and resizeable flag belong to the creation; later openings go straight to the
    // popover with the panel as it stands.
    if (!pInfoViewController) {
        const ns::String nib = UIDevice_NYXAdditions::isPhone6OrPlus() ? nibs::cInfoPlusNib : nibs::cInfoNib;
        panel(pInfoViewController, nib, u"EDIT_Info");
        if (UIDevice_NYXAdditions::isPhoneInterface()) pInfoViewController->pResizeable = true;
    }
    openKeyboardPopoverWith_onButton(pInfoViewController, asItem(sender));
}

// Hangs the info panel on the button of the popover now open. Since that button is still set, the
// opening first closes the old panel and then shows this one in the same place.
void VLNAccessoryViewController::openInfoView() { openInfoView(pPopoverButton); }

// The slot has the base type, so the panel is cast back for callers that need the dictionary's own
// interface. The resizeable flag is set again on every call, which does no harm to an existing
// panel.
std::shared_ptr<VLNAccessoryDictionaryViewController> VLNAccessoryViewController::dictionaryPanel() {
    panel(pDictionaryViewController, nibs::cDictionaryNib, u"EDIT_Dic")->pResizeable = true;
    return std::dynamic_pointer_cast<VLNAccessoryDictionaryViewController>(pDictionaryViewController);
}

void VLNAccessoryViewController::openDictionaryView(const ns::ObjectPtr& sender) {
    openKeyboardPopoverWith_onButton(dictionaryPanel(), asItem(sender));
}

void VLNAccessoryViewController::openDictionaryView() {
    // An open popover's button wins, so a dictionary called up from the More panel replaces that
    // panel on the same button. With no popover open, the More button is used if the bar has one,
    // else the dictionary's own button.
    ui::BarButtonItemPtr button = pPopoverButton ? pPopoverButton : (hasMoreButton() ? pMoreButton : pDictionaryViewButton);
    openDictionaryView(button);
}

void VLNAccessoryViewController::openBracketView() {
    // This opener and the three below it take pPopoverButton as their anchor. It must have been
    // set before: either a popover is open, or executeQuickControl has stored the button of the
    // row.
    panel(pBracketViewController, nibs::cBracketNib, u"EDIT_Bracket")->pResizeable = true;
    openKeyboardPopoverWith_onButton(pBracketViewController, pPopoverButton);
}

void VLNAccessoryViewController::openEUCView() {
    panel(pEUCViewController, nibs::cEUCNib, u"EDIT_Diacritic")->pResizeable = true;
    openKeyboardPopoverWith_onButton(pEUCViewController, pPopoverButton);
}

void VLNAccessoryViewController::openSpecialCharsView() {
    panel(pSpecialCharsViewController, nibs::cSpecialCharsNib, u"EDIT_SpecialChar")->pResizeable = true;
    openKeyboardPopoverWith_onButton(pSpecialCharsViewController, pPopoverButton);
}

void VLNAccessoryViewController::openSpeechView() {
    openKeyboardPopoverWith_onButton(panel(pSpeechViewController, nibs::cSpeechNib, u"EDIT_Speech"), pPopoverButton);
}

// ---- open and close --------------------------------------------------------------------------

void VLNAccessoryViewController::openKeyboardPopoverWith_onButton(const VLNAccessoryChildViewControllerPtr& panel,
                                                                  const ui::BarButtonItemPtr& button) {
    if (!panel) return;
    // Both arguments are references and may refer to members of this object. openBracketView, for
    // one, passes pPopoverButton itself, which the cleanup of the old popover sets to null. The
    // copies keep panel and button alive past closeKeyboardPopover.
    auto keepPanel = panel;
    auto keepButton = button;
    // The text view takes the focus even when the tap turns out to close the open panel.
    if (pTextView && !pTextView->isFirstResponder()) pTextView->becomeFirstResponder();
    if (pPopoverController) {
        // Asked before the closing, because afterwards there is no popover left to read the panel
        // from.
        auto open = openPanel();
        closeKeyboardPopover();
        // A second tap on the open panel's button only closes it.
        if (open == panel) return;
    }
    // Set after the closing, whose cleanup would otherwise wipe it again.
    pPopoverButton = keepButton;
    // The panel gets its bar and text view before the hooks below run, so that these can work on
    // the current text. The two counters start at 0 for each opening; the cleanup reports the
    // usage count of this opening alone.
    panel->setPAccessoryViewController(self());
    panel->setPTextView(pTextView);
    panel->pGA_UsageCount = 0;
    panel->pGA_RepeatingButton = 0;
    // Both calls stand before the frame is read for the popover's content size. A size they change
    // would otherwise not show until the next resize.
    panel->shouldResizeIfNeeded();
    panel->willOpen();
    pPopoverController = std::make_shared<VLNPopoverController>(panel);
    pPopoverController->setDelegate(self());
    pPopoverController->setPopoverContentSize(panel->view()->frame().size);
    pPopoverController->pPresentOnKeyboard = true;
    pPopoverController->setContainerViewProperties(improveContainerViewProperties(ui::PopoverController::defaultContainerViewProperties()));
    // Touches on the toolbar pass through to it while the popover is open. That is what lets a
    // second tap on the same button reach the check above and close the panel.
    pPopoverController->setPassthroughViews({pToolbar});
    // With an external keyboard the arrow points down and the panel stands above the bar;
    // otherwise it points up and the panel hangs below it.
    pPopoverController->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(
        keepButton, isExternalKeyboard() ? ui::PopoverArrowDirectionDown : ui::PopoverArrowDirectionUp, true);
    panel->pVisible = true;
    panel->didOpen();
    if (pTextView) VLNAccessoryEnvironment::current().updatePredictionMenu(*pTextView);
    // Must follow the presentation, as pushupValue reads the position of the popover's view.
    pushup();
}

void VLNAccessoryViewController::closeKeyboardPopover() {
    if (!pPopoverController) return;
    // Taken before the dismissal and handed on, so the cleanup does not depend on what the popover
    // still holds afterwards.
    auto panel = openPanel();
    pPopoverController->dismissPopoverAnimated(false);
    controllerCloseCleanup(panel);
}

// Common end of both ways to close, by closeKeyboardPopover and by the popover's own report. It
// accepts a null panel and then still clears the highlights, the push-up and the popover members.
void VLNAccessoryViewController::controllerCloseCleanup(const VLNAccessoryChildViewControllerPtr& panel) {
    if (panel) {
        panel->willClose();
        panel->pVisible = false;
    }
    if (pTextView) pTextView->clearHighlights();
    if (panel) panel->pROI = ns::Range::none();
    restorePushup();
    // From here on openPanel gives null. The prediction menu is updated at the very end so that it
    // finds the popover already gone.
    pPopoverController = nullptr;
    pPopoverButton = nullptr;
    // An opening in which nothing was used leaves the count at 0 and is not reported.
    if (panel && panel->pGA_UsageCount > 0)
        VLNAccessoryEnvironment::current().reportCategory_action_label_value(u"EDIT", panel->pGA_Action, u"use",
                                                                            static_cast<ns::Integer>(panel->pGA_UsageCount));
    if (pTextView) VLNAccessoryEnvironment::current().updatePredictionMenu(*pTextView);
}

void VLNAccessoryViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover) {
    if (&popover != pPopoverController.get()) ns::Log("Not the controller we know!");
    // The popover has closed itself, so just the cleanup is left to do. openPanel is evaluated
    // first, while pPopoverController is still set.
    controllerCloseCleanup(openPanel());
}

void VLNAccessoryViewController::closeKeyboardPopoverAndPrepareForReopen() {
    // Returning here leaves an earlier saved pair untouched. If a second size change comes before
    // the reopening, the first one's panel and button are still remembered.
    if (!pPopoverController) return;
    pAccessoryForReopen = openPanel();
    // Saved before the closing, which sets pPopoverButton to null.
    pPopoverButtonForReopen = pPopoverButton;
    closeKeyboardPopover();
}

void VLNAccessoryViewController::reopenKeyboardPopover() {
    // Does nothing without a saved pair, so a reopening that fires twice opens the panel once.
    // Otherwise the second call would count as a second tap and close it.
    if (!pAccessoryForReopen || !pPopoverButtonForReopen) return;
    auto panel = pAccessoryForReopen;
    auto button = pPopoverButtonForReopen;
    // Cleared first: the opening asks isPopoverOpen through the prediction menu.
    pAccessoryForReopen = nullptr;
    pPopoverButtonForReopen = nullptr;
    openKeyboardPopoverWith_onButton(panel, button);
}

void VLNAccessoryViewController::resizeKeyboardPopover(const ui::Size& size) {
    if (!pPopoverController) return;
    const ui::Size current = pPopoverController->popoverContentSize();
    // An unchanged size ends here, without moving the popover or laying out the page again.
    if (size.width == current.width && size.height == current.height) return;
    pPopoverController->setPopoverContentSize(size);
    pPopoverController->reposition();
    // The popover's top edge may have moved with the new size. The page is laid out again just
    // when the push-up would really change; pushup itself does nothing without an external
    // keyboard.
    if (pTextViewBottomLayoutConstraint && pTextViewBottomLayoutConstraint->constant() != pushupValue()) pushup();
}

bool VLNAccessoryViewController::isDictionaryOpen() const {
    // The first test is needed: with neither a dictionary panel nor a popover, the comparison
    // would be null against null and come out true.
    return pDictionaryViewController && openPanel() == pDictionaryViewController;
}

bool VLNAccessoryViewController::isPopoverArrowDown() const {
    return pPopoverController && pPopoverController->popoverArrowDirection() == ui::PopoverArrowDirectionDown;
}

ui::PopoverContainerViewProperties VLNAccessoryViewController::improveContainerViewProperties(
    ui::PopoverContainerViewProperties properties) {
    // The properties come in by value, and without a theme they go back unchanged.
    if (auto theme = VLNThemeManager::sharedManager()->currentTheme()) properties.tintColor = theme->pToolbarTintColor();
    return properties;
}

// ---- push-up ---------------------------------------------------------------------------------

double VLNAccessoryViewController::pushupValue() const {
    // The space from the popover's top edge to the bottom of the screen, less the margin. On a
    // screen 768 high with the popover's top at 400 this is 368 - cPushupMargin. Without a popover
    // view the top counts as 0.
    const double screenHeight = UIScreen_NYXAdditions::rotatedScreenSize(true).height;
    auto view = pPopoverController ? pPopoverController->view() : nullptr;
    return screenHeight - (view ? view->frame().minY() : 0) - cPushupMargin;
}

void VLNAccessoryViewController::pushup() {
    if (!isExternalKeyboard() || !pTextViewBottomLayoutConstraint) return;
    // The saved constant may itself be 0, so a flag of its own says that a
    // push-up is in force.
    if (!pPushupActive) {
        // Saved on the first push-up alone. If the constant is 0, a push-up sets 300 and a resize
        // later sets 350, the saved value stays 0; saving each time would bring back 300 on
        // closing.
        pConstraintPushupRestoreValue = pTextViewBottomLayoutConstraint->constant();
        pPushupActive = true;
    }
    pTextViewBottomLayoutConstraint->setConstant(pushupValue());
    // Laid out before the scrolling, so that the selection is brought into view within the new
    // height of the text.
    layoutPage();
    if (pTextView) pTextView->scrollRangeToVisible(pTextView->selectedRange());
}

void VLNAccessoryViewController::restorePushup() {
    // The cleanup calls this on every closing, so it has to return quietly when no push-up was
    // made.
    if (!pPushupActive) return;
    if (pTextViewBottomLayoutConstraint) pTextViewBottomLayoutConstraint->setConstant(pConstraintPushupRestoreValue);
    layoutPage();
    pConstraintPushupRestoreValue = 0;
    pPushupActive = false;
}

// ---- size transitions ------------------------------------------------------------------------

void VLNAccessoryViewController::willTransitionToSize(const ui::Size& size) {
    pIsResizing = true;
    // The popover goes before the bars change, as it hangs on a button of a bar that is about to
    // be rearranged.
    closeKeyboardPopoverAndPrepareForReopen();
    updateToolbarForWidth(size.width);
    updateQuickControlsForSize(size);
    updateSearchBarForSize(size);
    VLNAccessoryEnvironment::current().prepareMenuForSizeChange();
}

void VLNAccessoryViewController::didTransitionToSize(const ui::Size&) {
    ns::Log("reloadInputViews!");
    if (pTextView) pTextView->reloadInputViews();
    auto& loop = ns::RunLoop::main();
    auto me = self();
    std::weak_ptr<VLNAccessoryViewController> weak = me;
    // Delayed, so that the panel comes back after the input views were reloaded. The block holds
    // the bar weakly and does nothing if the bar is gone by then.
    loop.performAfterDelay(me, u"reopenKeyboardPopover", {}, cReopenDelay, [weak] {
        if (auto bar = weak.lock()) bar->reopenKeyboardPopover();
    });
    // Drops the cleanup still waiting from an earlier size change, so that a quick series ends in
    // one cleanup after the last change. It has to stand before the new request, which it would
    // cancel as well.
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(me, u"didResizeCleanup", {});
    loop.performAfterDelay(me, u"didResizeCleanup", {}, cResizeCleanupDelay, [weak] {
        if (auto bar = weak.lock()) bar->didResizeCleanup();
    });
}
