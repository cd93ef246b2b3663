// Test helper of the end-to-end checks: serves a few fixed answers on a
// loopback port, runs the command given after "--" with every "{url}"
// replaced by the server's address, and exits with the command's status.
//   velmora-loopback-serve -- velmora net get {url}/hello.txt
// Answers: GET /hello.txt (text), GET /missing (404), GET /half (connection
// closed mid-body), GET /endless (a body that never ends), PUT /upload (201, body: the bytes received), GET
// /apps/vln/VLNStart__EN.html and …_DE.html (the start page's online copies).
#include "Platform/Testing/Net/LoopbackServer.hpp"
#include "apps/velmora/Tests/ServeCommand.hpp"

#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    int start = 1;
    while (start < argc && std::strcmp(argv[start], "--") != 0) ++start;
    if (start + 1 >= argc) {
        std::cerr << "usage: velmora-loopback-serve -- COMMAND [ARGS…]\n";
        return 2;
    }
    ns::testing::LoopbackServer server;
    server.serve("GET", "/hello.txt", {200, {{"Content-Type", "text/plain"}}, "hello from loopback\n"});
    server.setFault("/half", ns::testing::LoopbackFault::CloseMidBody);
    server.setFault("/endless", ns::testing::LoopbackFault::EndlessBody);
    // The online copies of the start page (an app without edition tail).
    server.serve("GET", "/apps/vln/VLNStart__EN.html", {200, {{"Content-Type", "text/html"}}, "<p id=\"online\">The newest start page</p>\n"});
    server.serve("GET", "/apps/vln/VLNStart__DE.html", {200, {{"Content-Type", "text/html"}}, "<p id=\"online\">Die neueste Startseite</p>\n"});
    server.handle("PUT", "/upload", [](const ns::testing::RecordedRequest& request) {
        return ns::testing::LoopbackResponse{201, {{"Content-Type", "text/plain"}}, std::to_string(request.bodyLength)};
    });

    return runServedCommand(argc, argv, start + 1, server.url());
}
