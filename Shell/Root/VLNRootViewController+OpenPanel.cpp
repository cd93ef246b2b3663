// The open panel on the root screen: presenting it on its first screen,
// the download question, and its result, which closes the panel and then
// opens the chosen file through the open flow.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/Root/VLNOpenPanel.hpp"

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
    if (pPopoverController) dismissCurrentPopoverAnimated_withCompletion(false, nullptr);
    pOpenPanel = panel;
    panel->presentFromViewController(*this);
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
    auto panel = std::move(pOpenPanel);
    pOpenPanel = nullptr;
    if (!panel) {
        if (then) then();
        return;
    }
    std::weak_ptr<VLNRootViewController> weak = self();
    panel->dismissWithCompletion([weak, panel, then = std::move(then)] {
        if (weak.lock() && then) then();
    });
}
