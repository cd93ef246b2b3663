// The Box API client of the process with its OAuth 2 context: the settings
// (base addresses, client id and secret, trusted authorities), the tokens
// (the access token only in memory, the refresh token also in the keychain),
// every call signed "Bearer", the code and refresh grants, and the sign-in
// page's address. Call results and the context's announcements arrive on the
// client's own serial worker queue, never on the main thread; callers hop to
// the main queue before they touch their state.
//
// A call answered 401 with an invalid_token challenge fails with one of the
// expired-token codes: 20000 when the call was queued to run again after a
// token refresh (its second result comes to the same callback), 20001 when
// it cannot be repeated (uploads and downloads), 20002 when it had already
// been repeated once (no refresh then). 20000 and 20001 start the refresh
// grant, which announces *tokens refreshed* or *refresh error*.
//
// Sign-in: the page's address carries a random state (and a PKCE
// challenge); a "boxsdk-<client id>://" redirect is read only while that
// sign-in is pending and only with its state, otherwise ignored. No token,
// code or secret is ever written to the log.
#pragma once

#include "Dockra/Core/DXPendingSignIn.hpp"
#include "Dockra/Services/Box/DXBoxJSON.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"
#include "Platform/Net/URLSession.hpp"
#include "Platform/Security/Keychain.hpp"

#include <memory>
#include <mutex>
#include <vector>

inline const ns::String DXBoxClientErrorDomain = u"app.velmora.dockra.box";

enum DXBoxClientErrorCode : ns::Integer {
    DXBoxClientErrorNoAnswer = 1,                   // no HTTP answer: connection, time-out, size cap, refused redirect
    DXBoxClientErrorUnreadable = 2,                 // a success whose body cannot be read
    DXBoxClientErrorUnexpectedStatus = 3,           // a status the client does not know
    DXBoxClientErrorExpiredTokenQueued = 20000,
    DXBoxClientErrorExpiredTokenNotRepeatable = 20001,
    DXBoxClientErrorExpiredTokenRepeated = 20002,
};

// Base addresses: API calls (and the token endpoint), uploads, the sign-in page.
struct DXBoxEndpoints {
    std::string api = "https://api.box.com";
    std::string upload = "https://upload.box.com";
    std::string oauth = "https://account.box.com";
    static DXBoxEndpoints atServer(const std::string& base) { return {base, base, base}; }
};

struct DXBoxClientSettings {
    DXBoxEndpoints endpoints;
    std::string clientId;
    sec::SecretData clientSecret;
    std::string caFile;  // PEM roots to trust instead of the system's
    // What the stored refresh token records as its server; empty for the service itself.
    std::string endpointOverride;
    // Downloads are read whole into memory afterwards.
    std::int64_t maximumDownloadLength = 1ll << 30;
};

// One answer: the status and body of a success (a download's bytes), or the error.
struct DXBoxResponse {
    ns::Integer status = 0;
    std::string body;
    std::string etag;  // the ETag header, when sent
    ns::ErrorPtr error;
};

// One call of the client; cancelling it drops its results, also a queued repeat.
class DXBoxCall {
public:
    void cancel();
    bool isCancelled() const;
    // True when the client queued this call to run again after a token
    // refresh and did not give that up: its next answer comes (or came) to
    // the same callback.
    bool repeatsAfterRefresh() const;

private:
    friend class DXBoxClient;
    enum class Kind { Data, Download };
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<ns::Data> body;
    Kind kind = Kind::Data;
    bool repeatable = true;
    bool repeated = false;
    unsigned tokenGeneration = 0;  // of the access token the call was signed with
    ns::Block<void(const DXBoxResponse&)> callback;
    mutable std::mutex mutex;
    bool cancelled = false;
    bool queuedForRefresh = false;
    bool repeatDropped = false;
    ns::URLSessionTaskPtr task;
};
using DXBoxCallPtr = std::shared_ptr<DXBoxCall>;

// Who hears the context's announcements (on the client's worker queue).
class DXBoxContextObserver {
public:
    virtual ~DXBoxContextObserver() = default;
    virtual void boxAPIAuthenticationDidSucceed() = 0;
    virtual void boxAPIAuthenticationDidFail(const ns::ErrorPtr& error) = 0;
    virtual void boxAPIInitiateLogin() = 0;
    virtual void boxTokensDidRefresh(const sec::SecretData& refreshToken) = 0;
};

class DXBoxClient : public std::enable_shared_from_this<DXBoxClient> {
public:
    static constexpr const char* cKeychainService = "org.velmora.dockra.box";
    static constexpr const char* cKeychainAccount = "box";
    static constexpr const char* cRedirectPath = "://boxsdkoauth2redirect";
    static constexpr const char* cItemFields = "name,type,id,size,modified_at,created_at";

    DXBoxClient(DXBoxClientSettings settings, sec::Keychain keychain);

    // ---- OAuth 2 context ----------------------------------------------------------------------
    void setClientCredentials(const std::string& clientId, const sec::SecretData& clientSecret);
    void setTokens(const sec::SecretData& accessToken, const sec::SecretData& refreshToken);
    bool hasRefreshToken() const;
    sec::SecretData currentRefreshToken() const;
    void clearTokens();
    void setObserver(std::weak_ptr<DXBoxContextObserver> observer);
    std::string redirectScheme() const { return "boxsdk-" + settings_.clientId; }
    std::string redirectURI() const { return redirectScheme() + cRedirectPath; }
    // Starts a sign-in: fresh state and verifier; the page's address, or nil.
    ns::URLPtr beginSignIn();
    DXPendingSignIn& pendingSignIn() { return *pendingSignIn_; }
    // Runs on the main thread when a sign-in is given up (no redirect came back).
    void setAbandonedHandler(ns::Block<void()> handler) { abandoned_ = std::move(handler); }
    // A "boxsdk-" redirect: ignored (false) unless its sign-in is pending with
    // its state; else the code grant runs and announces its outcome.
    bool handleRedirectURL(const ns::URLPtr& url);
    // The refresh grant now (also the command line's first call after a restart).
    void refreshTokens();

    // ---- stored refresh token -----------------------------------------------------------------
    ns::ErrorPtr storeRefreshToken(const sec::SecretData& refreshToken) const;
    // The stored token and the server it belongs to; nil when none is stored.
    std::optional<std::pair<sec::SecretData, std::string>> storedRefreshToken() const;
    ns::ErrorPtr removeStoredRefreshToken() const;

    // ---- calls ------------------------------------------------------------------------------------
    using Callback = ns::Block<void(const DXBoxResponse&)>;
    // <api>/2.0/<path> with a JSON body (nil: none).
    DXBoxCallPtr apiCall(const std::string& method, const std::string& pathAndQuery, const nlohmann::json& body, Callback callback);
    // GET <api>/2.0/files/{id}/content, following the redirect to the download host (without the token).
    DXBoxCallPtr download(const std::string& fileId, Callback callback);
    // POST <upload>/api/2.0/<path> as multipart/form-data: "attributes" JSON and the file part.
    DXBoxCallPtr upload(const std::string& path, const nlohmann::json& attributes, const std::string& fileName, const ns::Data& contents,
                        const std::string& ifMatch, Callback callback);

    const DXBoxClientSettings& settings() const { return settings_; }
    // The client's error for an answer or a failed transfer.
    static ns::ErrorPtr clientError(ns::Integer code, const std::string& text);

private:
    void start(const DXBoxCallPtr& call);
    void answered(const DXBoxCallPtr& call, DXBoxResponse response, bool tokenRejected);
    void tokenGrant(std::vector<ns::URLQueryItem> fields, bool refreshing);
    void refreshEnded(bool succeeded);
    std::shared_ptr<DXBoxContextObserver> observer() const;

    DXBoxClientSettings settings_;
    mutable sec::Keychain keychain_;
    std::shared_ptr<ns::URLSession> session_;
    std::unique_ptr<DXPendingSignIn> pendingSignIn_;
    mutable std::mutex mutex_;
    sec::SecretData accessToken_;
    sec::SecretData refreshToken_;
    std::weak_ptr<DXBoxContextObserver> observer_;
    bool refreshing_ = false;
    unsigned tokenGeneration_ = 0;  // counts access tokens set
    std::vector<DXBoxCallPtr> waitingForRefresh_;
    ns::Block<void()> abandoned_;
};

using DXBoxClientPtr = std::shared_ptr<DXBoxClient>;
