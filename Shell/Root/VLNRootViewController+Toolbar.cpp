// The root screen's bottom toolbar: its eight buttons and their actions, the
// 0.45 s debounce shared per group of buttons, enabling by page state and
// the layout by width (VLNToolbarLayout).
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Root/VLNToolbarLayout.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Shell/Overview/VLNOverviewViewController.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Toolkit/UIToolbar+NYXAdditions.hpp"

namespace {

// With an accepted tap at 10.00 s, another of the same group at 10.30 s is dropped, while one at
// 10.50 s goes through.
constexpr double cButtonDebounce = 0.45;
constexpr double cToolbarHeight = 44;
constexpr double cLockAfterPopoverDelay = 0.1;

// An empty date means no button of the group was used yet, so the first tap passes.
bool usedRecently(const std::optional<ns::Date>& date) {
    return date && ns::Date::now().timeIntervalSinceDate(*date) < cButtonDebounce;
}

}  // namespace

// loadView calls this after adding the pager and the page dots, so the bar lies above both in the
// view order; it then reads the bar's frame to place the dots.
void VLNRootViewController::setupToolbar() {
    pToolbar = std::make_shared<ui::Toolbar>();
    pToolbar->setAccessibilityIdentifier(u"toolbar");
    const ui::Rect bounds = view()->bounds();
    // The bar sits at the bottom edge: in a view 800 points high its top is at 800 - 44 = 756.
    pToolbar->setFrame({{0, bounds.size.height - cToolbarHeight}, {bounds.size.width, cToolbarHeight}});
    view()->addSubview(pToolbar);
    // The action names are more than labels: updateToolbarForWidth_animated compares them to find
    // the Share and Lock buttons. Renaming one here without changing it there turns that button
    // into a plain one for the layout.
    const ToolbarButton<VLNRootViewController> buttons[] = {
        {&pAddPageButton, u"New Page", u"onAddPageButtonTap:", &VLNRootViewController::onAddPageButtonTap},
        {&pOpenButton, u"Open", u"onOpenButtonTap:", &VLNRootViewController::onOpenButtonTap},
        {&pShareButton, u"Share", u"onShareButtonTap:", &VLNRootViewController::onShareButtonTap},
        {&pClosePageButton, u"Close Page", u"onRemovePageButtonTap:", &VLNRootViewController::onRemovePageButtonTap},
        {&pSettingsButton, u"Settings", u"onSettingsButtonTap:", &VLNRootViewController::onSettingsButtonTap},
        {&pEditButton, u"Edit", u"onEditDocumentButtonTap:", &VLNRootViewController::onEditDocumentButtonTap},
        {&pLockButton, u"Lock", u"onLockButtonTap:", &VLNRootViewController::onLockButtonTap},
        {&pOverviewButton, u"Overview", u"showOverviewViewController:", &VLNRootViewController::showOverviewViewController},
    };
    const auto items = makeToolbarButtons(buttons);
    pToolbar->setItems(items);
    // The key commands' actions reach the root along the responder chain.
    registerAction(u"keyCommandRootExec:", &VLNRootViewController::keyCommandRootExec);
    registerAction(u"keyCommandTextViewExec:", &VLNRootViewController::keyCommandTextViewExec);
}

// ---- buttons

void VLNRootViewController::onAddPageButtonTap(const ns::ObjectPtr&) {
    // New Page and Close Page share this date, so a close tapped right after an add is dropped as
    // well. The date is set before the work starts and only by accepted taps, so a dropped tap
    // does not lengthen the wait.
    if (usedRecently(pPageControlButtonsLastUsageDate)) return;
    pPageControlButtonsLastUsageDate = ns::Date::now();
    if (pPopoverController) dismissCurrentPopoverAnimated_withCompletion(true, nullptr);
    openNewPageWithDocument(createUntitledDocument(), VLNOpenFileModeNone);
}

void VLNRootViewController::onOpenButtonTap(const ns::ObjectPtr&) {
    // Open is refused while a page is edited; Settings below has no such check.
    if (pIsEditing || !canUserPopoverButton()) return;
    showOpenFileViewController();
    didUsePopoverButton();
}

void VLNRootViewController::onShareButtonTap(const ns::ObjectPtr&) { openShareMenuWithView(0); }

void VLNRootViewController::onRemovePageButtonTap(const ns::ObjectPtr&) {
    if (usedRecently(pPageControlButtonsLastUsageDate)) return;
    pPageControlButtonsLastUsageDate = ns::Date::now();
    if (pPopoverController) dismissCurrentPopoverAnimated_withCompletion(true, nullptr);
    auto page = currentPage();
    // Only a live page can be closed. A missing, deleted or not yet loaded one falls through to
    // the recovery below, which shows some other page instead.
    if (page && !page->isDeleted() && !page->isFault()) {
        closePage(page);
        return;
    }
    ns::Log("Warning: VLNApplication.pCurrent page is nil, isDeleted or isFault. This should not happen. We will try to resolve "
            "from this situation by navigating to any available VLNPage");
    auto context = pManagedObjectContext();
    auto first = VLNPage::fetchFirstPageFromManagedObjectContext(context);
    // Index -1 marks a blank page, which stands outside the numbering; an ordinary first page
    // means the others may have gaps to close.
    if (first && first->pIndex().value_or(0) != -1) updatePageIndicesAfterPageWasDeleted();
    // With no page left in the store, a blank one with a fresh document is made, because showPage
    // needs a page it can write to.
    if (!first) {
        first = createInvisibleBlankPage();
        first->setPDocument(createDocument());
    }
    // showPage also records this page as the application's current one, so the next tap finds a
    // usable page.
    showPage(first, first->pDocument(), ui::PageDirection::Reverse, true, nullptr);
}

void VLNRootViewController::closePage(const VLNPagePtr& page) { deletePage_animated(page, true); }

void VLNRootViewController::onSettingsButtonTap(const ns::ObjectPtr&) {
    // Open and Settings share one date: a tap on Settings within 0.45 s of opening the file screen
    // does nothing.
    if (!canUserPopoverButton()) return;
    showSettingsScreen();
    didUsePopoverButton();
}

void VLNRootViewController::onEditDocumentButtonTap(const ns::ObjectPtr&) {
    if (pPopoverController) dismissCurrentPopoverAnimated_withCompletion(true, nullptr);
    // Only a text page starts editing; the call after this runs whatever kind of page is shown.
    if (pCurrentDocumentViewController())
        if (auto text = pCurrentTextDocumentViewController()) text->beginEditing();
    enablePageViewController();
}

// Without a popover the app locks at once. With one, the popover goes without animation and the
// lock follows 0.1 s later from the run loop; the block holds the root weakly and does nothing if
// it is gone by then.
void VLNRootViewController::onLockButtonTap(const ns::ObjectPtr&) {
    if (!pPopoverController) {
        handleLockButtonTap();
        return;
    }
    dismissCurrentPopoverAnimated_withCompletion(false, nullptr);
    std::weak_ptr<VLNRootViewController> weak = self();
    ns::RunLoop::main().performAfterDelay(self(), u"handleLockButtonTap", ns::Id(), cLockAfterPopoverDelay, [weak] {
        if (auto root = weak.lock()) root->handleLockButtonTap();
    });
}

void VLNRootViewController::handleLockButtonTap() { VLNLockScreenController::getInstance()->userLocksApp(); }

void VLNRootViewController::showOverviewViewController(const ns::ObjectPtr&) {
    // A screen already presented blocks the overview, so a second quick tap cannot present it
    // twice; this takes the place of the debounce.
    if (presentedViewController()) return;
    if (UIDevice_NYXAdditions::isPadInterface() && pPopoverController && pPopoverController->isPopoverVisible())
        dismissCurrentPopoverAnimated_withCompletion(false, nullptr);
    auto overview = std::make_shared<VLNOverviewViewController>();
    overview->setPManagedObjectContext(pManagedObjectContext());
    overview->setPRootViewController(self());
    pOverviewController = overview;
    presentViewController_animated_completion(ui::NavigationController::initWithRootViewController(overview), true, nullptr);
}

bool VLNRootViewController::canUserPopoverButton() const { return !usedRecently(pPopoverButtonsLastUsageDate); }

void VLNRootViewController::didUsePopoverButton() { pPopoverButtonsLastUsageDate = ns::Date::now(); }

// ---- enabling and the look of the bar

void VLNRootViewController::updateButtons() {
    // Calls that come before setupToolbar has run find no bar and no buttons, and end here.
    if (!pToolbar) return;
    auto page = currentPage();
    // A missing page counts as blank, which switches off Share and Close Page.
    const bool blank = !page || page->pIsEmptyPage();
    const bool start = page && pStartPageEnabled && page->pIsFirstPage();
    const auto pages = VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{});
    pShareButton->setEnabled(!start && !blank);
    pClosePageButton->setEnabled(!blank);
    // The overview is off only when the single stored page is the start page or a blank one. One
    // ordinary page, or two pages of whatever kind, keep it on.
    pOverviewButton->setEnabled(!(pages.size() == 1 && (start || blank)));
    // Edit follows the controller the pager shows, while the buttons above follow the stored page.
    // It is therefore right only once the pager has its new controller, which is when
    // updatePageViewControllerWithViewController calls this.
    pEditButton->setEnabled(pCurrentTextDocumentViewController() != nullptr);
}

void VLNRootViewController::disableToolbar(bool disable) {
    if (!pToolbar) return;
    // Touches are switched off for the bar as a whole. Each button keeps its own enabled state, so
    // enabling the bar again brings back what updateButtons last set.
    pToolbar->setUserInteractionEnabled(!disable);
    if (disable) {
        pToolbar->setTintColor(ui::Color::grayColor());
        return;
    }
    auto manager = VLNThemeManager::sharedManager();
    auto theme = manager ? manager->currentTheme() : nullptr;
    pToolbar->setTintColor(theme ? theme->pToolbarTintColor() : nullptr);
}

void VLNRootViewController::configureToolbar() { updateToolbarForWidth_animated(getActualSize().width, false); }

// The size is zero until the view is loaded; asking for view() before that would load it as a side
// effect.
ui::Size VLNRootViewController::getActualSize() const { return isViewLoaded() ? const_cast<VLNRootViewController*>(this)->view()->frame().size : ui::Size{}; }

void VLNRootViewController::updateToolbarForWidth_animated(double width, bool animated) {
    if (!pToolbar) return;
    // The full set is taken once, from the items setupToolbar put in the bar; items without an
    // action, such as spaces, are left out. Later layouts start from this list and not from the
    // bar, whose items are replaced below.
    if (pFullSizeToolbarItems.empty())
        for (const auto& item : pToolbar->items())
            if (item->action()) pFullSizeToolbarItems.push_back(item);
    std::vector<VLNToolbarLayout::Role> roles;
    // One role is added per button in the same order, so an entry's button number from the layout
    // is also an index into pFullSizeToolbarItems.
    for (const auto& item : pFullSizeToolbarItems) {
        const ns::String action = item->action().value_or(ns::String());
        roles.push_back(action == u"onShareButtonTap:" ? VLNToolbarLayout::Role::Share
                        : action == u"onLockButtonTap:" ? VLNToolbarLayout::Role::Lock
                                                         : VLNToolbarLayout::Role::Plain);
    }
    const auto layout = VLNToolbarLayout::layoutForWidth(width, roles);
    // An empty layout leaves the bar's items and frame as they are.
    if (layout.entries.empty()) return;
    std::vector<std::shared_ptr<ui::BarButtonItem>> items;
    for (const auto& entry : layout.entries) {
        switch (entry.kind) {
        case VLNToolbarLayout::Entry::Kind::Button: items.push_back(pFullSizeToolbarItems[entry.button]); break;
        case VLNToolbarLayout::Entry::Kind::Fixed: items.push_back(ui::BarButtonItem::fixedSpace(entry.width)); break;
        case VLNToolbarLayout::Entry::Kind::Flexible: items.push_back(ui::BarButtonItem::flexibleSpace()); break;
        }
    }
    pToolbar->setItems_animated(items, animated);
    UIToolbar_NYXAdditions::resizeButtons(*pToolbar, layout.buttonWidth);
    // Only the width changes here; position and height stay as setupToolbar set them.
    ui::Rect frame = pToolbar->frame();
    frame.size.width = width;
    pToolbar->setFrame(frame);
}
