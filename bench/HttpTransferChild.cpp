// The child of HttpTransferBenchmark: one transfer through the URL session,
// exit 0 on a 2xx answer. A program of its own, linked only against the
// network layer, so each measured transfer pays the start-up of what a
// transfer needs and not that of the benchmark's server harness.
//
//   HttpTransferChild get|put URL FILE USER PASSWORD
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Net/URLSession.hpp"

#include <filesystem>
#include <limits>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    const std::string mode = argv[1], url = argv[2], file = argv[3];
    ns::RunLoop::initMain();
    ns::URLSessionConfiguration settings;
    settings.authentication = ns::URLSessionAuthentication::BasicPreemptive;
    settings.credential = {argv[4], argv[5]};
    ns::URLSession session(settings);
    bool done = false;
    int status = 1;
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
    return status;
}
