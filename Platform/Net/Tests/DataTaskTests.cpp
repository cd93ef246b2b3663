#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Net/URLError.hpp"
#include "Platform/Net/Tests/NetTestSupport.hpp"
#include "Platform/Testing/Net/LoopbackServer.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using ns::testing::LoopbackFault;
using ns::testing::LoopbackResponse;
using ns::testing::LoopbackServer;
using ns::testing::TaskOutcome;

class DataTaskTests : public ns::testing::NetTest {
protected:
    LoopbackServer server;
};

TEST_F(DataTaskTests, DeliversBodyAndStatusAndLogsNoQueryOrUserInfo) {
    server.serve("GET", "/a.txt", {200, {{"Content-Type", "text/plain"}}, "hello"});
    server.serve("GET", "/missing", {404, {}, "nope"});
    ns::URLSession session;
    TaskOutcome found, missing;
    std::string base = server.url("");
    fetch(session, "http://ann:fixture-user-secret@" + base.substr(7) + "/a.txt?code=fixture-oauth-code", found);
    fetch(session, server.url("/missing"), missing);

    EXPECT_EQ(found.error, nullptr);
    EXPECT_EQ(found.status(), 200);
    EXPECT_EQ(found.text(), "hello");
    EXPECT_EQ(found.response->MIMEType(), "text/plain");
    // A status of 400 or more is an answer, not a transport failure.
    EXPECT_EQ(missing.error, nullptr);
    EXPECT_EQ(missing.status(), 404);
    EXPECT_EQ(missing.text(), "nope");

    ASSERT_EQ(log().lines().size(), 2u);
    EXPECT_EQ(log().lines()[0].rfind("GET " + server.url("/a.txt") + " 200 5 bytes ", 0), 0u) << log().lines()[0];
    for (const auto& line : log().lines()) {
        EXPECT_EQ(line.find("fixture-"), std::string::npos) << line;
        EXPECT_EQ(line.find("code="), std::string::npos) << line;
    }
}

TEST_F(DataTaskTests, SendsMethodHeadersAndBodyAsGiven) {
    // The loopback server knows the standard methods only; WebDAV's own
    // methods are sent to Apache (ApacheDavTests).
    server.serve("PATCH", "/dav/", {207, {{"Content-Type", "application/xml"}}, "<multistatus/>"});
    ns::URLSession session;
    auto request = requestFor(server.url("/dav/"), "PATCH");
    request.setValue_forHTTPHeaderField("1", "Depth");
    request.setValue_forHTTPHeaderField("application/xml", "Content-Type");
    request.setHTTPBody(ns::Data::fromString("<propfind/>"));
    TaskOutcome outcome;
    fetch(session, request, outcome);

    EXPECT_EQ(outcome.status(), 207);
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "PATCH");
    EXPECT_EQ(recorded[0].header("Depth"), "1");
    EXPECT_EQ(recorded[0].header("Content-Type"), "application/xml");
    EXPECT_EQ(recorded[0].body, "<propfind/>");
}

TEST_F(DataTaskTests, APostWithAnEmptyBodySaysSoAndIsAnsweredAtOnce) {
    // Without a Content-Length the server would wait for a body until its time-out.
    server.serve("POST", "/rpc", {200, {}, "ok"});
    ns::URLSession session;
    TaskOutcome outcome;
    fetch(session, requestFor(server.url("/rpc"), "POST"), outcome);
    EXPECT_EQ(outcome.status(), 200);
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].header("Content-Length"), "0");
    EXPECT_EQ(recorded[0].bodyLength, 0u);
}

TEST_F(DataTaskTests, CrossOriginRedirectArrivesWithoutAuthorizationOrCookies) {
    LoopbackServer other;
    other.serve("GET", "/landing", {200, {}, "landed"});
    server.setFault("/start", LoopbackFault::RedirectToOtherOrigin, 0, other.url("/landing"));
    ns::URLSessionConfiguration settings;
    settings.redirects = ns::URLSessionRedirects::AnyOrigin;
    ns::URLSession session(settings);
    auto request = requestFor(server.url("/start"));
    request.setValue_forHTTPHeaderField("Bearer fixture-bearer-token", "Authorization");
    request.setValue_forHTTPHeaderField("session=fixture-cookie", "Cookie");
    request.setValue_forHTTPHeaderField("kept", "X-Trace");
    TaskOutcome outcome;
    fetch(session, request, outcome);

    EXPECT_EQ(outcome.text(), "landed");
    EXPECT_EQ(outcome.response->URL()->absoluteString(), ns::String(other.url("/landing")));
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer fixture-bearer-token");
    auto arrived = other.requests();
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(arrived[0].header("Cookie"), std::nullopt);
    EXPECT_EQ(arrived[0].header("X-Trace"), "kept");
}

TEST_F(DataTaskTests, RedirectPoliciesRefuseOrDeliver) {
    LoopbackServer other;
    server.setFault("/away", LoopbackFault::RedirectToOtherOrigin, 0, other.url("/x"));
    server.setFault("/file", LoopbackFault::RedirectToOtherOrigin, 0, "file:///etc/passwd");
    server.setFault("/here", LoopbackFault::RedirectToOtherOrigin, 0, server.url("/a.txt"));
    server.serve("GET", "/a.txt", {200, {}, "same origin"});

    ns::URLSession sameOrigin;  // the default policy
    TaskOutcome away, file, here;
    fetch(sameOrigin, server.url("/away"), away);
    fetch(sameOrigin, server.url("/file"), file);
    fetch(sameOrigin, server.url("/here"), here);
    EXPECT_EQ(away.errorCode(), ns::NSURLErrorRedirectRefused);
    EXPECT_EQ(file.errorCode(), ns::NSURLErrorRedirectRefused);
    EXPECT_EQ(here.text(), "same origin");
    EXPECT_TRUE(other.requests().empty());

    ns::URLSessionConfiguration settings;
    settings.redirects = ns::URLSessionRedirects::None;
    ns::URLSession none(settings);
    TaskOutcome delivered;
    fetch(none, server.url("/away"), delivered);
    EXPECT_EQ(delivered.error, nullptr);
    EXPECT_EQ(delivered.status(), 302);
}

TEST_F(DataTaskTests, RefusesOtherSchemesBeforeSending) {
    ns::URLSession session;
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        TaskOutcome outcome;
        fetch(session, url, outcome);
        EXPECT_EQ(outcome.errorCode(), ns::NSURLErrorUnsupportedURL);
    }
}

TEST_F(DataTaskTests, PreemptiveBasicSendsCredentialsWithTheFirstRequest) {
    server.serve("GET", "/a.txt", {200, {}, "ok"});
    ns::URLSessionConfiguration settings;
    settings.authentication = ns::URLSessionAuthentication::BasicPreemptive;
    settings.credential = {"ann", "pw"};
    ns::URLSession session(settings);
    TaskOutcome outcome;
    fetch(session, server.url("/a.txt"), outcome);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Basic YW5uOnB3");  // ann:pw
}

TEST_F(DataTaskTests, ChallengeOfAnotherSchemeFailsAndSaysWhich) {
    server.serve("GET", "/token", {401, {{"WWW-Authenticate", R"(Bearer realm="api", error="invalid_token")"}}, ""});
    ns::URLSessionConfiguration settings;
    settings.authentication = ns::URLSessionAuthentication::AnswerChallenge;
    settings.credential = {"ann", "pw"};
    ns::URLSession answering(settings);
    ns::URLSession plain;
    TaskOutcome refused, delivered;
    fetch(answering, server.url("/token"), refused);
    fetch(plain, server.url("/token"), delivered);
    EXPECT_EQ(refused.errorCode(), ns::NSURLErrorUserAuthenticationRequired);
    EXPECT_NE(refused.error->localizedDescription().UTF8String().find("(Bearer)"), std::string::npos);
    EXPECT_EQ(refused.status(), 401);
    // Without credentials a 401 is an ordinary answer.
    EXPECT_EQ(delivered.error, nullptr);
    EXPECT_EQ(delivered.status(), 401);
}

TEST_F(DataTaskTests, RunsAtMostTheConfiguredNumberAtOnce) {
    server.setFault("/slow", LoopbackFault::Delay, 0.2);
    server.serve("GET", "/slow", {200, {}, "done"});
    ns::URLSessionConfiguration settings;
    settings.maximumConcurrentTasks = 2;
    ns::URLSession session(settings);
    std::vector<std::unique_ptr<TaskOutcome>> outcomes;
    for (int i = 0; i < 6; ++i) {
        outcomes.push_back(std::make_unique<TaskOutcome>());
        session.dataTaskWithRequest_completionHandler(requestFor(server.url("/slow")), record(*outcomes.back()))->resume();
    }
    ASSERT_TRUE(runUntil([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->calls > 0; }); }, 120));
    EXPECT_EQ(server.peakConcurrentRequests(), 2);
    for (auto& outcome : outcomes) EXPECT_EQ(outcome->text(), "done");
}

TEST_F(DataTaskTests, CompletesOnTheChosenQueue) {
    server.serve("GET", "/a.txt", {200, {}, "ok"});
    for (auto queue : {ns::URLSessionCompletionQueue::Main, ns::URLSessionCompletionQueue::SerialWorker}) {
        ns::URLSessionConfiguration settings;
        settings.completionQueue = queue;
        ns::URLSession session(settings);
        std::atomic<int> calls{0};
        std::atomic<bool> onMain{false};
        session.dataTaskWithRequest_completionHandler(requestFor(server.url("/a.txt")),
                                                      [&](std::optional<ns::Data>, ns::HTTPURLResponsePtr, ns::ErrorPtr) {
                                                          onMain = ns::Thread::isMainThread();
                                                          ++calls;
                                                      })
            ->resume();
        ASSERT_TRUE(runUntil([&] { return calls.load() > 0; }, 120));
        EXPECT_EQ(onMain.load(), queue == ns::URLSessionCompletionQueue::Main);
    }
}

TEST_F(DataTaskTests, CancelFromAnotherThreadReportsOnce) {
    server.setFault("/stall", LoopbackFault::Stall);
    ns::URLSession session;
    TaskOutcome outcome;
    auto task = session.dataTaskWithRequest_completionHandler(requestFor(server.url("/stall")), record(outcome));
    task->resume();
    ASSERT_TRUE(server.waitForRequestCount(1, 30));
    std::thread first([&] { task->cancel(); });
    std::thread second([&] { task->cancel(); });
    first.join();
    second.join();
    ASSERT_TRUE(runUntil([&] { return outcome.calls.load() > 0; }, 120));
    runUntilIdle();
    EXPECT_EQ(outcome.calls.load(), 1);
    EXPECT_EQ(outcome.errorCode(), ns::NSURLErrorCancelled);
    EXPECT_EQ(task->state(), ns::URLSessionTaskState::Completed);

    TaskOutcome never;
    auto unstarted = session.dataTaskWithRequest_completionHandler(requestFor(server.url("/stall")), record(never));
    unstarted->cancel();
    unstarted->resume();
    ASSERT_TRUE(runUntil([&] { return never.calls.load() > 0; }, 120));
    EXPECT_EQ(never.errorCode(), ns::NSURLErrorCancelled);
}

}  // namespace
