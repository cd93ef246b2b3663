// Entries of an ownCloud listing from the decoded items of the WebDAV client.
#include "Platform/Net/OwnCloud/OwnCloudEntry.hpp"

#include "Platform/Net/WebDAV/WebDAVPaths.hpp"

#include <cmath>

namespace ns {

namespace {

// Rounds down with floor, so 1.9 becomes 1 and -0.5 becomes -1. A missing date gives 0, the same
// value as the epoch itself. The bound of 9.0e18 lies just under the 64-bit limit of about
// 9.22e18, which keeps the cast defined.
std::int64_t secondsOf(const std::optional<Date>& date) {
    if (!date) return 0;
    const double seconds = std::floor(date->timeIntervalSince1970());
    // A date past what 64 bits of seconds hold is no date.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e18) return 0;
    return static_cast<std::int64_t>(seconds);
}

}  // namespace

std::vector<OwnCloudEntry> ownCloudEntriesOfItems(const std::vector<WebDAVItem>& items) {
    std::vector<OwnCloudEntry> entries;
    entries.reserve(items.size());
    for (const WebDAVItem& item : items) {
        OwnCloudEntry entry;
        entry.isDirectory = item.isCollection;
        entry.size = item.contentLength;
        entry.date = secondsOf(item.lastModified);
        entry.etag = item.etag;
        std::string path = item.href;
        // Remembered before the loop strips the slashes, because the name gets one back.
        // "/dav/Notes/" becomes "/dav/Notes", which splits into parent "/dav/" and name "Notes/".
        const bool slashed = path.size() > 1 && path.back() == '/';
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        const auto slash = path.find_last_of('/');
        const std::string parent = slash == std::string::npos ? "/" : path.substr(0, slash + 1);
        entry.filePath = webDAVEncodedPath(parent);
        // The first item stays nameless by its position, whatever its href says. The last test
        // leaves a bare "/" without a name too, since nothing follows its slash.
        if (!entries.empty() && slash != std::string::npos && slash + 1 < path.size()) {
            entry.fileName = webDAVEncodedPath(path.substr(slash + 1)) + (slashed ? "/" : "");
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

OwnCloudListing ownCloudEntriesOfMultistatus(const URL& server, const std::string& requested, std::string_view body) {
    WebDAVMultistatus multistatus = parseWebDAVMultistatus(body);
    // A body that fails to parse yields no entries, only the error.
    if (multistatus.error) return {{}, multistatus.error};
    return {ownCloudEntriesOfItems(webDAVItemsOfListing(server, requested, WebDAVDepth::One, WebDAVListing::AsSent,
                                                        std::move(multistatus.entries))),
            nullptr};
}

}  // namespace ns
