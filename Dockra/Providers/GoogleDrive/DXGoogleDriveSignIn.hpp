// One Drive sign-in, without the screen around it: its page (code flow with
// PKCE and a random state) is shown through the process's
// DXSignInAuthorizer. The redirect comes back through DXDockra::handleOpenUrl;
// only the one of the pending sign-in, with its state, is read. The code is
// exchanged, the tokens saved in the keychain item, and the end reported
// once through the finished callback. After cancelSignIn it reports nothing
// more. The storage browser's Drive screen (DXGoogleDriveAuthViewController,
// with its Cancel item) is drawn around one.
#pragma once

#include "Dockra/Core/DXPendingSignIn.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveService.hpp"

class DXGoogleDriveSignIn final : public std::enable_shared_from_this<DXGoogleDriveSignIn> {
public:
    using Finished = ns::Block<void(const std::shared_ptr<DXGoogleDriveSignIn>& signIn,
                                    const std::optional<DXGoogleDriveAuthorization>& authorization, const ns::ErrorPtr& error)>;
    static constexpr const char* cRedirectScheme = "velmora-gdrive";
    static constexpr const char* cRedirectURI = "velmora-gdrive:/oauth2redirect";

    // The service lends its client id, secret and endpoints; the authorisation is saved in `keychain`.
    DXGoogleDriveSignIn(DXGoogleDriveServicePtr service, sec::Keychain keychain, Finished finished);

    // Shows the page; false (and nothing pending) when no page can be shown.
    bool startSignIn();
    // Reads a redirect; whether it belonged to this sign-in.
    bool handleRedirectURL(const ns::URL& url);
    void cancelSignIn();

private:
    void report(const std::optional<DXGoogleDriveAuthorization>& authorization, const ns::ErrorPtr& error);
    std::shared_ptr<DXGoogleDriveSignIn> self() { return shared_from_this(); }

    DXGoogleDriveServicePtr service_;
    sec::Keychain keychain_;
    Finished finished_;
    std::unique_ptr<DXPendingSignIn> pending_;
    bool ended_ = false;
};
