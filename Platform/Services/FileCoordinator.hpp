// File coordination: readers of an item share it, a writer has it alone, and
// a claim on a folder covers everything inside it. A coordination waits until
// its claims are free, runs the accessor while holding them and then lets
// them go. The synchronous forms run the accessor on the calling thread (the
// storages call them from a background queue); the intent form runs on a
// given queue. A main thread that waits keeps serving workers' synchronous
// hops to main, so a worker holding a claim can still finish.
//
// Example (a delete off the main thread, the result back on main):
//   ns::DispatchQueue::global().async([url] {
//       svc::FileCoordinator coordinator;
//       ns::ErrorPtr error;
//       coordinator.coordinateWritingItemAtURL_options_error_byAccessor(url, svc::NSFileCoordinatorWritingForDeleting,
//           &error, [&](ns::URLPtr newURL) { … remove newURL … });
//       ns::dispatchMainSync([&] { … complete … });
//   });
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

#include <atomic>
#include <memory>
#include <vector>

namespace ns {
class DispatchQueue;
}

namespace svc {

// The platform's code for an operation the user (or the caller) cancelled.
inline constexpr ns::Integer NSUserCancelledError = 3072;

enum FileCoordinatorReadingOptions : ns::UInteger {
    NSFileCoordinatorReadingWithoutChanges = 1 << 0,
    NSFileCoordinatorReadingResolvesSymbolicLink = 1 << 1,
    NSFileCoordinatorReadingImmediatelyAvailableMetadataOnly = 1 << 2,
    NSFileCoordinatorReadingForUploading = 1 << 3,
};
enum FileCoordinatorWritingOptions : ns::UInteger {
    NSFileCoordinatorWritingForDeleting = 1 << 0,
    NSFileCoordinatorWritingForMoving = 1 << 1,
    NSFileCoordinatorWritingForMerging = 1 << 2,
    NSFileCoordinatorWritingForReplacing = 1 << 3,
    NSFileCoordinatorWritingContentIndependentMetadataOnly = 1 << 4,
};

class FileAccessIntent {
public:
    static FileAccessIntent readingIntentWithURL_options(ns::URLPtr url, ns::UInteger options) {
        return FileAccessIntent(std::move(url), options, false);
    }
    static FileAccessIntent writingIntentWithURL_options(ns::URLPtr url, ns::UInteger options) {
        return FileAccessIntent(std::move(url), options, true);
    }
    const ns::URLPtr& URL() const { return url_; }
    ns::UInteger options() const { return options_; }
    bool isWriting() const { return writing_; }

private:
    FileAccessIntent(ns::URLPtr url, ns::UInteger options, bool writing)
        : url_(std::move(url)), options_(options), writing_(writing) {}
    ns::URLPtr url_;
    ns::UInteger options_;
    bool writing_;
};

class FileCoordinator final : public ns::Object {
public:
    // Without a file presenter: nobody is told about the changes.
    FileCoordinator();

    // Each form waits for its claims, then calls the accessor with the URLs to
    // use; when the coordination fails (cancelled, or a scripted fault) the
    // accessor is not called and `error` is set.
    void coordinateReadingItemAtURL_options_error_byAccessor(const ns::URLPtr& url, ns::UInteger options,
                                                             ns::ErrorPtr* error, ns::Block<void(ns::URLPtr)> accessor);
    void coordinateWritingItemAtURL_options_error_byAccessor(const ns::URLPtr& url, ns::UInteger options,
                                                             ns::ErrorPtr* error, ns::Block<void(ns::URLPtr)> accessor);
    void coordinateReadingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
        const ns::URLPtr& readingURL, ns::UInteger readingOptions, const ns::URLPtr& writingURL,
        ns::UInteger writingOptions, ns::ErrorPtr* error, ns::Block<void(ns::URLPtr, ns::URLPtr)> accessor);
    void coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
        const ns::URLPtr& url1, ns::UInteger options1, const ns::URLPtr& url2, ns::UInteger options2,
        ns::ErrorPtr* error, ns::Block<void(ns::URLPtr, ns::URLPtr)> accessor);

    // On `queue`: waits for the claims of every intent, then calls the
    // accessor with nil while holding them, or with the error of a failed
    // coordination without them.
    void coordinateAccessWithIntents_queue_byAccessor(std::vector<FileAccessIntent> intents, ns::DispatchQueue& queue,
                                                      ns::Block<void(ns::ErrorPtr)> accessor);

    // Coordinations of this coordinator that wait or start from now on fail
    // with NSUserCancelledError; a running accessor is not interrupted.
    void cancel();

    // Tests: how many coordinations wait for a claim right now.
    static ns::Integer waitingCoordinationCount();

    ns::String className() const override { return u"NSFileCoordinator"; }

    struct Claim {
        std::string path;
        bool writing;
    };

private:
    void coordinateOne(const ns::URLPtr& url, bool writing, ns::ErrorPtr* error, const ns::Block<void(ns::URLPtr)>& accessor);
    // The second URL is always written.
    void coordinatePair(const Claim& first, const ns::URLPtr& url1, const ns::URLPtr& url2, ns::ErrorPtr* error,
                        const ns::Block<void(ns::URLPtr, ns::URLPtr)>& accessor);
    // Runs `work` holding the claims; else returns the error.
    static ns::ErrorPtr runCoordinated(const std::vector<Claim>& claims, const std::shared_ptr<std::atomic<bool>>& cancelled,
                                       const ns::Block<void()>& work);

    std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace svc
