// The bar's buttons, its item lists by device and width, the second toolbar
// row and the More panel's actions.
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"

#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

#include <algorithm>

namespace {

// One row of the button table. The slot is a pointer to member, which lets
// initAccessoryToolbarButtons build and store all the buttons in a single loop. The action is
// matched by its text, so it has to equal a name passed to registerAction, colon included.
struct ButtonSpec {
    ui::BarButtonItemPtr VLNAccessoryViewController::*slot;
    const char16_t* image;
    const char16_t* action;
    const char16_t* label;
    const char16_t* hint;
};

// The order here has no effect on the bar: getAccessoryToolbarButtonsForWidth decides which
// buttons show and in what order. A new row also needs its registerAction call below and a place
// in at least one of those lists.
const ButtonSpec kButtons[] = {
    {&VLNAccessoryViewController::pQuickControlsToolbarButton, u"accBase_QuickControls", u"toggleQuickControls:",
     u"VLN_VO_QuickControlsButton_Label", u"VLN_VO_QuickControlsButton_Hint"},
    {&VLNAccessoryViewController::pMoreButton, u"accBase_More", u"openMoreView:", u"VLN_VO_MoreButton_Label",
     u"VLN_VO_MoreButton_Hint"},
    {&VLNAccessoryViewController::pSearchToolbarButton, u"accBase_Search", u"toggleSearchToolbar:",
     u"VLN_VO_SearchPanelButton_Label", u"VLN_VO_SearchPanelButton_Hint"},
    {&VLNAccessoryViewController::pInfoViewButton, u"accBase_Info", u"openInfoView:", u"VLN_VO_InfoPanelButton_Label",
     u"VLN_VO_InfoPanelButton_Hint"},
    {&VLNAccessoryViewController::pDictionaryViewButton, u"accBase_Dic", u"openDictionaryView:",
     u"VLN_VO_DictionaryButton_Label", u"VLN_VO_DictionaryButton_Hint"},
    {&VLNAccessoryViewController::pMagicViewButton, u"accBase_Magic", u"openMagicView:",
     u"VLN_VO_MagicControlsButton_Label", u"VLN_VO_MagicControlsButton_Hint"},
    {&VLNAccessoryViewController::pEditViewButton, u"accBase_Edit", u"openStyleView:",
     u"VLN_VO_StyleControlsButton_Label", u"VLN_VO_StyleControlsButton_Hint"},
    {&VLNAccessoryViewController::pSelectionViewButton, u"accBase_Select", u"openSelectionView:",
     u"VLN_VO_SelectionControlsButton_Label", u"VLN_VO_SelectionControlsButton_Hint"},
    {&VLNAccessoryViewController::pCursorViewButton, u"accBase_Cursor", u"openCursorView:",
     u"VLN_VO_CursorControlsButton_Label", u"VLN_VO_CursorControlsButton_Hint"},
    {&VLNAccessoryViewController::pCloseButton, u"accBase_Close", u"closeKeyboard:",
     u"VLN_VO_CloseKeyboardButton_Label", u"VLN_VO_CloseKeyboardButton_Hint"},
};

using VLNAccessoryPanelTexts::localized;

}  // namespace

// Has to run before initAccessoryToolbar, which sizes the main row from this container's frame.
// The container starts one row high; replaceContainer later swaps in a new one when a second row
// comes or goes.
void VLNAccessoryViewController::initAccessoryView() {
    const double width = UIScreen_NYXAdditions::rotatedScreenSize(false).width;
    pAccessoryView = std::make_shared<VLNUIDebugView>(ui::MakeRect(0, 0, width, cRowHeight));
}

// Creates every button once, including those the current width doesn't show. Later code compares
// buttons by pointer (hasMoreButton, the reopen logic in updateToolbarForWidth), so the same
// objects must stay in use when the item list changes. Has to run before initAccessoryToolbar,
// whose item list is made of these slots.
void VLNAccessoryViewController::initAccessoryToolbarButtons() {
    auto me = self();
    for (const auto& spec : kButtons) {
        auto item = ui::BarButtonItem::initWithTitle_style_target_action(ns::String(), ui::BarButtonItemStyle::Plain, me,
                                                                         ns::String(spec.action));
        item->setTitle(std::nullopt);
        item->setImageName(ns::String(spec.image));
        // The buttons show only an image, so the label and hint are what VoiceOver has to read
        // out.
        item->setAccessibilityLabel(localized(spec.label));
        item->setAccessibilityHint(localized(spec.hint));
        // Writes the member the table row names: for the row with "openCursorView:" this sets
        // pCursorViewButton.
        this->*spec.slot = item;
    }
    registerAction(u"toggleQuickControls:", &VLNAccessoryViewController::toggleQuickControls);
    registerAction(u"toggleSearchToolbar:", &VLNAccessoryViewController::toggleSearchToolbar);
    registerAction(u"openMoreView:", &VLNAccessoryViewController::openMoreView);
    // The cast spells out the signature that takes the sender, so the right method is picked where
    // the name is overloaded.
    registerAction(u"openInfoView:", static_cast<void (VLNAccessoryViewController::*)(const ns::ObjectPtr&)>(
                                         &VLNAccessoryViewController::openInfoView));
    registerAction(u"openDictionaryView:", static_cast<void (VLNAccessoryViewController::*)(const ns::ObjectPtr&)>(
                                               &VLNAccessoryViewController::openDictionaryView));
    registerAction(u"openMagicView:", &VLNAccessoryViewController::openMagicView);
    registerAction(u"openStyleView:", &VLNAccessoryViewController::openStyleView);
    registerAction(u"openSelectionView:", &VLNAccessoryViewController::openSelectionView);
    registerAction(u"openCursorView:", &VLNAccessoryViewController::openCursorView);
    registerAction(u"closeKeyboard:", static_cast<void (VLNAccessoryViewController::*)(const ns::ObjectPtr&)>(
                                          &VLNAccessoryViewController::closeKeyboard));
}

void VLNAccessoryViewController::initAccessoryToolbar() {
    pToolbar = std::make_shared<ui::Toolbar>(pAccessoryView->frame());
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    pToolbar->setTintColor(theme ? theme->pToolbarTintColor() : nullptr);
    // The first list goes in without animation; later changes of width animate theirs in
    // updateToolbarForWidth.
    pToolbar->setItems_animated(getAccessoryToolbarButtonsForWidth(pAccessoryView->frame().width()), false);
    pAccessoryView->addSubview(pToolbar);
}

// Picks one of three lists. Only the wide pad list has the quick-controls button; a pad below
// cWidePadWidth falls through to the same narrow list as a small phone, where the More button
// stands in for search, info and dictionary. The lists share the bar's own button objects, while
// the spaces are made anew on each call.
std::vector<ui::BarButtonItemPtr> VLNAccessoryViewController::getAccessoryToolbarButtonsForWidth(double width) const {
    auto flex = ui::BarButtonItem::flexibleSpace();
    // The gap grows with the bar and is used by the wide pad list alone. The clamp keeps a
    // negative width from giving a negative space.
    auto gap = ui::BarButtonItem::fixedSpace(std::max(0.0, width) / cGapDivisor);
    const bool pad = UIDevice_NYXAdditions::isPadInterface();
    if (pad && width >= cWidePadWidth) {
        auto edge = ui::BarButtonItem::fixedSpace(cEdgeWidth);
        return {edge, pQuickControlsToolbarButton, flex, pSearchToolbarButton, gap, pInfoViewButton, gap,
                pDictionaryViewButton, gap, pMagicViewButton, gap, pEditViewButton, gap, pSelectionViewButton, gap,
                pCursorViewButton, flex, pCloseButton, edge};
    }
    if (!pad && width >= cWidePhoneWidth)
        return {pSearchToolbarButton, flex, pInfoViewButton, flex, pDictionaryViewButton, flex, pMagicViewButton, flex,
                pEditViewButton, flex, pSelectionViewButton, flex, pCursorViewButton, flex, pCloseButton};
    // Any narrower bar, down to none at all, shows the narrow list.
    return {pMoreButton, flex, pMagicViewButton, flex, pEditViewButton, flex, pSelectionViewButton, flex,
            pCursorViewButton, flex, pCloseButton};
}

// Looks at the items the toolbar holds now, not at a width, so after a change of width it is only
// right once the new list has been set.
bool VLNAccessoryViewController::hasMoreButton() const {
    for (const auto& item : pToolbar->items())
        if (item == pMoreButton) return true;
    return false;
}

// The order matters: the new item list is set first, because both the choice of the reopen button
// and the check for the quick-controls button read the toolbar's items.
void VLNAccessoryViewController::updateToolbarForWidth(double width) {
    // The rows stretch to the new width, as the keyboard stretches its
    // accessory; a negative width from outside counts as none.
    const double rowWidth = std::max(0.0, width);
    ui::Rect container = pAccessoryView->frame();
    // Origin and height are kept, so a two-row container stays two rows high and an offset from
    // addSafeAreaToKeyboardAccessory survives.
    pAccessoryView->setFrame(ui::MakeRect(container.minX(), container.minY(), rowWidth, container.height()));
    // Rows not on screen are stretched too, so they already have the right width when they are
    // shown next.
    for (const auto& row : {pToolbar, pSearchToolbar, pQuickControlsToolbar}) {
        ui::Rect frame = row->frame();
        row->setFrame(ui::MakeRect(frame.minX(), frame.minY(), rowWidth, frame.height()));
    }
    pToolbar->setItems_animated(getAccessoryToolbarButtonsForWidth(width), true);
    // A panel waiting to be reopened remembers the button it hung from, and that button may be
    // missing from the new list. Example: the info panel opened at pInfoViewButton on a wide phone
    // moves to pMoreButton when the bar turns narrow, and the branch below moves it back when the
    // bar is wide again.
    if (pAccessoryForReopen && pPopoverButtonForReopen) {
        if (hasMoreButton()) {
            if (pPopoverButtonForReopen == pDictionaryViewButton || pPopoverButtonForReopen == pInfoViewButton ||
                pPopoverButtonForReopen == pSearchToolbarButton)
                pPopoverButtonForReopen = pMoreButton;
        } else if (pPopoverButtonForReopen == pMoreButton) {
            if (pAccessoryForReopen == pDictionaryViewController) {
                pPopoverButtonForReopen = pDictionaryViewButton;
            } else if (pAccessoryForReopen == pInfoViewController) {
                pPopoverButtonForReopen = pInfoViewButton;
            } else {
                // Whatever else hung from the More button has no button of its own in a wide list.
                // Both members are cleared together, so nothing is reopened.
                pPopoverButtonForReopen = nullptr;
                pAccessoryForReopen = nullptr;
            }
        }
    }
    bool hasQuickButton = false;
    for (const auto& item : pToolbar->items()) hasQuickButton |= item == pQuickControlsToolbarButton;
    // Without its button the user could no longer toggle the row, so it goes away with the button.
    if (!hasQuickButton && secondRow() == pQuickControlsToolbar) showQuickControls(false);
}

// ---- the second row ----------------------------------------------------------------------------

std::shared_ptr<ui::Toolbar> VLNAccessoryViewController::secondRow() const {
    // Which row is up is read from the view tree, not kept in a flag. A row that is sliding away
    // therefore still counts until its completion removes it, and a row left in a replaced
    // container no longer counts.
    for (const auto& row : {pSearchToolbar, pQuickControlsToolbar})
        if (row && row->superview() == pAccessoryView) return row;
    return nullptr;
}

// Builds a new container instead of resizing the old one, so whoever holds the old view must be
// given the new one; the show path calls setupToolbarForTextView for that. The width is read
// before the old container is let go.
void VLNAccessoryViewController::replaceContainer(int rows, const std::shared_ptr<ui::Toolbar>& second) {
    const double width = pAccessoryView->frame().width();
    pToolbar->removeFromSuperview();
    if (second) second->removeFromSuperview();
    pAccessoryView = std::make_shared<VLNUIDebugView>(ui::MakeRect(0, 0, width, cRowHeight * rows));
    if (second) {
        second->setFrame(ui::MakeRect(0, 0, width, cRowHeight));
        pAccessoryView->addSubview(second);
    }
    // The second row sits on top: with two rows the main row moves down to y = cRowHeight, with
    // one it is at 0.
    pToolbar->setFrame(ui::MakeRect(0, rows == 2 ? cRowHeight : 0, width, cRowHeight));
    pAccessoryView->addSubview(pToolbar);
}

void VLNAccessoryViewController::showToolbarIOS12OrNewer_duration(const std::shared_ptr<ui::Toolbar>& toolbar, double duration) {
    if (!toolbar || secondRow() == toolbar) return;
    // The other row may still be sliding away: it leaves at once.
    if (auto other = secondRow()) other->removeFromSuperview();
    const double width = pAccessoryView->frame().width();
    // The row isn't passed along, because it needs its own start position and has to go in behind
    // the main row.
    replaceContainer(2, nullptr);
    const bool externalPhone = isExternalKeyboard() && !UIDevice_NYXAdditions::isPadInterface();
    // Normally the row starts at the main row's place, hidden behind it, and slides up to 0. On a
    // phone with an external keyboard it starts at 0, its final place.
    toolbar->setFrame(ui::MakeRect(0, externalPhone ? 0 : cRowHeight, width, cRowHeight));
    pAccessoryView->insertSubview_atIndex(toolbar, 0);
    if (pTextView) setupToolbarForTextView(*pTextView);
    // With an external keyboard on the phone the row simply stands there:
    // the bar installed it itself, so nobody needs telling.
    if (externalPhone) return;
    // Held weakly, so a running animation doesn't keep the bar alive; the completion does nothing
    // if the bar is gone.
    std::weak_ptr<VLNAccessoryViewController> weak = self();
    ui::View::animateWithDuration_delay_options_animations_completion(
        duration, 0, ui::ViewAnimationOptionNone, [toolbar, width] { toolbar->setFrame(ui::MakeRect(0, 0, width, cRowHeight)); },
        [weak, toolbar](bool) {
            auto bar = weak.lock();
            if (!bar) return;
            bar->scrollAfterKeyboardAnimation();
            ns::NotificationCenter::defaultCenter().postNotificationName_object(VLNAccessoryToolbarDidChangeNotification,
                                                                                ns::Id(std::static_pointer_cast<ns::Object>(bar)));
            if (toolbar == bar->pQuickControlsToolbar) {
                bar->updateQuickControlUndoButton();
                bar->updateQuickControlButtonsAccessibility();
                VLNAccessoryEnvironment::current().reportCategory_action_label_value(u"EDIT", u"EDIT_QuickControls", u"open",
                                                                                    std::nullopt);
            }
        });
}

// Does nothing unless this row is the one shown, so callers may ask to hide a row without checking
// first.
void VLNAccessoryViewController::hideToolbarIOS12OrNewer_duration(const std::shared_ptr<ui::Toolbar>& toolbar, double duration) {
    if (!toolbar || secondRow() != toolbar) return;
    const double width = pAccessoryView->frame().width();
    const double shift = isExternalKeyboard() ? cExternalRowShift : cRowHeight;
    // The constraint is copied now, so the animation changes the one that was in force when the
    // hide began.
    auto constraint = pTextViewBottomLayoutConstraint;
    std::weak_ptr<VLNAccessoryViewController> weak = self();
    ui::View::animateWithDuration_delay_options_animations_completion(
        duration, 0, ui::ViewAnimationOptionNone,
        [toolbar, width, constraint, shift] {
            toolbar->setFrame(ui::MakeRect(0, cRowHeight, width, cRowHeight));
            // The row gives up its space: lowering the constant lets the text reach further down
            // while the row slides behind the main one.
            if (constraint) constraint->setConstant(constraint->constant() - shift);
        },
        [weak, toolbar](bool) {
            auto bar = weak.lock();
            if (!bar) return;
            bar->layoutPage();
            // Must be read before the row is removed, since secondRow goes by the superview and
            // would no longer find it afterwards. If another row came up meanwhile, the container
            // belongs to that row and must stay two rows high.
            const bool stillShown = bar->secondRow() == toolbar;
            toolbar->removeFromSuperview();
            // Another row may have taken this one's place meanwhile.
            if (stillShown) bar->replaceContainer(1, nullptr);
            ns::NotificationCenter::defaultCenter().postNotificationName_object(VLNAccessoryToolbarDidChangeNotification,
                                                                                ns::Id(std::static_pointer_cast<ns::Object>(bar)));
            if (toolbar == bar->pQuickControlsToolbar)
                VLNAccessoryEnvironment::current().reportCategory_action_label_value(u"EDIT", u"EDIT_QuickControls", u"close",
                                                                                    std::nullopt);
        });
}

void VLNAccessoryViewController::toggleSearchToolbar(const ns::ObjectPtr&) {
    // Where the search toolbar isn't in use, the tap does nothing and an open panel stays open.
    if (!useSearchToolbar()) return;
    closeKeyboardPopover();
    showSearchToolbar(!isSearchToolbarVisible());
}

void VLNAccessoryViewController::hideSearchToolbar() { showSearchToolbar(false); }

void VLNAccessoryViewController::toggleQuickControls(const ns::ObjectPtr&) {
    // An open panel would float over the row coming up (or stay behind at a row going away).
    closeKeyboardPopover();
    showQuickControls(secondRow() != pQuickControlsToolbar);
}

void VLNAccessoryViewController::showQuickControls(bool show) {
    const ui::Rect frame = pQuickControlsToolbar->frame();
    // Only the width is corrected. The row keeps its y, so one that is in mid-slide doesn't jump.
    if (frame.width() != pAccessoryView->frame().width())
        pQuickControlsToolbar->setFrame(ui::MakeRect(0, frame.minY(), pAccessoryView->frame().width(), frame.height()));
    if (show) {
        if (secondRow() == pQuickControlsToolbar) return;
        // One second row at a time: the search row slides away first.
        if (isSearchToolbarVisible()) {
            hideSearchToolbar();
            std::weak_ptr<VLNAccessoryViewController> weak = self();
            // Showing at once would make showToolbarIOS12OrNewer_duration pull the search row out
            // in mid-slide. After the delay this method starts over: if the search row still
            // counts as visible, it hides it and waits again.
            ns::RunLoop::main().performAfterDelay(self(), u"showQuickControlsDelayed", {}, cSecondRowSwitchDelay, [weak] {
                if (auto bar = weak.lock()) bar->showQuickControls(true);
            });
            return;
        }
        showToolbarIOS12OrNewer_duration(pQuickControlsToolbar, cRowAnimationDuration);
    } else {
        hideToolbarIOS12OrNewer_duration(pQuickControlsToolbar, cRowAnimationDuration);
    }
}
