// A session that answers challenges learns, per origin, the scheme the
// server asked for: after the first 401 exchange every request there is one
// request, sent with that scheme only, and nothing of it reaches any other
// origin. Counted at the server, which records every request.
#include "Platform/Net/Tests/NetTestSupport.hpp"
#include "Platform/Testing/Net/LoopbackServer.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

namespace {

using ns::testing::LoopbackResponse;
using ns::testing::LoopbackServer;
using ns::testing::RecordedRequest;
using ns::testing::TaskOutcome;

const char* const cBasicChallenge = R"(Basic realm="dav")";
const char* const cDigestChallenge = R"(Digest realm="dav", nonce="fixture-nonce", qop="auth", algorithm=MD5)";

// Answers a request that carries the scheme (the server checks no more than that), asks for it otherwise.
LoopbackServer::Handler demanding(const std::string& scheme, const std::string& challenge) {
    return [scheme, challenge](const RecordedRequest& request) -> LoopbackResponse {
        const auto given = request.header("Authorization");
        if (!given || given->rfind(scheme + " ", 0) != 0) return {401, {{"WWW-Authenticate", challenge}}, ""};
        return {request.method == "PUT" ? 201 : 200, {}, "ok"};
    };
}

class OriginCredentialsTests : public ns::testing::NetTest {
protected:
    static ns::URLSessionConfiguration answering() {
        ns::URLSessionConfiguration settings;
        settings.authentication = ns::URLSessionAuthentication::AnswerChallenge;
        settings.credential = {"ann", "fixture-password"};
        return settings;
    }

    // One operation of each kind the WebDAV client sends: a read, a streamed upload, a write with a body in memory.
    void runOperation(ns::URLSession& session, const std::string& kind, const std::string& url, TaskOutcome& outcome) {
        if (kind == "streamed PUT") {
            const std::string file = ns::testing::homePath("tmp/upload.bin");
            ns::testing::writeFile(file, std::string(2 << 20, 'u'));
            session.uploadTaskWithRequest_fromFile_completionHandler(requestFor(url, "PUT"), file, record(outcome))->resume();
            ASSERT_TRUE(runUntil([&] { return outcome.calls.load() > 0; }, 120));
            return;
        }
        auto request = requestFor(url, kind == "PUT" ? "PUT" : "GET");
        if (kind == "PUT") request.setHTTPBody(ns::Data::fromString("a line\n"));
        fetch(session, request, outcome);
    }
};

TEST_F(OriginCredentialsTests, AfterTheFirstChallengeEachOperationIsOneRequestWithTheSchemeAsked) {
    struct Case {
        const char* scheme;
        const char* challenge;
        std::size_t requestsPerLaterOperation;  // Digest needs each request's nonce from the server
    };
    const Case cases[] = {{"Basic", cBasicChallenge, 1}, {"Digest", cDigestChallenge, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        LoopbackServer server;
        for (const char* method : {"GET", "PUT"}) server.handle(method, "/dav/a.txt", demanding(c.scheme, c.challenge));
        ns::URLSession session(answering());
        std::size_t before = 0;
        int operation = 0;
        for (const char* kind : {"GET", "streamed PUT", "GET", "PUT", "streamed PUT"}) {
            SCOPED_TRACE(kind);
            TaskOutcome outcome;
            runOperation(session, kind, server.url("/dav/a.txt"), outcome);
            EXPECT_EQ(outcome.error, nullptr);
            EXPECT_LT(outcome.status(), 300);
            const auto requests = server.requests();
            EXPECT_EQ(requests.size() - before, operation++ == 0 ? 2u : c.requestsPerLaterOperation);
            before = requests.size();
        }
        for (const RecordedRequest& request : server.requests()) {
            // Only the scheme asked for, or (the first request, Digest's probes) none at all.
            if (auto given = request.header("Authorization")) {
                EXPECT_EQ(given->rfind(std::string(c.scheme) + " ", 0), 0u) << *given;
            }
            // The server has answered before every upload: the body goes without waiting for "100 Continue".
            if (request.method == "PUT" && request.bodyLength > 0) {
                EXPECT_EQ(request.header("Expect"), std::nullopt);
            }
        }
    }
}

TEST_F(OriginCredentialsTests, CredentialsNeverReachAnotherOrigin) {
    LoopbackServer home, other;
    home.handle("GET", "/dav/a.txt", demanding("Basic", cBasicChallenge));
    home.setFault("/dav/away", ns::testing::LoopbackFault::RedirectToOtherOrigin, 0, other.url("/landing"));
    other.serve("GET", "/landing", {200, {}, "landed"});
    other.serve("GET", "/plain", {200, {}, "plain"});
    auto settings = answering();
    settings.redirects = ns::URLSessionRedirects::AnyOrigin;
    ns::URLSession session(settings);
    TaskOutcome learnt, redirected, direct;
    fetch(session, home.url("/dav/a.txt"), learnt);
    ASSERT_EQ(learnt.status(), 200);
    fetch(session, home.url("/dav/away"), redirected);
    fetch(session, other.url("/plain"), direct);
    EXPECT_EQ(redirected.text(), "landed");
    EXPECT_EQ(direct.text(), "plain");
    // The redirect itself went home with the credentials the server asked for; nothing went elsewhere.
    const auto homeRequests = home.requests();
    ASSERT_EQ(homeRequests.size(), 3u);
    EXPECT_TRUE(homeRequests[2].header("Authorization").has_value());
    const auto arrived = other.requests();
    ASSERT_EQ(arrived.size(), 2u);
    for (const RecordedRequest& request : arrived) EXPECT_EQ(request.header("Authorization"), std::nullopt) << request.path;
}

TEST_F(OriginCredentialsTests, AServerThatNowAsksForAnotherSchemeIsAskedAgainWithinTheRequest) {
    LoopbackServer server;
    server.handle("GET", "/dav/a.txt", demanding("Basic", cBasicChallenge));
    ns::URLSession session(answering());
    TaskOutcome first, second;
    fetch(session, server.url("/dav/a.txt"), first);
    ASSERT_EQ(first.status(), 200);
    // The server turns to Digest: the Basic sent at once is refused, and the same request asks anew.
    server.handle("GET", "/dav/a.txt", demanding("Digest", cDigestChallenge));
    fetch(session, server.url("/dav/a.txt"), second);
    EXPECT_EQ(second.error, nullptr);
    EXPECT_EQ(second.status(), 200);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);  // 401 and 200, then Basic refused, the probe, Digest
    EXPECT_EQ(requests[2].header("Authorization").value_or("").rfind("Basic ", 0), 0u);
    EXPECT_EQ(requests[3].header("Authorization"), std::nullopt);
    EXPECT_EQ(requests[4].header("Authorization").value_or("").rfind("Digest ", 0), 0u);
}

}  // namespace
