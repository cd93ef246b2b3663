// The bookkeeping of one provider's browser sign-in: the secrets of the
// sign-in under way (state and PKCE verifier), and which redirects count.
// A redirect is read only while a sign-in is pending and only when it
// carries the pending state; reading it ends the sign-in, so a replay, a
// stray redirect from another app or page, or one with another state finds
// nothing pending and changes nothing.
//
// A sign-in that never comes back is abandoned: when the app becomes active
// again (DXDockraDidBecomeActiveNotification) and no redirect arrived within
// a second, or ten minutes after it began. `onAbandoned` then runs once.
//
// Example:
//   pPending = std::make_shared<DXPendingSignIn>([weak] { … finish with code 2 … });
//   const DXOAuthPKCE& secrets = pPending->begin();   // state and challenge into the page's address
//   … later, for a redirect URL:
//   DXSignInRedirect redirect = pPending->acceptRedirect(*url);
//   if (redirect.kind == DXSignInRedirectKind::Code) exchange(redirect.code, redirect.codeVerifier);
#pragma once

#include "Dockra/Core/DXOAuthPKCE.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Block.hpp"

#include <memory>
#include <optional>
#include <string>

enum class DXSignInRedirectKind {
    Stray,       // no sign-in pending, or not its state: ignored
    Code,        // the service granted a code
    Cancelled,   // the user declined ("error=access_denied")
    Refused,     // any other error the service sent
    Unreadable,  // the pending state, but neither a code nor an error
};

struct DXSignInRedirect {
    DXSignInRedirectKind kind = DXSignInRedirectKind::Stray;
    std::string code;
    std::string error;         // the service's error (and description) for Refused
    std::string codeVerifier;  // the pending sign-in's verifier, for the exchange
};

class DXPendingSignIn {
public:
    static constexpr double cAbandonAfterSeconds = 600.0;
    static constexpr double cBecomeActiveGraceSeconds = 1.0;

    explicit DXPendingSignIn(ns::Block<void()> onAbandoned);
    ~DXPendingSignIn();
    DXPendingSignIn(const DXPendingSignIn&) = delete;
    DXPendingSignIn& operator=(const DXPendingSignIn&) = delete;

    // Starts a sign-in with fresh secrets; a sign-in pending before is forgotten.
    const DXOAuthPKCE& begin();
    bool isPending() const;
    // Reads a redirect (parameters from the query, else the fragment); every
    // kind but Stray ends the pending sign-in.
    DXSignInRedirect acceptRedirect(const ns::URL& url);
    // Forgets the pending sign-in without calling `onAbandoned`.
    void end();

    // The parameters of a redirect, from its query or else its fragment.
    static std::optional<std::string> redirectParameter(const ns::URL& url, const std::string& name);

private:
    struct State;
    std::shared_ptr<State> state_;
    ns::ObjectPtr becomeActiveObserver_;
};
