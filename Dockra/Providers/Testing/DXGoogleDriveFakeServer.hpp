// A Drive-compatible server on a loopback port for the tests and the
// command line's end-to-end checks: in-memory files with ids, parents,
// trashed flags and modifiedTime; files.list understanding exactly the one
// q form the client sends (paged below the 1,000 asked for, to exercise
// paging); metadata and media reads; multipart create and update (the body
// is taken apart and both parts checked); PATCH, copy and DELETE; JSON
// errors 404 and 401; the sign-in (authorise page that redirects at once,
// token endpoint checking code, state's page and PKCE verifier, and
// refresh). Every request is recorded for the test to check.
//
// Example:
//   DXGoogleDriveFakeServer fake;
//   std::string notes = fake.addFolder("root", "Notes");
//   std::string a = fake.addFile(notes, "a.txt", "hello");
//   fake.setPageSize(2);
//   … point the storage at fake.url() with fake.options().accessToken …
#pragma once

#include "Platform/Testing/Net/LoopbackServer.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DXGoogleDriveFakeServer {
public:
    struct Options {
        std::string clientId = "fake-drive-client";
        std::string clientSecret = "fake-drive-secret";
        std::string accessToken = "fake-drive-access";    // valid from the start
        std::string refreshToken = "fake-drive-refresh";  // valid from the start
    };
    DXGoogleDriveFakeServer() : DXGoogleDriveFakeServer(Options{}) {}
    explicit DXGoogleDriveFakeServer(Options options);
    ~DXGoogleDriveFakeServer();

    std::string url() const { return server_.url(); }
    const Options& options() const { return options_; }
    std::vector<ns::testing::RecordedRequest> requests() const { return server_.requests(); }
    // The requests of one method to one path, in order.
    std::vector<ns::testing::RecordedRequest> requestsTo(const std::string& method, const std::string& path) const;

    // ---- files ---------------------------------------------------------------------------
    std::string addFolder(const std::string& parentId, const std::string& name);
    std::string addFile(const std::string& parentId, const std::string& name, const std::string& contents,
                        const std::string& mimeType = "text/plain");
    // A native document: no size, no media.
    std::string addNativeDocument(const std::string& parentId, const std::string& name);
    void addParent(const std::string& id, const std::string& parentId);
    void setTrashed(const std::string& id, bool trashed);
    void remove(const std::string& id);
    // A change made elsewhere: new contents and a new modifiedTime.
    void changeElsewhere(const std::string& id, const std::string& contents);
    bool exists(const std::string& id) const;
    bool isTrashed(const std::string& id) const;
    std::optional<std::string> contentsOf(const std::string& id) const;
    std::string nameOf(const std::string& id) const;
    std::string mimeTypeOf(const std::string& id) const;
    std::string modifiedTimeOf(const std::string& id) const;
    std::vector<std::string> parentsOf(const std::string& id) const;
    // The ids of the children (trashed ones too) of a folder, in creation order.
    std::vector<std::string> childrenOf(const std::string& parentId) const;
    void setPageSize(std::size_t files);

    // ---- failures ------------------------------------------------------------------------
    // The next `times` requests to the path get this answer instead (times < 0: all).
    void injectFailure(const std::string& path, ns::testing::LoopbackResponse answer, int times = -1);
    // Every access token stops working: calls answer 401.
    void revokeTokens();
    // The access tokens expire (a refresh makes a new one); refresh tokens stay good.
    void expireAccessTokens();

    // ---- sign-in -------------------------------------------------------------------------
    enum class AuthorizeAnswer { Grant, Deny };
    void setAuthorizeAnswer(AuthorizeAnswer answer);
    std::vector<std::string> validTokens() const;

    struct Impl;

private:
    Options options_;
    ns::testing::LoopbackServer server_;
    std::shared_ptr<Impl> impl_;
};
