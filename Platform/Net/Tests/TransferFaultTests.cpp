#include "Platform/Net/NetworkThread.hpp"
#include "Platform/Net/URLError.hpp"
#include "Platform/Net/Tests/NetTestSupport.hpp"
#include "Platform/Testing/Net/LoopbackListener.hpp"
#include "Platform/Testing/Net/LoopbackServer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using ns::testing::LoopbackFault;
using ns::testing::LoopbackServer;
using ns::testing::TaskOutcome;

class TransferFaultTests : public ns::testing::NetTest {
protected:
    LoopbackServer server;
};

struct FaultCase {
    const char* name;
    LoopbackFault fault;
    ns::Integer expectedCode;
};

// Time-outs are short here: the server really stalls, and the session's
// time-out measures real inactivity on the wire.
const FaultCase kFaults[] = {
    {"StallTimesOut", LoopbackFault::Stall, ns::NSURLErrorTimedOut},
    {"CloseMidBodyIsTruncated", LoopbackFault::CloseMidBody, ns::NSURLErrorNetworkConnectionLost},
    {"LyingLengthIsTruncated", LoopbackFault::LyingContentLength, ns::NSURLErrorNetworkConnectionLost},
    {"EndlessBodyIsTooLarge", LoopbackFault::EndlessBody, ns::NSURLErrorDataLengthExceedsMaximum},
};

TEST_F(TransferFaultTests, BrokenAnswersGiveTheirErrors) {
    ns::URLSessionConfiguration settings;
    settings.timeoutIntervalForRequest = 0.5;
    settings.maximumBodyLength = 256 * 1024;
    ns::URLSession session(settings);
    for (const auto& c : kFaults) {
        SCOPED_TRACE(c.name);
        server.setFault(std::string("/") + c.name, c.fault);
        TaskOutcome outcome;
        fetch(session, server.url(std::string("/") + c.name), outcome);
        EXPECT_EQ(outcome.errorCode(), c.expectedCode) << (outcome.error ? outcome.error->description().UTF8String() : "");
        EXPECT_EQ(outcome.body, std::nullopt);
    }
}

TEST_F(TransferFaultTests, AnnouncedOversizeBodyFailsBeforeItArrives) {
    server.serve("GET", "/big", {200, {}, std::string(300 * 1024, 'b')});
    ns::URLSessionConfiguration settings;
    settings.maximumBodyLength = 256 * 1024;
    ns::URLSession session(settings);
    TaskOutcome outcome;
    fetch(session, server.url("/big"), outcome);
    EXPECT_EQ(outcome.errorCode(), ns::NSURLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(outcome.status(), 200);  // the answer's head had arrived
}

TEST_F(TransferFaultTests, ClosedPortCannotConnect) {
    ns::testing::LoopbackListener listener;
    int port = listener.port();
    listener.close();
    ns::URLSession session;
    TaskOutcome outcome;
    fetch(session, "http://127.0.0.1:" + std::to_string(port) + "/x", outcome);
    EXPECT_EQ(outcome.errorCode(), ns::NSURLErrorCannotConnectToHost);
    EXPECT_EQ(outcome.response, nullptr);
}

// The app stops the network thread as it ends, while transfers may still be
// under way. A completion often holds the object that holds the task, and a
// task queued behind the session's limit holds its session: once the engine
// has stopped, nothing may keep such a ring of owners alive.
// Stopping is for good: no task of the process starts afterwards. The check
// runs in a child process started afresh (a forked copy would lack the
// network thread), so the tests after it in one run of the program keep
// their engine.
TEST_F(TransferFaultTests, StoppingTheEngineLetsGoOfUnfinishedTasks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Owner {
        ns::URLSessionTaskPtr task;
    };
    auto stopWithTwoTasks = [this] {
        server.setFault("/stall", LoopbackFault::Stall);
        ns::URLSessionConfiguration settings;
        settings.maximumConcurrentTasks = 1;  // the second task waits behind the first
        auto session = std::make_shared<ns::URLSession>(settings);
        std::weak_ptr<Owner> running, waiting;
        for (std::weak_ptr<Owner>* watch : {&running, &waiting}) {
            auto owner = std::make_shared<Owner>();
            owner->task = session->dataTaskWithRequest_completionHandler(
                requestFor(server.url("/stall")), [owner](std::optional<ns::Data>, ns::HTTPURLResponsePtr, ns::ErrorPtr) {});
            owner->task->resume();
            *watch = owner;
        }
        if (!server.waitForRequestCount(1, 30)) {
            std::fputs("the first task never reached the server\n", stderr);
            std::_Exit(1);
        }
        ns::stopNetworkThread();
        session.reset();
        std::fprintf(stderr, "running task %s, waiting task %s\n", running.expired() ? "let go" : "kept",
                     waiting.expired() ? "let go" : "kept");
        std::_Exit(0);
    };
    EXPECT_EXIT(stopWithTwoTasks(), ::testing::ExitedWithCode(0), "running task let go, waiting task let go");
}

}  // namespace
