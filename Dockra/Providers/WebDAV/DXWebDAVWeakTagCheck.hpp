// The check before an upload over a file whose kept entity tag is weak, on
// a server that keeps no locks (the WebDAV storage locks the file where it
// can: DXWebDAVStorageRequest+Lock.cpp; ownCloud always comes here).
// If-Match compares strongly, so a weak tag never matches it (mod_dav
// answers 412), and an upload without If-Match would replace whatever
// another client wrote between our check and our write. mod_dav's tags are
// weak only within the second after a write and keep their value when they
// turn strong: the check reads the server's tag until it is strong and then
// uploads with If-Match. A tag that changed is a conflict at once; a server
// whose tags stay weak is checked right before the upload, which then goes
// with If-Unmodified-Since and the modification date that read gave, so a
// write by another client in between still fails the upload (412) instead of
// being replaced.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Date.hpp"

#include <functional>
#include <optional>
#include <string>

namespace dx_webdav {

// Reads of the server's current tag before giving up on a strong one.
inline constexpr int cWeakTagReads = 8;
// Real seconds between two reads (the tags turn strong one second after a write).
inline constexpr double cWeakTagReadInterval = 0.3;

// What the upload sends, or that the file changed on the server.
struct CheckedUpload {
    bool changedOnServer = false;
    std::optional<std::string> ifMatch;
    std::optional<ns::Date> ifUnmodifiedSince;
};

// What one read of the file on the server gave.
struct ServerVersion {
    std::optional<std::string> tag;
    std::optional<ns::Date> modified;
};

// Hands the server's current tag and date (nil when it gives none) to its
// block; on a failed read it reports the error itself and never calls the block.
using ReadServerTag = std::function<void(std::function<void(ServerVersion)>)>;

// Runs `read` until the answer decides, then `decided` once, on the main thread.
void checkWeakTag(const std::string& storedWeakTag, ReadServerTag read, std::function<void(CheckedUpload)> decided);

// Under the upload's own lock nobody else writes the file, so one read
// decides: the same version (its tag, weak or strong, holds the kept one's
// value), another one, or no tag to tell (then the wait above decides).
enum class LockedVersion { Same, Changed, Unknown };
LockedVersion versionUnderLock(const std::string& storedWeakTag, const std::optional<std::string>& currentTag);

// One step of the check: the decision, or nil to read again.
std::optional<CheckedUpload> decideOnServerTag(const std::string& storedWeakTag, const ServerVersion& current, int readsSoFar);

}  // namespace dx_webdav
