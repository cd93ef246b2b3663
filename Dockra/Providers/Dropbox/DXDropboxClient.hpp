// The Dropbox client of the process: its settings (base addresses, app key
// and secret, trusted authorities), the signed-in account's tokens in the
// keychain, the sign-in (OAuth 2 authorisation code with PKCE and a random
// state, shown through the process's DXSignInAuthorizer), the reading of
// "db-" redirects, and the one-time move of version-1 sign-ins.
//
// The sign-in page's address:
//   <web>/oauth2/authorize?client_id=KEY&response_type=code&redirect_uri=db-KEY://2/token
//       &state=S&code_challenge=C&code_challenge_method=S256&token_access_type=offline
// and the redirect comes back as db-KEY://2/token?code=…&state=S (or error=…).
#pragma once

#include "Dockra/Core/DXAccountTokenStore.hpp"
#include "Dockra/Core/DXPendingSignIn.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxAuthResult.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxUserClient.hpp"

struct DXDropboxClientSettings {
    DXDropboxEndpoints endpoints;
    std::string appKey;
    sec::SecretData appSecret;  // only the version-1 move needs it
    std::string caFile;         // PEM roots to trust instead of the system's
    // What the tokens record as their server; empty for the service itself.
    std::string endpointOverride;
};

// One sign-in of the retired version-1 interface, as its store kept it.
struct DXDropboxV1Entry {
    std::string userId;
    sec::SecretData accessToken;
    sec::SecretData accessTokenSecret;
    std::string appKey;
};

class DXDropboxClient : public std::enable_shared_from_this<DXDropboxClient> {
public:
    static constexpr const char* cKeychainService = "org.velmora.dockra.dropbox";
    // The version-1 store: items of this service, account = user id, secret =
    // {"token": …, "secret": …, "app_key": …}.
    static constexpr const char* cV1KeychainService = "org.velmora.dockra.dropbox.v1";
    static constexpr const char* cRedirectPath = "://2/token";

    DXDropboxClient(DXDropboxClientSettings settings, sec::Keychain keychain);

    // ---- set-up and the signed-in client -----------------------------------------------
    void setupWithAppKey(const std::string& appKey);
    // The client of the stored account; nil when no token is stored.
    DXDropboxUserClientPtr authorizedClient() const;
    // Removes every stored token; no authorised client afterwards.
    void unlinkAndResetClients();
    // Stores the account's tokens (replacing any other account: the storage has one).
    ns::ErrorPtr storeAccount(const std::string& accountId, const sec::SecretData& accessToken, const sec::SecretData& refreshToken);

    // ---- sign-in ---------------------------------------------------------------------------
    // Starts a sign-in: a fresh state and verifier, the page shown through
    // the authorizer. The error when there is no app key or no authorizer.
    ns::ErrorPtr authorize();
    // The page's address for these secrets.
    ns::URLPtr authorizationURL(const DXOAuthPKCE& secrets) const;
    std::string redirectScheme() const { return "db-" + settings_.appKey; }
    // Reads a "db-" redirect: nil when it cannot be read while a sign-in was
    // pending; a Stray result when none was pending or the state differs;
    // else a result that settles after the token exchange.
    std::shared_ptr<DXDropboxAuthResult> handleRedirectURL(const ns::URLPtr& url);
    DXPendingSignIn& pendingSignIn() { return *pendingSignIn_; }
    // Runs when a sign-in is given up (no redirect); set by the storage.
    void setAbandonedHandler(ns::Block<void()> handler) { abandoned_ = std::move(handler); }

    // ---- account check (the command line's token sign-in) ------------------------------------
    // users/get_current_account with that token: the account id, or the error.
    void fetchAccountIdForToken(const sec::SecretData& token, ns::Block<void(const std::string& accountId, const ns::ErrorPtr& error)> done);

    // ---- version-1 move ----------------------------------------------------------------------
    using MigrationResponse =
        ns::Block<void(bool shouldRetry, bool invalidAppKeyOrSecret, const std::vector<DXDropboxV1Entry>& unmigrated)>;
    // Exchanges every stored version-1 sign-in of this app key through
    // /2/auth/token/from_oauth1 and answers once, on the main queue.
    void checkAndPerformV1TokenMigration(MigrationResponse response, const std::string& appKey, const sec::SecretData& appSecret);
    std::vector<DXDropboxV1Entry> storedV1Entries() const;

    const DXDropboxClientSettings& settings() const { return settings_; }
    const std::shared_ptr<ns::URLSession>& session() const { return session_; }
    DXAccountTokenStore& tokenStore() { return tokenStore_; }

private:
    void exchangeCode(const std::string& code, const std::string& verifier, const std::shared_ptr<DXDropboxAuthResult>& result);
    DXDropboxEndpoints endpointsFor(const std::string& storedEndpoint) const;

    DXDropboxClientSettings settings_;
    sec::Keychain keychain_;
    DXAccountTokenStore tokenStore_;
    std::shared_ptr<ns::URLSession> session_;
    std::unique_ptr<DXPendingSignIn> pendingSignIn_;
    ns::Block<void()> abandoned_;
};

using DXDropboxClientPtr = std::shared_ptr<DXDropboxClient>;
