// A Dropbox-compatible server on a loopback port for the tests and the
// command line's end-to-end checks: an in-memory tree (case-insensitive
// look-up, case-preserving display paths, a new rev per write), the API
// routes the storage uses with the service's error unions, the sign-in
// (authorise page that redirects at once, token exchange checking state,
// code and PKCE verifier), the version-1 token exchange, and failures to
// inject. Every request is recorded for the test to check.
//
// Example:
//   DXDropboxFakeServer fake;
//   fake.addFile("/Notes/a.txt", "hello");
//   fake.setPageSize(2);
//   fake.injectFailure("/2/files/list_folder/continue", {500, "", {}});
//   … point the storage at fake.url() with token fake.accessToken() …
#pragma once

#include "Platform/Testing/Net/LoopbackServer.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DXDropboxFakeServer {
public:
    struct Options {
        std::string appKey = "fakekey";
        std::string appSecret = "fakesecret";
        std::string accountId = "dbid:AAFake";
        std::string accessToken = "fake-access-token";  // valid from the start
    };
    DXDropboxFakeServer() : DXDropboxFakeServer(Options{}) {}
    explicit DXDropboxFakeServer(Options options);
    ~DXDropboxFakeServer();

    std::string url() const { return server_.url(); }
    const Options& options() const { return options_; }
    ns::testing::LoopbackServer& server() { return server_; }
    std::vector<ns::testing::RecordedRequest> requests() const { return server_.requests(); }
    // The requests to one path ("/2/files/upload"), in order.
    std::vector<ns::testing::RecordedRequest> requestsTo(const std::string& path) const;

    // ---- tree ------------------------------------------------------------------------
    void addFolder(const std::string& path);
    void addFile(const std::string& path, const std::string& contents);
    // An entry listed as deleted in its folder.
    void addDeletedEntry(const std::string& path);
    std::optional<std::string> contentsOf(const std::string& path) const;
    std::string revOf(const std::string& path) const;
    bool exists(const std::string& path) const;
    void setPageSize(std::size_t entries);

    // ---- failures --------------------------------------------------------------------
    // The next `times` requests to the path get this answer instead (times < 0: all).
    void injectFailure(const std::string& path, ns::testing::LoopbackResponse answer, int times = -1);
    void clearFailures();
    // Every token stops working: calls answer 401 with this tag.
    void revokeTokens(const std::string& tag = "invalid_access_token");

    // ---- sign-in ---------------------------------------------------------------------
    enum class AuthorizeAnswer { Grant, Deny, NoCode };
    void setAuthorizeAnswer(AuthorizeAnswer answer);
    // A version-1 sign-in the exchange knows: its token and secret.
    void addV1Token(const std::string& token, const std::string& secret, const std::string& oauth2Token);
    // The tokens handed out so far (the exchange adds one per sign-in).
    std::vector<std::string> validTokens() const;

    struct Impl;

private:
    Options options_;
    ns::testing::LoopbackServer server_;
    std::shared_ptr<Impl> impl_;
};
