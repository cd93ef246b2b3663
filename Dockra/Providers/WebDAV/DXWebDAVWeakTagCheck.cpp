// Reads the server's entity tag until it can guard an upload (see the header).
#include "Dockra/Providers/WebDAV/DXWebDAVWeakTagCheck.hpp"

#include "Dockra/Core/DXLog.hpp"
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
    check->read([check](ServerVersion current) {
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

std::optional<CheckedUpload> decideOnServerTag(const std::string& storedWeakTag, const ServerVersion& current, int readsSoFar) {
    const auto& currentTag = current.tag;
    if (currentTag && opaqueTag(*currentTag) != opaqueTag(storedWeakTag)) return CheckedUpload{true, std::nullopt, std::nullopt};
    if (currentTag && !isWeakTag(*currentTag)) return CheckedUpload{false, currentTag, std::nullopt};
    if (currentTag && readsSoFar < cWeakTagReads) return std::nullopt;
    // No strong tag to come (or none at all): the date the read just gave
    // guards the write; a server that gives neither leaves nothing to compare.
    if (!current.modified)
        DXLogWarning("The server gives no strong entity tag and no date: the upload goes without a condition");
    return CheckedUpload{false, std::nullopt, current.modified};
}

LockedVersion versionUnderLock(const std::string& storedWeakTag, const std::optional<std::string>& currentTag) {
    if (!currentTag) return LockedVersion::Unknown;
    return opaqueTag(*currentTag) == opaqueTag(storedWeakTag) ? LockedVersion::Same : LockedVersion::Changed;
}

void checkWeakTag(const std::string& storedWeakTag, ReadServerTag read, std::function<void(CheckedUpload)> decided) {
    readOnce(std::make_shared<WeakTagCheck>(WeakTagCheck{storedWeakTag, std::move(read), std::move(decided)}));
}

}  // namespace dx_webdav
