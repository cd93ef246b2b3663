// The child of HttpTransferBenchmark: one transfer through the URL session,
// exit 0 on a 2xx answer. A program of its own, linked only against the
// network layer, so each measured transfer pays the start-up of what a
// transfer needs and not that of the benchmark's server harness.
//
// It prints the seconds from the task's start to its completion, the figure
// set beside curl's own "%{time_total}" (which leaves out curl's start-up).
// With --warm a HEAD request first loads the transfer library and warms the
// engine, so the figure is the transfer alone.
//
//   HttpTransferChild get|put URL FILE USER PASSWORD [--warm]
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Net/URLSession.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6 && !(argc == 7 && std::string(argv[6]) == "--warm")) return 2;
    const std::string mode = argv[1], url = argv[2], file = argv[3];
    ns::RunLoop::initMain();
    ns::URLSessionConfiguration settings;
    settings.authentication = ns::URLSessionAuthentication::BasicPreemptive;
    settings.credential = {argv[4], argv[5]};
    ns::URLSession session(settings);
    bool done = false;
    int status = 1;
    if (argc == 7) {
        auto warmUp = ns::URLRequest(ns::URL::URLWithString(ns::String(url)));
        warmUp.setHTTPMethod("HEAD");
        session.dataTaskWithRequest_completionHandler(warmUp, [&](auto&&...) { done = true; })->resume();
        ns::RunLoop::main().runUntil([&] { return done; }, std::numeric_limits<double>::infinity());
        done = false;
    }
    const auto started = std::chrono::steady_clock::now();
    auto request = ns::URLRequest(ns::URL::URLWithString(ns::String(url)));
    if (mode == "get") {
        session.downloadTaskWithRequest_completionHandler(
            request, [&](std::optional<ns::String> location, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
                if (location && !error && response->statusCode() < 300) {
                    std::filesystem::rename(location->UTF8String(), file);
                    status = 0;
                }
                done = true;
            })->resume();
    } else {
        request.setHTTPMethod("PUT");
        session.uploadTaskWithRequest_fromFile_completionHandler(
            request, ns::String(file), [&](std::optional<ns::Data>, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
                status = !error && response->statusCode() < 300 ? 0 : 1;
                done = true;
            })->resume();
    }
    ns::RunLoop::main().runUntil([&] { return done; }, std::numeric_limits<double>::infinity());
    std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return status;
}
