// The page services the root screen answers.
#include "Shell/Root/VLNRootPageServices.hpp"

#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Services/VLNSystemSearchController.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

// The root is held weakly, so a page that outlives the root screen can still call this; the
// request is then dropped.
void VLNRootPageServices::saveDocumentWithDocumentViewController(VLNDocumentViewController& page) {
    if (auto root = pRoot_.lock()) root->saveDocumentWithDocumentViewController(page);
}

// Returns a borrowed pointer. The root's controller keeps the page alive, so use it at once and do
// not store it; it is null without a root or a current page.
VLNDocumentViewController* VLNRootPageServices::getCurrentDocumentViewController() {
    auto root = pRoot_.lock();
    return root ? root->pCurrentDocumentViewController().get() : nullptr;
}

void VLNRootPageServices::disableToolbar(bool disable) {
    if (auto root = pRoot_.lock()) root->disableToolbar(disable);
}

void VLNRootPageServices::openShareMenuWithView(int view) {
    // The root takes an unsigned view number. Clamping first turns -1 into 0; a direct cast would
    // turn it into a huge index.
    if (auto root = pRoot_.lock()) root->openShareMenuWithView(static_cast<ns::UInteger>(view < 0 ? 0 : view));
}

void VLNRootPageServices::showSafariControllerWithURL_alternativeURL_reopenKeyboard(const ns::URLPtr& url, const ns::URLPtr& alternative,
                                                                                   bool reopenKeyboard) {
    if (auto root = pRoot_.lock()) root->showSafariControllerWithURL_alternativeURL_reopenKeyboard(url, alternative, reopenKeyboard);
}

std::optional<VLNScrollbarColors> VLNRootPageServices::currentScrollbarColors() const {
    auto manager = VLNThemeManager::sharedManager();
    auto theme = manager ? manager->currentTheme() : nullptr;
    // Without a manager or a current theme there is no answer at all, rather than a set of default
    // colours.
    if (!theme) return std::nullopt;
    return VLNScrollbarColors{theme->pScrollbarLightOutlineColor(), theme->pScrollbarDarkOutlineColor(), theme->pScrollbarFillColor(),
                              theme->pScrollbarThumbFillColor()};
}

void VLNRootPageServices::documentViewControllerWillDisappear(VLNDocumentViewController& page) {
    // Goes straight to the search controller, so it works even after the root is gone.
    VLNSystemSearchController::getInstance()->documentViewControllerWillDisappear(page);
}

void VLNRootPageServices::notifyVelmoraDidChange() {
    if (auto root = pRoot_.lock()) root->notifyVelmoraDidChange();
}
