// The bar's search row: making it and its controller, showing and hiding it
// (with the one-time hint about replacing from the pasteboard on phones),
// and the search key commands of a hardware keyboard.
#include "Accessory/Bar/VLNAccessoryViewController.hpp"

#include "Accessory/Search/VLNAccessorySearchViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

// Builds the search row as a second toolbar for the accessory bar and drives it from buttons,
// delayed calls and hardware keys. The toolbar and its controller are made as a pair: the
// controller's template supplies the items and is then bound to the current text view. Showing is
// a sequence that may stop early, for a hint or to let the quick controls leave, and then starts
// again through showSearchToolbarDelayed(). Key commands go to the controller, except the one that
// toggles the row.
void VLNAccessoryViewController::initSearchToolbar() {
    if (pSearchToolbar || !useSearchToolbar()) return;
    pSearchToolbar = std::make_shared<ui::Toolbar>(ui::MakeRect(0, 0, pAccessoryView->frame().width(), cRowHeight));
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    pSearchToolbar->setTintColor(theme ? theme->pToolbarTintColor() : nullptr);
    pSearchViewController = VLNAccessorySearchViewController::initWithNibName_bundle();
    if (!pSearchViewController) return;
    pSearchViewController->pBar = self();
    pSearchToolbar->setItems(pSearchViewController->pToolbarTemplate->items());
    pSearchViewController->setupSearchBarFor_withToolbar(pTextView, pSearchToolbar);
    updateSearchBarForSize(UIScreen_NYXAdditions::rotatedScreenSize(false));
}

// Having a superview is what counts as shown, so a row that is built but not placed in the
// container reports false.
bool VLNAccessoryViewController::isSearchToolbarVisible() const {
    return pSearchViewController && pSearchToolbar && pSearchToolbar->superview() != nullptr;
}

void VLNAccessoryViewController::updateSearchBarForSize(const ui::Size& size) {
    if (pSearchViewController) pSearchViewController->updateSearchBarForSize(size);
}

void VLNAccessoryViewController::showSearchToolbar(bool show) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    const ns::String hintKey(cReplaceIsNewKey);
    // The hint needs a show request, the one-field layout and no stored default. The member flag
    // covers this bar's lifetime, the default later launches.
    if (!pAlertOnceSafety && show && pSearchViewController && pSearchViewController->isOneFieldVersion() &&
        defaults->objectForKey(hintKey).isNil()) {
        // Both marks are set before the alert appears, so the delayed call that follows it fails
        // the test above and goes on to show the row instead of asking again.
        defaults->setObject_forKey(ns::Id(ns::String(u"__used__")), hintKey);
        defaults->synchronize();
        pAlertOnceSafety = true;
        const ns::String title = NYXAlertLocalizedText(u"VLN_Search_ButtonReplace", u"VLN_Search_ButtonReplace");
        const ns::String message =
            ns::stringWithFormat("%@\n(\"%@\")", NYXAlertLocalizedText(u"VLN_Search_ReplaceInfoAlertMsg", u"VLN_Search_ReplaceInfoAlertMsg"),
                                 pSearchViewController->getReplaceStringShort());
        // The row comes up once the hint is read.
        std::weak_ptr<VLNAccessoryViewController> weak = self();
        NYXAlertView::showSimpleWithTitle_message_withCompletion(title, message, [weak](ns::Object&, ns::Integer) {
            if (auto bar = weak.lock()) bar->showSearchToolbarDelayed();
        });
        return;
    }
    // A row made for another width is made afresh, with its controller
    // (only while it is not on screen, so that the shown one stays put).
    if (pSearchToolbar && !isSearchToolbarVisible() && pSearchToolbar->frame().width() != pAccessoryView->frame().width()) {
        // Both pointers are cleared because initSearchToolbar() returns at once while a toolbar
        // exists. A row made 320 wide for a bar now 480 wide is replaced here.
        pSearchToolbar = nullptr;
        pSearchViewController = nullptr;
        initSearchToolbar();
    }
    if (show) {
        if (isSearchToolbarVisible() || !pSearchViewController) return;
        // Two second rows can't be up together: the quick controls are sent away first, and the
        // request is repeated 0.3 s later, which outlasts the 0.25 s row animation.
        if (secondRow() == pQuickControlsToolbar) {
            showQuickControls(false);
            std::weak_ptr<VLNAccessoryViewController> weak = self();
            ns::RunLoop::main().performAfterDelay(self(), u"showSearchToolbarDelayed", {}, cSecondRowSwitchDelay, [weak] {
                if (auto bar = weak.lock()) bar->showSearchToolbarDelayed();
            });
            return;
        }
        // Bound again at each showing, since the text view may have changed since the row was
        // made.
        pSearchViewController->setupSearchBarFor_withToolbar(pTextView, pSearchToolbar);
        showToolbarIOS12OrNewer_duration(pSearchToolbar, cRowAnimationDuration);
        return;
    }
    if (!isSearchToolbarVisible()) return;
    hideToolbarIOS12OrNewer_duration(pSearchToolbar, cRowAnimationDuration);
}

// Returns true when the command was carried out here. Command must be among the modifiers, but
// others don't exclude a match; only the e branch looks at a second one, where Alternate selects
// the replace field instead of the search field.
bool VLNAccessoryViewController::searchToolbarKeyCommandExec(const ns::ObjectPtr& keyCommand) {
    auto command = std::dynamic_pointer_cast<ui::KeyCommand>(keyCommand);
    if (!command || !(command->modifierFlags() & ui::KeyModifierCommand) || !pSearchViewController) return false;
    const ns::String& input = command->input();
    if (input == u"e") {
        if (command->modifierFlags() & ui::KeyModifierAlternate) pSearchViewController->setCurrentToReplaceField();
        else pSearchViewController->setCurrentToSearchField();
        return true;
    }
    // Toggling goes through the same entry point as the bar's button, with no sender.
    if (input == u"f") {
        toggleSearchToolbar(nullptr);
        return true;
    }
    if (input == u"g") {
        pSearchViewController->triggerSearchWithMode(VLNAccessorySearchViewController::cNextTag);
        return true;
    }
    if (input == u"t") {
        pSearchViewController->triggerReplaceWithMode(VLNAccessorySearchViewController::cReplaceFindTag);
        return true;
    }
    return false;
}
