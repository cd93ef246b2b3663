// A real HTTP (or HTTPS) server on 127.0.0.1 at a free port, on threads of
// its own, for tests of network clients. Handlers are scripted per method
// and path; every request is recorded (method, target, headers, body up to
// a cap) for the test to check; fault switches make a path misbehave.
//
// Example:
//   ns::testing::LoopbackServer server;
//   server.serve("GET", "/a.txt", {200, {}, "hello"});
//   server.setFault("/slow", ns::testing::LoopbackFault::Stall);
//   … request server.url("/a.txt") …
//   EXPECT_EQ(server.requests().at(0).header("Authorization"), std::nullopt);
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ns::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;
    HeaderList headers;
    std::string body;  // up to the server's cap
    std::size_t bodyLength = 0;
    // The first field of that name (ignoring case), nil when absent.
    std::optional<std::string> header(const std::string& name) const;
};

struct LoopbackResponse {
    int status = 200;
    HeaderList headers;
    std::string body;
};

enum class LoopbackFault {
    None,
    Delay,                  // answer normally after `seconds`
    Stall,                  // send the headers and a few bytes, then nothing until the server stops
    CloseMidBody,           // announce the whole body, send half, close
    LyingContentLength,     // announce twice the body's length, send the body, close
    EndlessBody,            // a chunked body that never ends
    RedirectToOtherOrigin,  // 302 to `target` (another server's address)
};

class LoopbackServer {
public:
    struct Options {
        // HTTPS with this certificate chain and key (PEM files).
        std::string certificateFile;
        std::string keyFile;
        std::size_t recordedBodyCap = 1 << 20;
    };
    LoopbackServer();
    explicit LoopbackServer(Options options);
    // Stops the server, releasing stalled and endless answers.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (or https) followed by the path.
    std::string url(const std::string& path = "") const;

    using Handler = std::function<LoopbackResponse(const RecordedRequest&)>;
    // Answers requests of this method on this exact path; later calls replace earlier ones.
    void handle(const std::string& method, const std::string& path, Handler handler);
    void serve(const std::string& method, const std::string& path, LoopbackResponse response);
    // Makes every request to the path misbehave. Faults answer GET-like
    // requests of any method; `body` is what they send of their answer.
    void setFault(const std::string& path, LoopbackFault fault, double seconds = 0, std::string target = {},
                  std::string body = std::string(64 * 1024, 'x'));

    std::vector<RecordedRequest> requests() const;
    // Waits (really: the server runs on its own threads) until `count`
    // requests have arrived or `seconds` passed; whether they arrived.
    bool waitForRequestCount(std::size_t count, double seconds) const;
    // The most requests that were being answered at one time.
    int peakConcurrentRequests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    bool secure_ = false;
};

}  // namespace ns::testing
