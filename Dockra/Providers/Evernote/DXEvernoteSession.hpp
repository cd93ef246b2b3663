// The note service's shared session: the service host, the consumer key and
// secret (from the run-time options, never built in), and the sign-in. The
// auth token and the note-store address live in the keychain only, so a
// session survives restarts. Sign-in is OAuth 1.0a: temporary credentials
// from <host>/oauth with the callback "en-<consumer key>://response", the
// service's authorisation page <host>/OAuth.action shown through the
// process's DXSignInAuthorizer, and the token exchange when the callback
// comes back through DXDockra::handleOpenUrl.
//
// A callback is read only while a sign-in is pending and only when its
// oauth_token is the pending temporary token; any other is ignored. A
// callback without a verifier is the user's cancel (-2998); a failed
// transfer, or a sign-in abandoned (the app becomes active again and no
// callback follows within a second), is the transport error (-3000).
// The authentication's callback runs once, on the main thread.
#pragma once

#include "Dockra/Core/DXAccountTokenStore.hpp"
#include "Dockra/Services/Evernote/DXEvernoteNoteStore.hpp"
#include "Dockra/Services/Evernote/DXEvernoteOAuth.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <memory>
#include <optional>

struct DXEvernoteSessionSettings {
    std::string host;  // "https://…", the service's address without a path
    std::string consumerKey;
    sec::SecretData consumerSecret;
    DXEvernoteClientSettings client;
};

class DXEvernoteSession : public std::enable_shared_from_this<DXEvernoteSession> {
public:
    static constexpr const char* cKeychainService = "org.velmora.dockra.evernote";
    static constexpr const char* cAccountId = "evernote";
    static constexpr double cBecomeActiveGraceSeconds = 1.0;

    using Completion = ns::Block<void(ns::ErrorPtr error)>;

    DXEvernoteSession(DXEvernoteSessionSettings settings, sec::Keychain keychain);

    // The session of the process (the latest set up); nil before.
    static std::shared_ptr<DXEvernoteSession> sharedSession();
    static void setSharedSession(std::shared_ptr<DXEvernoteSession> session);

    bool isAuthenticated() const;
    // Signs in, or answers at once (in the next turn) with success when signed in already.
    void authenticate(Completion completion);
    // Forgets the token and the note-store address (also in the keychain).
    void logout();
    // A callback URL: false (and nothing changes) unless it belongs to the pending sign-in.
    bool handleOpenURL(const ns::URLPtr& url);
    void handleDidBecomeActive();

    // Signs in with a token the user already has: asks the user store for
    // the note-store address, then keeps both.
    void authenticateWithToken(const sec::SecretData& token, Completion completion);

    // A note store bound to the session; nil when not signed in.
    DXEvernoteNoteStorePtr createNoteStore() const;

    std::string callbackScheme() const { return "en-" + settings_.consumerKey; }
    const DXEvernoteSessionSettings& settings() const { return settings_; }
    bool isSigningIn() const { return pending_.has_value(); }

private:
    struct Pending {
        std::string token;
        sec::SecretData tokenSecret;
        bool pageShown = false;
        unsigned generation = 0;
    };
    void finish(ns::ErrorPtr error);
    void temporaryCredentialsAnswered(std::string body, ns::ErrorPtr error);
    void exchange(const std::string& verifier);
    void exchangeAnswered(std::string body, ns::ErrorPtr error);
    ns::ErrorPtr keep(const sec::SecretData& token, const std::string& noteStoreUrl);
    // GET <host>/oauth with the signed query; the body or the transport error, on the main thread.
    void requestOAuth(DXOAuth1Parameters parameters, std::string_view tokenSecret, ns::Block<void(std::string, ns::ErrorPtr)> done);

    DXEvernoteSessionSettings settings_;
    DXAccountTokenStore tokens_;
    std::shared_ptr<ns::URLSession> session_;
    std::optional<DXAccountTokens> current_;
    std::optional<Pending> pending_;
    unsigned generation_ = 0;
    std::vector<Completion> completions_;
};

using DXEvernoteSessionPtr = std::shared_ptr<DXEvernoteSession>;
