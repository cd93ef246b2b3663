// The Drive API v3 client of the storage: the calls of the requests with the
// authorisation's access token, refreshed at the token endpoint when it has
// expired; a listing follows nextPageToken by itself and delivers every
// page as one result. Each call answers once, on the main queue, unless its
// ticket was cancelled. No text made here carries a token.
//
// Failed answers become errors of DXGoogleDriveErrorDomain whose code is
// the HTTP status (401, 404 …) and whose text is the service's message;
// transport failures keep the session's own error.
#pragma once

#include "Dockra/Providers/GoogleDrive/DXGoogleDriveAuthorization.hpp"
#include "Dockra/Services/GoogleDrive/DXGoogleDriveJSON.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"
#include "Platform/Net/URLSession.hpp"

#include <map>
#include <memory>

// Base addresses of the service; all four at one compatible server for tests.
struct DXGoogleDriveEndpoints {
    std::string api = "https://www.googleapis.com";
    std::string upload = "https://www.googleapis.com";
    std::string authorize = "https://accounts.google.com/o/oauth2/v2/auth";
    std::string token = "https://oauth2.googleapis.com/token";
    static DXGoogleDriveEndpoints atServer(const std::string& base) { return {base, base, base + "/o/oauth2/auth", base + "/token"}; }
};

// One call in flight; cancelling it means its callback never runs.
class DXGoogleDriveTicket {
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }
    void setTask(ns::URLSessionTaskPtr task) { task_ = std::move(task); }

private:
    bool cancelled_ = false;
    ns::URLSessionTaskPtr task_;
};
using DXGoogleDriveTicketPtr = std::shared_ptr<DXGoogleDriveTicket>;

class DXGoogleDriveService : public std::enable_shared_from_this<DXGoogleDriveService> {
public:
    static constexpr std::size_t cMaximumPages = 10000;
    static constexpr const char* cListPageSize = "1000";

    using BodyCallback = ns::Block<void(const std::string& body, const ns::ErrorPtr& error)>;
    using FilesCallback = ns::Block<void(const std::vector<DXGoogleDriveFile>& files, const ns::ErrorPtr& error)>;
    using Query = std::vector<std::pair<std::string, std::string>>;

    DXGoogleDriveService(DXGoogleDriveEndpoints endpoints, const std::string& caFile);

    // ---- authorisation ----------------------------------------------------------------
    const DXGoogleDriveAuthorization& authorization() const { return authorization_; }
    void setAuthorization(DXGoogleDriveAuthorization authorization) { authorization_ = std::move(authorization); }
    bool canAuthorize() const { return authorization_.canAuthorize(); }
    void setClientCredentials(std::string clientId, sec::SecretData clientSecret);
    // Runs after a refresh changed the tokens (the storage saves them).
    void setAuthorizationChangedHandler(ns::Block<void()> handler) { changed_ = std::move(handler); }

    // ---- calls ---------------------------------------------------------------------------
    // GET /drive/v3/files?q=…&fields=…&pageSize=1000[&pageToken=…], every page.
    DXGoogleDriveTicketPtr listFiles(const std::string& q, const std::string& fields, FilesCallback callback);
    // GET /drive/v3/files/{id} with the query (fields, or alt=media).
    DXGoogleDriveTicketPtr getFile(const std::string& id, const Query& query, BodyCallback callback);
    // A JSON call: PATCH /drive/v3/files/{id}, POST /drive/v3/files, POST …/{id}/copy, DELETE …/{id}.
    DXGoogleDriveTicketPtr send(const std::string& method, const std::string& path, const Query& query,
                                const std::optional<nlohmann::json>& metadata, BodyCallback callback);
    // A multipart upload to /upload/drive/v3/files[/{id}] (PATCH with an id, POST without).
    DXGoogleDriveTicketPtr upload(const std::string& id, const nlohmann::json& metadata, const std::string& media,
                                  const std::string& mediaType, const std::string& fields, BodyCallback callback);

    // ---- sign-in -------------------------------------------------------------------------
    using AuthorizationCallback = ns::Block<void(const std::optional<DXGoogleDriveAuthorization>& authorization, const ns::ErrorPtr& error)>;
    // Exchanges an authorisation code (PKCE) for the tokens; installs nothing (the storage does).
    void exchangeCode(const std::string& code, const std::string& verifier, const std::string& redirectURI, AuthorizationCallback done);
    // The authorisation a token answer makes of `previous` (a refresh keeps the refresh token).
    static ns::ErrorPtr authorizationFromTokenAnswer(const std::string& body, DXGoogleDriveAuthorization& authorization);
    // The page's address for these values.
    ns::URLPtr authorizationURL(const std::string& redirectURI, const std::string& state, const std::string& challenge) const;

    const DXGoogleDriveEndpoints& endpoints() const { return endpoints_; }
    const std::string& clientId() const { return clientId_; }
    // What a new authorisation records as its server; empty for the service itself.
    void setEndpointOverride(std::string endpoint) { endpointOverride_ = std::move(endpoint); }
    const std::string& endpointOverride() const { return endpointOverride_; }
    // The library's error for a failed answer.
    static ns::ErrorPtr errorForAnswer(ns::Integer status, const std::string& body, const ns::ErrorPtr& transferError);

    static std::string fileURL(const std::string& base, const std::string& path, const Query& query);

private:
    struct Prepared;
    using RequestMaker = std::function<ns::URLRequest()>;
    // Refreshes when due, then sends the request with the bearer token.
    void authorizedSend(const DXGoogleDriveTicketPtr& ticket, RequestMaker make, BodyCallback callback);
    void refresh(ns::Block<void(const ns::ErrorPtr& error)> done);
    // POSTs the form (with the client's id and secret) to the token endpoint; the answer's body or the error.
    using TokenAnswerCallback = ns::Block<void(DXGoogleDriveService& service, const std::string& body, const ns::ErrorPtr& error)>;
    void postToToken(std::vector<ns::URLQueryItem> fields, TokenAnswerCallback done);
    void listPage(const DXGoogleDriveTicketPtr& ticket, const std::string& q, const std::string& fields, const std::string& pageToken,
                  std::size_t pages, std::shared_ptr<std::vector<DXGoogleDriveFile>> files, FilesCallback callback);

    DXGoogleDriveEndpoints endpoints_;
    std::shared_ptr<ns::URLSession> session_;
    DXGoogleDriveAuthorization authorization_;
    std::string clientId_;
    sec::SecretData clientSecret_;
    ns::Block<void()> changed_;
    std::string endpointOverride_;
};

using DXGoogleDriveServicePtr = std::shared_ptr<DXGoogleDriveService>;
