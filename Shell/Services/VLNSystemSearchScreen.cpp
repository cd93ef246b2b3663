// Clearing the screen before a search result acts, with the retry while locked.
#include "Shell/Services/VLNSystemSearchScreen.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Application.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

namespace {

// Takes down whatever the root controller presents, then scrolls to a page, opens the overview or
// opens a web address. Each request goes through clear(), which fails on a refusal or once the
// weakly held root is gone. A page request that fails re-arms itself on the main run loop; the
// overview and web requests get a single attempt and are dropped.
bool defaultRefusal() {
    if (!ui::Application::sharedApplication().shownAlerts().empty()) return true;
    return VLNLockScreenController::getInstance()->isLocked();
}

}  // namespace

bool VLNSystemSearchScreen::clear() {
    // A rule set in pRefusesClearing replaces the default one entirely; the two are not combined.
    if (pRefusesClearing ? pRefusesClearing() : defaultRefusal()) return false;
    auto root = pRoot_.lock();
    if (!root) return false;
    if (root->presentedViewController()) root->dismissViewControllerAnimated_completion(false, nullptr);
    return true;
}

// Tries at once and then after each delay: a count of 10 gives eleven attempts, the last about 5 s
// after the request.
void VLNSystemSearchScreen::scrollWithRetries(const VLNPagePtr& page, int retriesLeft) {
    if (clear()) {
        // The page may have been deleted during the wait; without a managed object context it is
        // no longer scrolled to, and the retries end.
        if (auto root = pRoot_.lock(); root && page && page->managedObjectContext()) root->manuallyScrollToPage(page);
        return;
    }
    if (retriesLeft <= 0) {
        ns::Log("VLNSystemSearchScreen: the screen stayed locked, the page is not shown");
        return;
    }
    auto self = std::static_pointer_cast<VLNSystemSearchScreen>(shared_from_this());
    // The block holds this object and the page strongly, so both live until the last attempt.
    ns::RunLoop::main().performAfterDelay(self, u"scrollToPage:", ns::Id(), cRetryInterval,
                                          [self, page, retriesLeft] { self->scrollWithRetries(page, retriesLeft - 1); });
}

void VLNSystemSearchScreen::dismissPresentedAndScrollToPage(const VLNPagePtr& page) { scrollWithRetries(page, cRetryCount); }

void VLNSystemSearchScreen::dismissPresentedAndShowOverview() {
    if (!clear()) return;
    ++pOverviewRequests;
    if (auto root = pRoot_.lock()) root->showOverviewViewController(nullptr);
}

void VLNSystemSearchScreen::dismissPresentedAndShowWebBrowser(const ns::URLPtr& url) {
    if (!clear()) return;
    pLastWebBrowserURL = url;
    if (auto root = pRoot_.lock()) root->showWebBrowserViewControllerWithURL(url);
}
