// The open panel on the root screen: presenting it on its first screen
// (modally on a phone; on a tablet in the root's one popover, anchored to the
// Open button), the download question, and its result, which closes the
// panel and then opens the chosen file through the open flow.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Shell/Root/VLNOpenPanel.hpp"
#include "Shell/Root/VLNRootPopover.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

void VLNRootViewController::showOpenFileViewController() { showOpenFileViewControllerWithInitialViewControllerType(VLNOpenPanel::StorageList); }

void VLNRootViewController::showFavouritesViewController() { showOpenFileViewControllerWithInitialViewControllerType(VLNOpenPanel::Favourites); }

void VLNRootViewController::showRecentItemsViewController() { showOpenFileViewControllerWithInitialViewControllerType(VLNOpenPanel::RecentItems); }

void VLNRootViewController::showOpenFileViewControllerWithInitialViewControllerType(ns::Integer type) {
    auto panel = VLNOpenPanel::make();
    if (!panel) {
        ns::Log("The open panel is not available on this screen");
        return;
    }
    panel->setPInitialViewControllerType(type);
    std::weak_ptr<VLNRootViewController> weak = self();
    panel->setPCallback([weak](VLNOpenPanel& shown, const DXFilePtr& file, const std::optional<ns::Data>& contents, ns::Integer mode,
                               ns::Integer openContext) {
        if (auto root = weak.lock()) root->handleOpenFileViewController_didOpenFile_withContents_attributes(shown, file, contents, mode, openContext);
    });
    // A file already on a page is not fetched again: the panel hands it over without its bytes.
    panel->setPShouldDownloadContentsCallback([weak](const DXFilePtr& file) {
        auto root = weak.lock();
        return !root || !root->pageShowingFile(file);
    });
    auto screen = panel->viewController();
    if (!screen) {
        ns::Log("The open panel is not available on this screen");
        return;
    }
    auto navigation = ui::NavigationController::initWithRootViewController(screen);
    panel->pNavigationController = navigation;
    pOpenPanel = panel;
    if (UIDevice_NYXAdditions::isPadInterface()) {
        // One popover at a time: whatever the root shows in its popover goes first.
        if (pPopoverController) dismissCurrentPopoverAnimated_withCompletion(false, nullptr);
        pPopoverController = VLNShowRootPopover(*this, navigation, pOpenButton, [&panel, this](const std::shared_ptr<ui::PopoverController>& popover) {
            panel->setPPopoverController(popover);
            panel->setPPopoverControllerButtonItem(pOpenButton);
        });
    } else {
        presentViewController_animated_completion(navigation, true, nullptr);
    }
}

void VLNRootViewController::handleOpenFileViewController_didOpenFile_withContents_attributes(VLNOpenPanel& panel, const DXFilePtr& file,
                                                                                           const std::optional<ns::Data>& contents,
                                                                                           ns::Integer mode, ns::Integer openContext) {
    // A result of a panel that is no longer the root's is stale.
    if (pOpenPanel.get() != &panel) return;
    if (!file) {
        dismissOpenPanelThen(nullptr);
        return;
    }
    handleOpenFile(file, contents, mode, openContext);
}

void VLNRootViewController::dismissOpenPanelThen(std::function<void()> then) {
    auto panel = std::exchange(pOpenPanel, nullptr);
    std::weak_ptr<VLNRootViewController> weak = self();
    // The panel stays alive until it is off the screen.
    ns::Block<void()> finish = [weak, panel, then = std::move(then)] {
        if (weak.lock() && then) then();
    };
    auto navigation = panel ? std::exchange(panel->pNavigationController, nullptr) : nullptr;
    const bool inPopover = navigation && pPopoverController && pPopoverController->contentViewController() == navigation;
    if (inPopover || (navigation && navigation->presentingViewController())) {
        dismissPopoverOrViewController_withCompletion(navigation, std::move(finish));
        return;
    }
    // Nothing of the panel is on the screen any more (a touch outside closed
    // its popover, or another popover took its place).
    ns::dispatchMain([finish = std::move(finish)]() mutable { ns::callOnceAndClear(finish); });
}
