// The Drive sign-in screen, headless: a view controller with the Cancel item
// the storage puts on it, whose page (code flow with PKCE and a random
// state) is shown through the process's DXSignInAuthorizer. The redirect
// comes back through DXDockra::handleOpenUrl; only the one of the pending
// sign-in, with its state, is read. The code is exchanged, the tokens saved
// in the keychain item, and the end reported once through the finished
// callback. After cancelSignIn it reports nothing more.
#pragma once

#include "Dockra/Core/DXPendingSignIn.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveService.hpp"
#include "Platform/UI/ViewController.hpp"

class DXGoogleDriveAuthViewController final : public ui::ViewController {
public:
    using Finished = ns::Block<void(const std::shared_ptr<DXGoogleDriveAuthViewController>& controller,
                                    const std::optional<DXGoogleDriveAuthorization>& authorization, const ns::ErrorPtr& error)>;
    static constexpr const char* cRedirectScheme = "velmora-gdrive";
    static constexpr const char* cRedirectURI = "velmora-gdrive:/oauth2redirect";

    // The service lends its client id, secret and endpoints; the authorisation is saved in `keychain`.
    DXGoogleDriveAuthViewController(DXGoogleDriveServicePtr service, sec::Keychain keychain, Finished finished);

    // Shows the page; false (and nothing pending) when no page can be shown.
    bool startSignIn();
    // Reads a redirect; whether it belonged to this sign-in.
    bool handleRedirectURL(const ns::URL& url);
    void cancelSignIn();
    // The hook that would take the screen off its stack does nothing: the storage dismisses the whole navigation.
    void popView() {}
    // On a large screen the page is centred: the offset that centres content of this size in the view.
    static std::pair<double, double> centeredContentOffset(double contentWidth, double contentHeight, double viewWidth, double viewHeight);

    // Forwards the Cancel item's action.
    void setCancelAction(ns::Block<void(const ns::ObjectPtr& sender)> action);

    ns::String className() const override { return u"DXGoogleDriveAuthViewController"; }

private:
    void report(const std::optional<DXGoogleDriveAuthorization>& authorization, const ns::ErrorPtr& error);
    std::shared_ptr<DXGoogleDriveAuthViewController> self() {
        return std::static_pointer_cast<DXGoogleDriveAuthViewController>(shared_from_this());
    }

    DXGoogleDriveServicePtr service_;
    sec::Keychain keychain_;
    Finished finished_;
    std::unique_ptr<DXPendingSignIn> pending_;
    bool ended_ = false;
};
