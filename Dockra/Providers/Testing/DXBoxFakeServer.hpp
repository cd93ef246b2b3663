// A Box-compatible server on a loopback port for the tests and the command
// line's end-to-end checks: an in-memory tree of items addressed by id (root
// "0"), the API calls the storage uses with the service's error bodies
// (404 not_found, 409 item_name_in_use, 412 on an If-Match that no longer
// holds), downloads answered by a 302 to a second server of another origin,
// uploads as multipart/form-data, and the OAuth 2 endpoints (an authorise
// page that redirects at once, a token endpoint with refresh-token rotation).
// Every request is recorded for the test to check.
//
// Calls without a valid token get 401 with
//   WWW-Authenticate: Bearer realm="Service", error="invalid_token", …
// Switches: expire the access tokens, revoke the refresh tokens, reject the
// next calls whatever their token, drop total_count from listing pages.
//
// Example:
//   DXBoxFakeServer fake;
//   std::string notes = fake.addFolder("0", "Notes");
//   std::string a = fake.addFile(notes, "a.txt", "hello");
//   fake.setPageSize(2);
//   fake.expireAccessTokens();
//   … point the storage at fake.url() with refresh token fake.options().refreshToken …
#pragma once

#include "Platform/Testing/Net/LoopbackServer.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DXBoxFakeServer {
public:
    struct Options {
        std::string clientId = "fakeboxclient";
        std::string clientSecret = "fakeboxsecret";
        std::string accessToken = "box-access-0";    // valid from the start
        std::string refreshToken = "box-refresh-0";  // valid from the start
    };
    DXBoxFakeServer() : DXBoxFakeServer(Options{}) {}
    explicit DXBoxFakeServer(Options options);
    ~DXBoxFakeServer();

    std::string url() const { return server_.url(); }
    const Options& options() const { return options_; }
    ns::testing::LoopbackServer& server() { return server_; }
    // The second server that answers the download redirects (another origin).
    ns::testing::LoopbackServer& downloadServer() { return downloads_; }
    std::vector<ns::testing::RecordedRequest> requests() const { return server_.requests(); }
    // The requests to one path ("/2.0/folders/0"), in order.
    std::vector<ns::testing::RecordedRequest> requestsTo(const std::string& path) const;
    // The requests of one method whose path begins with the prefix.
    std::size_t countRequests(const std::string& method, const std::string& pathPrefix) const;

    // ---- tree ------------------------------------------------------------------------
    // The new item's id.
    std::string addFolder(const std::string& parentId, const std::string& name);
    std::string addFile(const std::string& parentId, const std::string& name, const std::string& contents);
    std::string addWebLink(const std::string& parentId, const std::string& name);
    // An entry whose name no display path can hold ("", ".", "..", "a/b").
    std::string addRawEntry(const std::string& parentId, const std::string& type, const std::string& name);
    // The id at a display path ("/Notes/a.txt"); empty when absent.
    std::string idAt(const std::string& path) const;
    std::optional<std::string> contentsOf(const std::string& id) const;
    std::string etagOf(const std::string& id) const;
    bool exists(const std::string& id) const;
    void setPageSize(std::size_t entries);
    void setTotalCountSent(bool sent);
    // Changes a file as another device would: new contents, new etag.
    void changeFile(const std::string& id, const std::string& contents);

    // ---- tokens --------------------------------------------------------------------------
    void expireAccessTokens();
    void revokeRefreshTokens();
    // The next `times` API calls (to paths beginning with the prefix) get the
    // invalid_token answer whatever their token.
    void rejectNextCalls(int times, const std::string& pathPrefix = "/");
    // The refresh tokens the token endpoint would accept now.
    std::vector<std::string> validRefreshTokens() const;
    std::vector<std::string> issuedAccessTokens() const;
    enum class AuthorizeAnswer { Grant, Deny };
    void setAuthorizeAnswer(AuthorizeAnswer answer);

    struct Impl;

private:
    Options options_;
    ns::testing::LoopbackServer server_;
    ns::testing::LoopbackServer downloads_;
    std::shared_ptr<Impl> impl_;
};
