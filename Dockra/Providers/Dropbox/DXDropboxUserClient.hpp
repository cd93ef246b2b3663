// The signed-in Dropbox client: the API's three kinds of call with the
// account's access token. RPC calls post JSON and get JSON; downloads get
// the bytes with the metadata in the Dropbox-API-Result header; uploads post
// the bytes with the arguments in the Dropbox-API-Arg header. Answers arrive
// on the main queue as they came; the requests read them.
//
// Request-level failures are classified by the HTTP outcome into the kinds
// below (the error's code in DXDropboxRequestErrorDomain); a 409 is the
// call's own route error instead. No text made here carries the token.
#pragma once

#include "Dockra/Services/Dropbox/DXDropboxJSON.hpp"
#include "Platform/Net/URLSession.hpp"
#include "Platform/Security/SecretData.hpp"

#include <memory>

inline const ns::String DXDropboxRequestErrorDomain = u"app.velmora.dockra.dropbox.request";

enum DXDropboxRequestErrorKind : ns::Integer {
    DXDropboxRequestErrorInternalServer = 1,  // 500–599
    DXDropboxRequestErrorBadInput = 2,        // 400
    DXDropboxRequestErrorAuth = 3,            // 401: token refused, expired or revoked
    DXDropboxRequestErrorRateLimit = 4,       // 429
    DXDropboxRequestErrorHTTP = 5,            // any other failing status
    DXDropboxRequestErrorClient = 6,          // no HTTP answer: connection, time-out
    DXDropboxRequestErrorAccess = 7,          // 403
    DXDropboxRequestErrorUnreadable = 8,      // a success whose body or header cannot be read
};

// Base addresses of the service: API calls, content calls, the sign-in page.
struct DXDropboxEndpoints {
    std::string api = "https://api.dropboxapi.com";
    std::string content = "https://content.dropboxapi.com";
    std::string web = "https://www.dropbox.com";
    // All three at one compatible server ("http://127.0.0.1:8080").
    static DXDropboxEndpoints atServer(const std::string& base) { return {base, base, base}; }
};

struct DXDropboxResponse {
    std::string body;          // success: the JSON result, or a download's bytes
    std::string resultHeader;  // downloads: the Dropbox-API-Result header
    std::optional<DXDropboxRouteError> routeError;
    ns::ErrorPtr requestError;
};

class DXDropboxUserClient {
public:
    using Callback = ns::Block<void(const DXDropboxResponse& response)>;

    DXDropboxUserClient(std::shared_ptr<ns::URLSession> session, DXDropboxEndpoints endpoints, std::string accountId,
                        sec::SecretData accessToken);

    // POST <api>/2/<route> with the JSON arguments ("null" when none).
    ns::URLSessionTaskPtr rpc(const std::string& route, const nlohmann::json& arguments, Callback callback);
    // POST <content>/2/files/download.
    ns::URLSessionTaskPtr download(const std::string& path, Callback callback);
    // POST <content>/2/files/upload with the bytes.
    ns::URLSessionTaskPtr upload(const nlohmann::json& arguments, const ns::Data& contents, Callback callback);

    const std::string& accountId() const { return accountId_; }
    const DXDropboxEndpoints& endpoints() const { return endpoints_; }

    // The request-level error for a failed answer (status ≥ 400 but 409, or no answer).
    static ns::ErrorPtr requestErrorForAnswer(ns::Integer status, const std::string& body, const ns::HTTPURLResponsePtr& response,
                                              const ns::ErrorPtr& transferError);
    static ns::ErrorPtr requestError(DXDropboxRequestErrorKind kind, const std::string& text);

private:
    ns::URLSessionTaskPtr send(ns::URLRequest request, Callback callback);

    std::shared_ptr<ns::URLSession> session_;
    DXDropboxEndpoints endpoints_;
    std::string accountId_;
    sec::SecretData accessToken_;
};

using DXDropboxUserClientPtr = std::shared_ptr<DXDropboxUserClient>;
