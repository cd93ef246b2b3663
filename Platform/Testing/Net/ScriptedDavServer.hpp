// A scripted HTTP server on 127.0.0.1 that takes any method (PROPFIND,
// MKCOL, COPY, MOVE, LOCK …), for tests of WebDAV clients against answers a
// real server rarely gives. One request per connection; bodies by
// Content-Length only. Answers are scripted per method and path (the
// request target without its query); anything else gets 404. Every request
// is recorded.
//
// Example:
//   ns::testing::ScriptedDavServer server;
//   server.serve("PROPFIND", "/dav/", {207, {}, listing});
//   … client->propfind(server.url("/dav/")) …
//   EXPECT_EQ(server.requests().at(0).header("Depth"), "1");
#pragma once

#include "Platform/Testing/Net/LoopbackServer.hpp"

#include <mutex>
#include <thread>

namespace ns::testing {

class ScriptedDavServer {
public:
    ScriptedDavServer();
    ~ScriptedDavServer();
    ScriptedDavServer(const ScriptedDavServer&) = delete;
    ScriptedDavServer& operator=(const ScriptedDavServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "") const;

    using Handler = LoopbackServer::Handler;
    void handle(const std::string& method, const std::string& path, Handler handler);
    void serve(const std::string& method, const std::string& path, LoopbackResponse response);
    // Answers 200 with a body without length that never ends: `chunk` again
    // and again until the client goes away or the server stops.
    void serveEndless(const std::string& method, const std::string& path, std::string chunk);
    std::vector<RecordedRequest> requests() const;

private:
    void acceptLoop();
    void answer(int connection);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::pair<std::string, std::string>, Handler>> handlers_;
    std::vector<std::pair<std::pair<std::string, std::string>, std::string>> endless_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace ns::testing
