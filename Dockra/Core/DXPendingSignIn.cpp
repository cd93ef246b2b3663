// Pending sign-in: secrets, redirect checks and abandonment.
#include "Dockra/Core/DXPendingSignIn.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

// Kept apart from the owner so that timers and the observer can hold it weakly: once the owner is
// destroyed, a late timer finds nothing to abandon.
struct DXPendingSignIn::State {
    ns::Block<void()> onAbandoned;
    std::optional<DXOAuthPKCE> pending;
    // Counts sign-ins, so that a timer of an earlier one never ends a later one.
    unsigned attempt = 0;

    void abandon(unsigned ofAttempt) {
        if (!pending || attempt != ofAttempt) return;
        // Cleared before the callback runs, so a second timer of the same attempt does nothing and
        // the callback may begin a new sign-in.
        pending.reset();
        if (onAbandoned) onAbandoned();
    }
};

DXPendingSignIn::DXPendingSignIn(ns::Block<void()> onAbandoned) : state_(std::make_shared<State>()) {
    state_->onAbandoned = std::move(onAbandoned);
    std::weak_ptr<State> weak = state_;
    becomeActiveObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        DXDockraDidBecomeActiveNotification, ns::Id(), [weak](const ns::Notification&) {
            auto state = weak.lock();
            if (!state || !state->pending) return;
            // The app comes back both with a redirect and without one; the
            // redirect may arrive just after, so wait a moment before giving up.
            const unsigned attempt = state->attempt;
            DXDispatcher::dispatchAfter_block(cBecomeActiveGraceSeconds, [weak, attempt] {
                if (auto later = weak.lock()) later->abandon(attempt);
            });
        });
}

DXPendingSignIn::~DXPendingSignIn() { ns::NotificationCenter::defaultCenter().removeObserver(becomeActiveObserver_); }

const DXOAuthPKCE& DXPendingSignIn::begin() {
    state_->pending = DXOAuthPKCE::generate();
    // If begin runs twice, the first timer carries 1 while the count is 2, so it leaves the second
    // sign-in alone.
    const unsigned attempt = ++state_->attempt;
    std::weak_ptr<State> weak = state_;
    DXDispatcher::dispatchAfter_block(cAbandonAfterSeconds, [weak, attempt] {
        if (auto state = weak.lock()) state->abandon(attempt);
    });
    // The reference points into the pending state and dangles once that is cleared, so callers
    // copy what they need later.
    return *state_->pending;
}

bool DXPendingSignIn::isPending() const { return state_->pending.has_value(); }

// Timers already started still fire, but find nothing pending.
void DXPendingSignIn::end() { state_->pending.reset(); }

std::optional<std::string> DXPendingSignIn::redirectParameter(const ns::URL& url, const std::string& name) {
    std::optional<ns::String> parameters = url.query();
    if (!parameters || parameters->isEmpty()) parameters = url.fragment();
    if (!parameters) return std::nullopt;
    // A dummy scheme in front lets the URL parser split query and fragment parameters alike.
    auto parts = ns::URLComponents::componentsWithString(ns::String("x:?").stringByAppendingString(*parameters));
    auto items = parts ? parts->queryItems() : std::nullopt;
    if (!items) return std::nullopt;
    for (const ns::URLQueryItem& item : *items) {
        // The first match wins; a name without a value gives an empty string, while nil means the
        // name is absent.
        if (item.name == ns::String(name)) return item.value ? item.value->UTF8String() : std::string();
    }
    return std::nullopt;
}

DXSignInRedirect DXPendingSignIn::acceptRedirect(const ns::URL& url) {
    DXSignInRedirect redirect;
    const auto state = redirectParameter(url, "state");
    // Returns before the reset, so a stray redirect leaves the real sign-in waiting.
    if (!state_->pending || !state || *state != state_->pending->state) return redirect;  // Stray
    // Copied out first, since the reset destroys the secrets.
    redirect.codeVerifier = state_->pending->codeVerifier;
    state_->pending.reset();
    // An error takes precedence over a code; "access_denied" gives Cancelled, with the error text
    // still filled in.
    if (auto error = redirectParameter(url, "error")) {
        redirect.kind = *error == "access_denied" ? DXSignInRedirectKind::Cancelled : DXSignInRedirectKind::Refused;
        redirect.error = *error;
        if (auto description = redirectParameter(url, "error_description")) redirect.error += ": " + *description;
        return redirect;
    }
    auto code = redirectParameter(url, "code");
    if (!code || code->empty()) {
        redirect.kind = DXSignInRedirectKind::Unreadable;
        return redirect;
    }
    redirect.kind = DXSignInRedirectKind::Code;
    redirect.code = *code;
    return redirect;
}
