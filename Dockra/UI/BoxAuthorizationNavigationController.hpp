// The Box sign-in screen: a navigation controller whose root is the sign-in
// page (DXBoxAuthorizationPage) of one DXBoxSignIn, which shows the page
// through the process's authorizer and hands its redirect to the client's
// code grant. The page's cancel becomes the sign-in's cancel, posted with
// this screen as the object. The Box storage gets it through the maker that
// DXBrowserInterfaces registers (makeSignInScreen).
#pragma once

#include "Dockra/Providers/Box/DXBoxSignIn.hpp"
#include "Dockra/UI/DXSignInNavigationController.hpp"

class BoxAuthorizationNavigationController;

// The client's sign-in web page (loaded by its sign-in, which the storage
// starts once the screen is shown): reports cancel and a received redirect
// to its delegate.
class DXBoxAuthorizationPage final : public ui::ViewController {
public:
    explicit DXBoxAuthorizationPage(std::shared_ptr<DXBoxSignIn> signIn) : signIn_(std::move(signIn)) {}

    void setDelegate(const std::shared_ptr<BoxAuthorizationNavigationController>& delegate) { delegate_ = delegate; }
    // The user leaves the page.
    void tapCancel();
    // A redirect to the redirect URI reached the page.
    void receiveRedirect(const ns::URLPtr& url);

    const std::shared_ptr<DXBoxSignIn>& signIn() const { return signIn_; }

private:
    std::shared_ptr<DXBoxSignIn> signIn_;
    std::weak_ptr<BoxAuthorizationNavigationController> delegate_;
};

class BoxAuthorizationNavigationController final : public DXSignInNavigationController {
public:
    // The screen around a sign-in's page, as a form sheet (the Box storage's maker).
    static std::shared_ptr<DXSignInScreen> makeSignInScreen(const std::shared_ptr<DXBoxSignIn>& signIn);
    static std::shared_ptr<BoxAuthorizationNavigationController> controllerWithPage(const std::shared_ptr<DXBoxAuthorizationPage>& page);

    // ---- delegate of the page ----------------------------------------------------------------
    void authorizationViewControllerDidCancel(DXBoxAuthorizationPage& page);
    // Hands the redirect to the code grant; the page never loads it.
    bool authorizationViewController_shouldLoadReceivedOAuth2RedirectRequest(DXBoxAuthorizationPage& page, const ns::URLPtr& url);

    // The spinner of the navigation bar: animating while the page loads.
    bool activityViewAnimating() const;
    std::shared_ptr<DXBoxAuthorizationPage> page() const;

    ns::String className() const override { return u"BoxAuthorizationNavigationController"; }
};
