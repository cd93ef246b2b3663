#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Net/Private/TaskCore.hpp"
#include "Platform/Net/URLError.hpp"
#include "Platform/Net/Tests/NetTestSupport.hpp"
#include "Platform/Testing/Net/LoopbackServer.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace {

using ns::testing::LoopbackFault;
using ns::testing::LoopbackServer;
using ns::testing::TaskOutcome;

class DownloadUploadTests : public ns::testing::NetTest {
protected:
    std::string tmp() const { return ns::Sandbox::temporaryPath().UTF8String(); }

    void download(ns::URLSession& session, const std::string& url, TaskOutcome& outcome, std::string* kept,
                  ns::URLSessionTaskPtr* started = nullptr) {
        auto task = session.downloadTaskWithRequest_completionHandler(
            requestFor(url), [&outcome, kept](std::optional<ns::String> location, ns::HTTPURLResponsePtr response,
                                              ns::ErrorPtr error) {
                outcome.location = location;
                outcome.response = std::move(response);
                outcome.error = std::move(error);
                if (location && kept) *kept = ns::testing::readFile(location->UTF8String());
                ++outcome.calls;
            });
        if (started) *started = task;
        task->resume();
    }

    LoopbackServer server;
};

TEST_F(DownloadUploadTests, DownloadStreamsToAUniqueFileRemovedAfterTheCompletion) {
    std::string body(300 * 1024, 'd');
    server.serve("GET", "/book.epub", {200, {}, body});
    ns::URLSession session;
    TaskOutcome first, second;
    std::string firstBytes, secondBytes;
    int progressCalls = 0;
    auto task = session.downloadTaskWithRequest_completionHandler(
        requestFor(server.url("/book.epub")),
        [&](std::optional<ns::String> location, ns::HTTPURLResponsePtr, ns::ErrorPtr error) {
            first.location = location;
            first.error = error;
            if (location) firstBytes = ns::testing::readFile(location->UTF8String());
            ++first.calls;
        });
    task->setProgressHandler([&](std::int64_t done, std::int64_t expected) {
        EXPECT_EQ(first.calls.load(), 0);  // never after the completion
        if (expected >= 0) {
            EXPECT_LE(done, expected);  // -1 while the length is unknown
        }
        ++progressCalls;
    });
    task->resume();
    download(session, server.url("/book.epub"), second, &secondBytes);
    ASSERT_TRUE(runUntil([&] { return first.calls > 0 && second.calls > 0; }, 120));

    ASSERT_TRUE(first.location && second.location);
    EXPECT_NE(*first.location, *second.location);
    EXPECT_TRUE(first.location->hasPrefix(ns::Sandbox::temporaryPath()));
    EXPECT_EQ(firstBytes, body);
    EXPECT_EQ(secondBytes, body);
    EXPECT_GE(progressCalls, 1);
    EXPECT_EQ(task->countOfBytesReceived(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(filesIn(tmp()), 0u);
}

TEST_F(DownloadUploadTests, CancelledOrFailedDownloadsLeaveNoFile) {
    server.setFault("/stall", LoopbackFault::Stall);
    server.setFault("/endless", LoopbackFault::EndlessBody);
    ns::URLSessionConfiguration settings;
    settings.maximumDownloadLength = 1 << 20;
    ns::URLSession session(settings);
    TaskOutcome cancelled, endless;
    ns::URLSessionTaskPtr task;
    download(session, server.url("/stall"), cancelled, nullptr, &task);
    download(session, server.url("/endless"), endless, nullptr);
    ASSERT_TRUE(server.waitForRequestCount(2, 30));
    task->cancel();
    ASSERT_TRUE(runUntil([&] { return cancelled.calls > 0 && endless.calls > 0; }, 120));

    EXPECT_EQ(cancelled.errorCode(), ns::NSURLErrorCancelled);
    EXPECT_EQ(endless.errorCode(), ns::NSURLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(cancelled.location, std::nullopt);
    EXPECT_EQ(filesIn(tmp()), 0u);
}

// A request's own bound stops its download below the session's: a body that
// goes on past it, or a length announced past it, fails the task and leaves no file.
TEST_F(DownloadUploadTests, ADownloadStopsAtItsRequestsBound) {
    server.setFault("/endless", LoopbackFault::EndlessBody);
    server.serve("GET", "/large.bin", {200, {}, std::string(300 * 1024, 'l')});
    constexpr std::int64_t bound = 100 * 1024;
    ns::URLSession session;
    for (const char* path : {"/endless", "/large.bin"}) {
        SCOPED_TRACE(path);
        TaskOutcome outcome;
        ns::URLRequest request = requestFor(server.url(path));
        request.setMaximumResponseLength(bound);
        auto task = session.downloadTaskWithRequest_completionHandler(
            request, [&outcome](std::optional<ns::String> location, ns::HTTPURLResponsePtr, ns::ErrorPtr error) {
                outcome.location = location;
                outcome.error = std::move(error);
                ++outcome.calls;
            });
        task->resume();
        ASSERT_TRUE(runUntil([&] { return outcome.calls > 0; }, 120));
        EXPECT_EQ(outcome.errorCode(), ns::NSURLErrorDataLengthExceedsMaximum);
        EXPECT_EQ(outcome.location, std::nullopt);
        // At most one buffer of the transfer past the bound arrives before it stops.
        EXPECT_LE(task->countOfBytesReceived(), bound + 256 * 1024);
        EXPECT_EQ(filesIn(tmp()), 0u);
    }
}

TEST_F(DownloadUploadTests, UploadStreamsTheFileUp) {
    server.handle("PUT", "/up.txt", [](const ns::testing::RecordedRequest& request) {
        return ns::testing::LoopbackResponse{201, {}, std::to_string(request.bodyLength)};
    });
    std::string path = ns::testing::homePath("Documents/up.txt");
    std::string bytes(200 * 1024, 'u');
    ns::testing::writeFile(path, bytes);
    ns::URLSession session;
    TaskOutcome sent, missing;
    session.uploadTaskWithRequest_fromFile_completionHandler(requestFor(server.url("/up.txt"), "PUT"), path, record(sent))
        ->resume();
    session.uploadTaskWithRequest_fromFile_completionHandler(requestFor(server.url("/up.txt"), "PUT"),
                                                             ns::testing::homePath("Documents/none.txt"), record(missing))
        ->resume();
    ASSERT_TRUE(runUntil([&] { return sent.calls > 0 && missing.calls > 0; }, 120));

    EXPECT_EQ(sent.status(), 201);
    EXPECT_EQ(sent.text(), std::to_string(bytes.size()));
    EXPECT_EQ(server.requests().at(0).body, bytes);
    EXPECT_EQ(missing.errorCode(), ns::NSURLErrorFileDoesNotExist);
}

TEST_F(DownloadUploadTests, DownloadFilesOfKilledProcessesAreRemovedAndLiveOnesKept) {
    std::filesystem::create_directories(tmp());
    auto make = [&](const std::string& name, bool old) {
        const std::string path = tmp() + "/" + name;
        ns::testing::writeFile(path, "partial body");
        if (old) std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        return path;
    };
    const std::string stale = make("download-stale1", true);
    const std::string young = make("download-young1", false);
    const std::string held = make("download-held01", true);
    const std::string other = make("notes-kept.txt", true);
    // A living transfer holds its file's lock, as this descriptor does.
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ns::net_detail::removeStaleDownloads();
    ::close(fd);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(young));
    EXPECT_TRUE(std::filesystem::exists(held));
    EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace
