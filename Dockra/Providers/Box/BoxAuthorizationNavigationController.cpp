// The Box sign-in screen and its page.
#include "Dockra/Providers/Box/BoxAuthorizationNavigationController.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXSignInAuthorizer.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

// Runs the Box sign-in by handing the authorization URL to a shared authorizer and passing the
// outcome to the controller. present() loads the root page, which reports back through a weakly
// held delegate, so the delegate must be set before loading or nothing happens. A redirect goes on
// to the client, while a cancel becomes a notification; neither one dismisses the controller,
// which is a separate call.
void DXBoxAuthorizationPage::load() {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegate->authorizationViewControllerDidStartLoading(*this);
    auto authorizer = DXSignInAuthorizer::shared();
    if (!authorizer || !authorizationURL_) {
        // Nobody can show the page: it is left as a cancel, in a later turn.
        std::weak_ptr<DXBoxAuthorizationPage> weak = std::static_pointer_cast<DXBoxAuthorizationPage>(shared_from_this());
        // Held weakly, so a page released before that turn is not kept alive just to be cancelled.
        ns::dispatchMain([weak] {
            if (auto page = weak.lock()) page->tapCancel();
        });
        return;
    }
    const std::string redirectURI = redirectURI_;
    authorizer->presentSignInPage(authorizationURL_, ns::String(redirectURI.substr(0, redirectURI.find("://"))));
    delegate->authorizationViewControllerDidFinishLoading(*this);
}

void DXBoxAuthorizationPage::tapCancel() {
    if (auto delegate = delegate_.lock()) delegate->authorizationViewControllerDidCancel(*this);
}

void DXBoxAuthorizationPage::receiveRedirect(const ns::URLPtr& url) {
    if (auto delegate = delegate_.lock()) delegate->authorizationViewController_shouldLoadReceivedOAuth2RedirectRequest(*this, url);
}

std::shared_ptr<BoxAuthorizationNavigationController> BoxAuthorizationNavigationController::controllerWithPage(
    const std::shared_ptr<DXBoxAuthorizationPage>& page, DXBoxClientPtr client) {
    auto controller = std::make_shared<BoxAuthorizationNavigationController>();
    controller->client_ = std::move(client);
    controller->setViewControllers_animated({page}, false);
    // The controller owns the page through its stack and the page points back weakly, so the two
    // form no ownership cycle.
    page->setDelegate(controller);
    return controller;
}

std::shared_ptr<DXBoxAuthorizationPage> BoxAuthorizationNavigationController::page() const {
    auto controllers = viewControllers();
    return controllers.empty() ? nullptr : std::dynamic_pointer_cast<DXBoxAuthorizationPage>(controllers.front());
}

void BoxAuthorizationNavigationController::authorizationViewControllerDidStartLoading(DXBoxAuthorizationPage&) {
    if (activityAnimating_) return;
    activityAnimating_ = true;
}

void BoxAuthorizationNavigationController::authorizationViewControllerDidFinishLoading(DXBoxAuthorizationPage&) {
    activityAnimating_ = false;
}

void BoxAuthorizationNavigationController::authorizationViewControllerDidCancel(DXBoxAuthorizationPage&) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object(DXBoxSessionAuthorizationCancelledNotification,
                                                                        ns::Id(shared_from_this()));
}

bool BoxAuthorizationNavigationController::authorizationViewController_shouldLoadReceivedOAuth2RedirectRequest(DXBoxAuthorizationPage&,
                                                                                                             const ns::URLPtr& url) {
    if (client_) client_->handleRedirectURL(url);
    // The client has already been given the URL, so there is nothing left for the page to load.
    return false;
}

void BoxAuthorizationNavigationController::present() {
    // Set before loading, so that a dismissal during load() already counts the controller as
    // shown.
    shown_ = true;
    if (auto root = page()) root->load();
}

void BoxAuthorizationNavigationController::dismissAnimated_completion(bool animated, ns::Block<void()> completion) {
    // Nothing to take down, but the caller's completion still runs, in a later turn as in the
    // other case.
    if (!shown_) {
        if (completion) ns::dispatchMain(std::move(completion));
        return;
    }
    std::weak_ptr<BoxAuthorizationNavigationController> weak =
        std::static_pointer_cast<BoxAuthorizationNavigationController>(shared_from_this());
    // Owns the completion but not the controller, so the completion runs even if the controller is
    // gone by then. The flag is cleared first, so the completion already finds the controller
    // dismissed.
    auto finish = [weak, completion = std::move(completion)] {
        if (auto controller = weak.lock()) controller->shown_ = false;
        if (completion) completion();
    };
    if (animated) DXDispatcher::dispatchAfter_block(ui::cTransitionDuration, finish);
    else ns::dispatchMain(finish);
}
