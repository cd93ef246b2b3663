// The Drive sign-in: page, redirect, code exchange, one report.
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveSignIn.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXSignInAuthorizer.hpp"

// Carries one sign-in from showing the page to a single finished callback. startSignIn comes
// first: it creates the pending state whose values go into the page's address and against which
// handleRedirectURL checks what comes back. Only a redirect with a code leads on to the exchange
// and the keychain. Nothing resets ended_, so an instance serves one sign-in.
DXGoogleDriveSignIn::DXGoogleDriveSignIn(DXGoogleDriveServicePtr service, sec::Keychain keychain, Finished finished)
    : service_(std::move(service)), keychain_(std::move(keychain)), finished_(std::move(finished)) {}

bool DXGoogleDriveSignIn::startSignIn() {
    auto authorizer = DXSignInAuthorizer::shared();
    if (!authorizer || service_->clientId().empty()) return false;
    std::weak_ptr<DXGoogleDriveSignIn> weak = self();
    // The block is held by a member of this object, so a strong pointer in it would keep the
    // object alive through itself.
    pending_ = std::make_unique<DXPendingSignIn>([weak] {
        // No redirect came back: the user left the page.
        if (auto controller = weak.lock()) {
            controller->report(std::nullopt, NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeAuthorizationCancelled,
                                                                                               u"Google Drive - The sign-in was given up."));
        }
    });
    const DXOAuthPKCE& secrets = pending_->begin();
    ns::URLPtr page = service_->authorizationURL(cRedirectURI, secrets.state, secrets.codeChallenge);
    if (!page) {
        // Leaves nothing pending when the address cannot be built, as the false result promises.
        pending_->end();
        return false;
    }
    authorizer->presentSignInPage(page, ns::String(cRedirectScheme));
    return true;
}

bool DXGoogleDriveSignIn::handleRedirectURL(const ns::URL& url) {
    if (!pending_ || ended_) return false;
    DXSignInRedirect redirect = pending_->acceptRedirect(url);
    switch (redirect.kind) {
    case DXSignInRedirectKind::Stray:
        return false;
    case DXSignInRedirectKind::Cancelled:
        report(std::nullopt, NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeAuthorizationCancelled,
                                                                               u"Google Drive - The sign-in was declined."));
        // True although the sign-in failed: the result says whose redirect it was, not how it
        // ended.
        return true;
    case DXSignInRedirectKind::Refused:
        report(std::nullopt, NSError_Additions::dockraErrorWithCode_andMessage(
                                 DXErrorCodeAuthorizationFailed, ns::String("Google Drive refused the sign-in: " + redirect.error)));
        return true;
    case DXSignInRedirectKind::Unreadable:
        report(std::nullopt, NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeAuthorizationFailed,
                                                                               u"Google Drive - The sign-in answer could not be read."));
        return true;
    case DXSignInRedirectKind::Code: break;
    }
    std::weak_ptr<DXGoogleDriveSignIn> weak = self();
    service_->exchangeCode(redirect.code, redirect.codeVerifier, cRedirectURI,
                           [weak](const std::optional<DXGoogleDriveAuthorization>& authorization, const ns::ErrorPtr& error) {
                               auto controller = weak.lock();
                               // Checked before saving: the test in report would come too late to
                               // keep a cancelled sign-in from storing its tokens.
                               if (!controller || controller->ended_) return;
                               if (error) return controller->report(std::nullopt, error);
                               // Success is reported only once the tokens are stored; a keychain
                               // failure ends the sign-in with that error.
                               if (ns::ErrorPtr stored = authorization->save(controller->keychain_)) return controller->report(std::nullopt, stored);
                               controller->report(authorization, nullptr);
                           });
    return true;
}

void DXGoogleDriveSignIn::cancelSignIn() {
    // Set before the pending part is ended, so anything that still reaches report returns at once.
    ended_ = true;
    if (pending_) pending_->end();
}

void DXGoogleDriveSignIn::report(const std::optional<DXGoogleDriveAuthorization>& authorization, const ns::ErrorPtr& error) {
    if (ended_) return;
    // Set before the callback runs, so a cancel or second report made from within it cannot report
    // again.
    ended_ = true;
    if (pending_) pending_->end();
    if (finished_) finished_(self(), authorization, error);
}
