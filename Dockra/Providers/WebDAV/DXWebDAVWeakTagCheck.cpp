// Reads the server's entity tag until it can guard an upload (see the header).
#include "Dockra/Providers/WebDAV/DXWebDAVWeakTagCheck.hpp"

#include "Dockra/Providers/WebDAV/DXWebDAVVersions.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

#include <chrono>
#include <memory>
#include <thread>

namespace dx_webdav {

namespace {

struct WeakTagCheck {
    std::string stored;
    ReadServerTag read;
    std::function<void(CheckedUpload)> decided;
    int reads = 0;
};

void readOnce(const std::shared_ptr<WeakTagCheck>& check) {
    check->read([check](std::optional<std::string> current) {
        ++check->reads;
        if (auto decision = decideOnServerTag(check->stored, current, check->reads)) return check->decided(*decision);
        // The server's second passes in real time, also under a test's clock:
        // the wait runs as background work, which the run loop waits for.
        ns::DispatchQueue::global(ns::QualityOfService::Utility).async([check] {
            std::this_thread::sleep_for(std::chrono::duration<double>(cWeakTagReadInterval));
            ns::dispatchMain([check] { readOnce(check); });
        });
    });
}

}  // namespace

std::optional<CheckedUpload> decideOnServerTag(const std::string& storedWeakTag, const std::optional<std::string>& currentTag,
                                               int readsSoFar) {
    if (currentTag && opaqueTag(*currentTag) != opaqueTag(storedWeakTag)) return CheckedUpload{true, std::nullopt};
    if (!currentTag) return CheckedUpload{false, std::nullopt};  // a server without tags: nothing to compare
    if (!isWeakTag(*currentTag)) return CheckedUpload{false, currentTag};
    if (readsSoFar < cWeakTagReads) return std::nullopt;
    return CheckedUpload{false, std::nullopt};
}

void checkWeakTag(const std::string& storedWeakTag, ReadServerTag read, std::function<void(CheckedUpload)> decided) {
    readOnce(std::make_shared<WeakTagCheck>(WeakTagCheck{storedWeakTag, std::move(read), std::move(decided)}));
}

}  // namespace dx_webdav
