// The Box sign-in screen and its page.
#include "Dockra/UI/BoxAuthorizationNavigationController.hpp"

// With a live delegate the cancel goes through the screen, which calls the same tapCancel on the
// sign-in. The direct call serves a page with no delegate set, or whose screen is gone, so the
// sign-in still hears of it.
void DXBoxAuthorizationPage::tapCancel() {
    if (auto delegate = delegate_.lock()) delegate->authorizationViewControllerDidCancel(*this);
    else signIn_->tapCancel();
}

// Without a live delegate the redirect is dropped; there is no direct path as for cancel. The
// delegate's answer is not used here.
void DXBoxAuthorizationPage::receiveRedirect(const ns::URLPtr& url) {
    if (auto delegate = delegate_.lock()) delegate->authorizationViewController_shouldLoadReceivedOAuth2RedirectRequest(*this, url);
}

std::shared_ptr<DXSignInScreen> BoxAuthorizationNavigationController::makeSignInScreen(const std::shared_ptr<DXBoxSignIn>& signIn) {
    auto controller = controllerWithPage(std::make_shared<DXBoxAuthorizationPage>(signIn));
    controller->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    return controller;
}

std::shared_ptr<BoxAuthorizationNavigationController> BoxAuthorizationNavigationController::controllerWithPage(
    const std::shared_ptr<DXBoxAuthorizationPage>& page) {
    auto controller = std::make_shared<BoxAuthorizationNavigationController>();
    controller->setViewControllers_animated({page}, false);
    // The screen owns the page through its stack, so the page keeps only a weak reference back; a
    // strong one would keep both alive for good.
    page->setDelegate(controller);
    page->signIn()->setScreen(controller);
    return controller;
}

std::shared_ptr<DXBoxAuthorizationPage> BoxAuthorizationNavigationController::page() const {
    auto controllers = viewControllers();
    // Nil for an empty stack, and also when the root is some other kind of screen.
    return controllers.empty() ? nullptr : std::dynamic_pointer_cast<DXBoxAuthorizationPage>(controllers.front());
}

bool BoxAuthorizationNavigationController::activityViewAnimating() const {
    auto root = page();
    return root && root->signIn()->isLoading();
}

void BoxAuthorizationNavigationController::authorizationViewControllerDidCancel(DXBoxAuthorizationPage& page) {
    page.signIn()->tapCancel();
}

bool BoxAuthorizationNavigationController::authorizationViewController_shouldLoadReceivedOAuth2RedirectRequest(DXBoxAuthorizationPage& page,
                                                                                                             const ns::URLPtr& url) {
    page.signIn()->receiveRedirect(url);
    // False tells the caller not to load the URL, since the sign-in has already been given it.
    return false;
}
