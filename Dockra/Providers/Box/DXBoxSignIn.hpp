// One Box sign-in in the browser page, without the screen around it: the
// page (its authorisation address and redirect URI) is shown through the
// process's DXSignInAuthorizer (a browser view in the app, stderr/stdin on
// the command line, the fake's redirect in tests); its outcome comes back as
// a "boxsdk-" redirect, which goes to the client's code grant. Leaving the
// page posts DXBoxSessionAuthorizationCancelledNotification with the screen
// as the object (this sign-in where no screen is drawn). The storage
// browser's Box screen (BoxAuthorizationNavigationController) draws its
// page around one.
#pragma once

#include "Dockra/Providers/Box/DXBoxClient.hpp"
#include "Platform/Foundation/Values/Object.hpp"

class DXBoxSignIn final : public ns::Object {
public:
    DXBoxSignIn(ns::URLPtr authorizationURL, std::string redirectURI, DXBoxClientPtr client)
        : authorizationURL_(std::move(authorizationURL)), redirectURI_(std::move(redirectURI)), client_(std::move(client)) {}

    // Shows the page through the authorizer; without one (or without an
    // address) it cannot be shown and is left as a cancel, in a later turn.
    void load();
    // The user leaves the page.
    void tapCancel();
    // A redirect to the redirect URI reached the page: handed to the code grant, never loaded.
    void receiveRedirect(const ns::URLPtr& url);
    // While the page loads (a screen's spinner turns meanwhile).
    bool isLoading() const { return loading_; }
    // The screen drawn around the page, held weakly.
    void setScreen(const ns::ObjectPtr& screen) { screen_ = screen; }

    const ns::URLPtr& authorizationURL() const { return authorizationURL_; }
    const std::string& redirectURI() const { return redirectURI_; }
    ns::String className() const override { return u"DXBoxSignIn"; }

private:
    ns::URLPtr authorizationURL_;
    std::string redirectURI_;
    DXBoxClientPtr client_;
    std::weak_ptr<ns::Object> screen_;
    bool loading_ = false;
};
