// The child of WebDAVBenchmark for the client's streaming transfers: one
// download to a file or one upload from a file through the WebDAV client,
// exit 0 when it succeeded. A program of its own, linked only against the
// network layer, so each measured transfer pays the start-up of what a
// transfer needs and not that of the storages the benchmark links.
//
//   WebDAVTransferChild get|put SERVER PATH FILE USER PASSWORD
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Net/WebDAV/WebDAVClient.hpp"

#include <cstdio>
#include <limits>
#include <string>

int main(int argc, char** argv) {
    if (argc != 7) return 2;
    const std::string mode = argv[1], path = argv[3], file = argv[4];
    ns::RunLoop::initMain();
    ns::WebDAVClient client(ns::URL::URLWithString(ns::String(argv[2])), argv[5], argv[6]);
    bool done = false;
    bool ok = false;
    if (mode == "get") {
        client.downloadToFile(path, [&](ns::WebDAVResult result, ns::ErrorPtr error) {
            ok = !error && result.downloadedFile && !std::rename(result.downloadedFile->UTF8String().c_str(), file.c_str());
            done = true;
        });
    } else if (mode == "put") {
        client.putFile(path, ns::String(file), {}, [&](ns::WebDAVResult, ns::ErrorPtr error) {
            ok = !error;
            done = true;
        });
    } else {
        return 2;
    }
    ns::RunLoop::main().runUntil([&] { return done; }, std::numeric_limits<double>::infinity());
    return ok ? 0 : 1;
}
