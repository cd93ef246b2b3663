// The entries an ownCloud listing gives its caller, made from the WebDAV
// client's items in the server's order. Names and parent paths stay
// percent-encoded (the caller decodes them once); the first entry of every
// answer is the requested resource itself and has no name.
//
// Example (a listing of /cloud/remote.php/webdav/):
//   auto entries = ns::ownCloudEntriesOfItems(result.items);
//   entries[0].fileName            // nil: the folder itself
//   entries[1].fileName            // "a%20b.txt"
//   entries[1].filePath            // "/cloud/remote.php/webdav/"
#pragma once

#include "Platform/Net/WebDAV/WebDAVClient.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

struct OwnCloudEntry {
    std::optional<std::string> fileName;  // last href segment, encoded, "/" after a collection's
    std::optional<std::string> filePath;  // the href without its last segment, encoded, ending in "/"
    bool isDirectory = false;
    std::int64_t size = 0;
    std::int64_t date = 0;  // seconds since 1970; 0 when the server gave no readable date
    std::optional<std::string> etag;
};

std::vector<OwnCloudEntry> ownCloudEntriesOfItems(const std::vector<WebDAVItem>& items);

// The whole way from a PROPFIND answer's body to the entries (what the client does with a 207).
struct OwnCloudListing {
    std::vector<OwnCloudEntry> entries;
    ErrorPtr error;
};
OwnCloudListing ownCloudEntriesOfMultistatus(const URL& server, const std::string& requested, std::string_view body);

}  // namespace ns
