// Shows a cloud service's sign-in page, for every provider that signs in
// with OAuth 2 in a browser. Whatever the page ends with (a code, a refusal,
// a cancel) comes back to the app as a redirect URL of the provider's own
// scheme, which reaches the provider through DXDockra::handleOpenUrl. The app
// shows the page in a browser view; the command line prints the address and
// reads the redirect back; tests follow their fake's redirect.
#pragma once

#include "Platform/Foundation/Services/URL.hpp"

#include <memory>

class DXSignInAuthorizer {
public:
    virtual ~DXSignInAuthorizer() = default;
    // Shows the page; `redirectScheme` is the scheme the outcome comes back
    // with ("db-<app key>"). Must not call back into the provider inside the call.
    virtual void presentSignInPage(const ns::URLPtr& page, const ns::String& redirectScheme) = 0;

    // The authorizer of the process; nil until one is installed (no sign-in
    // page can be shown then, and a sign-in fails as an authorisation error).
    static std::shared_ptr<DXSignInAuthorizer> shared();
    static void setShared(std::shared_ptr<DXSignInAuthorizer> authorizer);
};
