// "velmora net": HTTP transfers through the platform's URL session. "get"
// streams a body to stdout or a file, "put" streams a file up. A status of
// 400 or more, or a transport failure, is one line on stderr and exit 1;
// a body is written to -o only once it has arrived whole.
#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Net/RedirectPolicy.hpp"
#include "Platform/Net/URLError.hpp"
#include "Platform/Net/URLSession.hpp"
#include "Shell/App/VLNNetSettings.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>

namespace velmora {

namespace {

// Filled by the argument parser and read once the chosen subcommand's action runs. Both
// subcommands bind to the same object, so an option that only one of them declares keeps its
// default in the other: put leaves output empty and limitMB at 0.
struct NetOptions {
    std::string url;
    std::string file;
    std::string output;
    std::string caFile;
    // 0 stands for "no --limit-mb given"; the option's own check refuses 0, so the two cannot be
    // confused.
    ns::Integer limitMB = 0;
    bool json = false;
};

// The result of one request, shared between the completion handler, which fills it, and the
// command, which waits for done before reading the rest. When error is set, response may be null.
struct Transfer {
    bool done = false;
    std::optional<ns::String> location;
    ns::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
    std::int64_t bytes = 0;
};

// "127.0.0.1:8080/x" for messages: no scheme, user info or query.
std::string shortAddress(const ns::URLPtr& url) {
    std::string address = url ? ns::redactedAddress(*url) : "<address>";
    auto scheme = address.find("://");
    return scheme == std::string::npos ? address : address.substr(scheme + 3);
}

// What one download may bring: --limit-mb, else the download limit of
// every storage's downloads (the stored setting when it is a positive
// number, else the default), within the free space of the home's file
// system less the margin (DXDownloadLimit).
DXDownloadAllowance downloadAllowance(const NetOptions& options) {
    const std::int64_t limit = options.limitMB > 0 ? options.limitMB : DXDownloadLimit::limitMB();
    return DXDownloadLimit::allowanceFor(limit, DXDownloadLimit::freeBytesAt(ns::Sandbox::home()));
}

ns::URLSessionConfiguration settingsFor(const NetOptions& options, const DXDownloadAllowance& allowance) {
    ns::URLSessionConfiguration settings;
    settings.caFile = options.caFile;
    // The bound goes to the session itself, so an overlong body ends as a transfer error, which
    // report turns into the message about the limit.
    settings.maximumDownloadLength = DXDownloadLimit::transferBound(allowance.bytes);
    return settings;
}

// Runs the main run loop until the completion handler has set done. The wait has no time limit of
// its own, so every path through a handler must set the flag.
void waitFor(const Transfer& transfer) {
    ns::RunLoop::main().runUntil([&transfer] { return transfer.done; }, std::numeric_limits<double>::infinity());
}

// Turns a finished transfer into the exit status, and with --json prints the summary. The order of
// the checks matters: the size limit has its own wording and comes before other errors, and
// response is dereferenced only once an error is ruled out.
int report(const Transfer& transfer, const ns::URLPtr& url, const NetOptions& options, double seconds,
           const DXDownloadAllowance& allowance = {}) {
    if (transfer.error && transfer.error->code() == ns::NSURLErrorDataLengthExceedsMaximum) {
        if (allowance.byFreeSpace) {
            // The shift turns bytes into whole MB, rounding down: 5767168 bytes (5.5 MB) print as
            // 5.
            return fail("net get: " + shortAddress(url) + " sent more than the " + std::to_string(allowance.bytes >> 20) +
                        " MB the home's file system has free less " + std::to_string(DXDownloadLimit::cFreeSpaceMarginMB) +
                        " MB; nothing was kept");
        }
        return fail("net get: " + shortAddress(url) + " sent more than the download limit of " +
                    std::to_string(allowance.limitMB) + " MB (--limit-mb, or the setting " +
                    VLN_Settings_NetDownloadLimitMB.UTF8String() + "); nothing was kept");
    }
    if (transfer.error) return fail(transfer.error->localizedDescription().UTF8String());
    if (transfer.response->statusCode() >= 400) {
        return fail("HTTP " + std::to_string(transfer.response->statusCode()) + " from " + shortAddress(url));
    }
    if (options.json) {
        nlohmann::ordered_json out;
        out["status"] = transfer.response->statusCode();
        out["bytes"] = transfer.bytes;
        out["seconds"] = seconds;
        auto type = transfer.response->valueForHTTPHeaderField("Content-Type");
        // A missing header gives null, so the key is present in each summary.
        out["contentType"] = type ? nlohmann::json(*type) : nlohmann::json(nullptr);
        std::cout << out.dump() << "\n";
    }
    return 0;
}

// Moves the finished download into place, or copies it to stdout.
ns::ErrorPtr deliverBody(const std::string& downloaded, const NetOptions& options) {
    namespace fs = std::filesystem;
    // With an error_code the file system calls report failure here instead of throwing out of the
    // completion handler.
    std::error_code error;
    if (!options.output.empty()) {
        fs::rename(downloaded, options.output, error);
        if (error) {  // another file system: copy, then the original goes with the completion
            // Any failed rename leads here. The copy sets the error anew, so a success clears the
            // rename's failure; an existing target is replaced, as rename would do.
            fs::copy_file(downloaded, options.output, fs::copy_options::overwrite_existing, error);
        }
        if (error) {
            return ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, 512,
                                                           ns::String("cannot write " + options.output + ": " + error.message()));
        }
        return nullptr;
    }
    // The body has still been downloaded and counted; without -o it is dropped.
    if (options.json) return nullptr;  // stdout carries the summary only
    std::ifstream in(downloaded, std::ios::binary);
    std::cout << in.rdbuf();
    std::cout.flush();
    return nullptr;
}

// Downloads to a temporary file, delivers it from within the completion handler, then reports. A
// delivery failure is stored as the transfer's error and so ends the command like a network
// failure.
int get(const NetOptions& options) {
    ns::URLPtr url = ns::URL::URLWithString(ns::String(options.url));
    if (!url) return fail("not a URL: " + options.url);
    const DXDownloadAllowance allowance = downloadAllowance(options);
    ns::URLSession session(settingsFor(options, allowance));
    Transfer transfer;
    auto started = std::chrono::steady_clock::now();
    // The handler captures locals by reference; they stay valid because this function does not go
    // past waitFor until the handler has finished.
    auto task = session.downloadTaskWithRequest_completionHandler(
        ns::URLRequest(url), [&](std::optional<ns::String> location, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            transfer.response = std::move(response);
            transfer.error = std::move(error);
            // The body of a 404, say, is not delivered, so a file already at the -o path stays as
            // it was.
            if (location && !transfer.error && transfer.response->statusCode() < 400) {
                // Measured before delivery, because a rename takes the file away from this path.
                transfer.bytes = static_cast<std::int64_t>(std::filesystem::file_size(location->UTF8String()));
                transfer.error = deliverBody(location->UTF8String(), options);
            }
            // Set last: the wait ends on this flag, and by then the body must be in place.
            transfer.done = true;
        });
    task->resume();
    waitFor(transfer);
    // Includes the delivery of the body, which happens inside the handler.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report(transfer, url, options, seconds, allowance);
}

// Streams the file up and ignores any body in the answer. The status line is printed only after
// report has found neither an error nor a status of 400 or more.
int put(const NetOptions& options) {
    ns::URLPtr url = ns::URL::URLWithString(ns::String(options.url));
    if (!url) return fail("not a URL: " + options.url);
    ns::URLSession session(settingsFor(options, downloadAllowance(options)));
    Transfer transfer;
    ns::URLRequest request(url);
    request.setHTTPMethod("PUT");
    auto started = std::chrono::steady_clock::now();
    ns::URLSessionTaskPtr task = session.uploadTaskWithRequest_fromFile_completionHandler(
        request, ns::String(options.file), [&](std::optional<ns::Data>, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            transfer.response = std::move(response);
            transfer.error = std::move(error);
            transfer.done = true;
        });
    task->resume();
    waitFor(transfer);
    // Taken from the task's own count and set before report, which prints it in the summary.
    transfer.bytes = task->countOfBytesSent();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int status = report(transfer, url, options, seconds);
    // Status 0 means that report has already dereferenced response, so it is not null here.
    if (status == 0 && !options.json) std::cout << "HTTP " << transfer.response->statusCode() << "\n";
    return status;
}

void registerNetCommands(CLI::App& app, HostContext& context) {
    auto* net = app.add_subcommand("net", "HTTP transfers through the app's URL session");
    // Exactly one of get and put must be named; a bare "net" is a usage error.
    net->require_subcommand(1);
    // Static because the parser writes into it and the actions read it after this function has
    // returned.
    static NetOptions options;

    auto* getCommand = net->add_subcommand("get", "Download URL to stdout or a file");
    getCommand->add_option("URL", options.url, "http or https address")->required();
    getCommand->add_option("-o,--output", options.output, "Write the body to FILE once it has arrived whole");
    getCommand->add_option("--cacert", options.caFile, "Trust the certificate authorities of this PEM file instead of the system's");
    getCommand->add_option("--limit-mb", options.limitMB, "Stop past N MB (default: the setting VLN_Settings_NetDownloadLimitMB, else 2048)")
        ->check(CLI::PositiveNumber);
    getCommand->add_flag("--json", options.json, "Print {\"status\",\"bytes\",\"seconds\",\"contentType\"} (the body only to -o)");
    // Parsing only stores the action; the transfer starts when the host runs it.
    getCommand->callback([&context] { context.action = [] { return get(options); }; });

    auto* putCommand = net->add_subcommand("put", "Upload FILE to URL (PUT)");
    // The file's existence is checked while parsing, before any connection is made.
    putCommand->add_option("FILE", options.file, "File to send")->required()->check(CLI::ExistingFile);
    putCommand->add_option("URL", options.url, "http or https address")->required();
    putCommand->add_option("--cacert", options.caFile, "Trust the certificate authorities of this PEM file instead of the system's");
    putCommand->add_flag("--json", options.json, "Print {\"status\",\"bytes\",\"seconds\",\"contentType\"}");
    putCommand->callback([&context] { context.action = [] { return put(options); }; });
}

// Nothing here calls registerNetCommands directly; constructing this object hands it over under
// the name "net".
CommandGroup netCommandsGroup("net", registerNetCommands);

}  // namespace

}  // namespace velmora
