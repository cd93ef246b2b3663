// The Box sign-in screen: a navigation controller whose root is the sign-in
// page (DXBoxAuthorizationPage). The page is shown through the process's
// DXSignInAuthorizer (a browser view in the app, stderr/stdin on the command
// line, the fake's redirect in tests); its outcome comes back as a
// "boxsdk-" redirect, which goes to the client's code grant. The screen turns
// the page's cancel into DXBoxSessionAuthorizationCancelledNotification.
//
// Headless: presenting and dismissing mark the screen shown or gone; a
// dismissal ends after the platform's transition time, and only then calls
// its completion, so a caller learns of a cancel only once the screen is gone.
#pragma once

#include "Dockra/Providers/Box/DXBoxClient.hpp"
#include "Platform/UI/NavigationController.hpp"

class BoxAuthorizationNavigationController;

// The client's sign-in web page: the authorisation address and redirect URI,
// reporting load start and end, cancel and a received redirect to its delegate.
class DXBoxAuthorizationPage final : public ui::ViewController {
public:
    DXBoxAuthorizationPage(ns::URLPtr authorizationURL, std::string redirectURI)
        : authorizationURL_(std::move(authorizationURL)), redirectURI_(std::move(redirectURI)) {}

    void setDelegate(const std::shared_ptr<BoxAuthorizationNavigationController>& delegate) { delegate_ = delegate; }
    // Loads the page through the authorizer; without one it cannot be shown and is cancelled.
    void load();
    // The user leaves the page.
    void tapCancel();
    // A redirect to the redirect URI reached the page.
    void receiveRedirect(const ns::URLPtr& url);

    const ns::URLPtr& authorizationURL() const { return authorizationURL_; }
    const std::string& redirectURI() const { return redirectURI_; }

private:
    ns::URLPtr authorizationURL_;
    std::string redirectURI_;
    std::weak_ptr<BoxAuthorizationNavigationController> delegate_;
};

class BoxAuthorizationNavigationController final : public ui::NavigationController {
public:
    static std::shared_ptr<BoxAuthorizationNavigationController> controllerWithPage(const std::shared_ptr<DXBoxAuthorizationPage>& page,
                                                                                   DXBoxClientPtr client);

    // ---- delegate of the page ----------------------------------------------------------------
    void authorizationViewControllerDidStartLoading(DXBoxAuthorizationPage& page);
    void authorizationViewControllerDidFinishLoading(DXBoxAuthorizationPage& page);
    void authorizationViewControllerDidCancel(DXBoxAuthorizationPage& page);
    // Hands the redirect to the code grant; the page never loads it.
    bool authorizationViewController_shouldLoadReceivedOAuth2RedirectRequest(DXBoxAuthorizationPage& page, const ns::URLPtr& url);

    // ---- headless presentation ---------------------------------------------------------------------
    void present();
    void dismissAnimated_completion(bool animated, ns::Block<void()> completion);
    bool isShown() const { return shown_; }
    // The spinner of the navigation bar: animating while the page loads.
    bool activityViewAnimating() const { return activityAnimating_; }
    std::shared_ptr<DXBoxAuthorizationPage> page() const;

    ns::String className() const override { return u"BoxAuthorizationNavigationController"; }

private:
    DXBoxClientPtr client_;
    bool shown_ = false;
    bool activityAnimating_ = false;
};
