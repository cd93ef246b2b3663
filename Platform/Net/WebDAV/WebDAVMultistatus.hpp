// The reader of a WebDAV multistatus answer (the body of a 207 to PROPFIND):
// each DAV:response becomes an entry with its href as sent, the collection
// flag, the length, the modification date and the entity tag. The body
// comes from a server, so the reader streams it, loads nothing from the
// network, refuses a DOCTYPE and entity references, and bounds the body's
// size, the number of entries and the length of every value it keeps.
//
// Example:
//   auto listing = ns::parseWebDAVMultistatus(body);
//   if (listing.error) … listing.error->localizedDescription() …
//   for (const ns::WebDAVEntry& entry : listing.entries) … entry.href …
#pragma once

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

struct WebDAVEntry {
    std::string href;  // as the server sent it (percent-encoded, maybe an absolute URL)
    bool isCollection = false;
    std::int64_t contentLength = 0;  // 0 when absent or unreadable
    std::optional<Date> lastModified = std::nullopt;
    std::optional<std::string> etag;  // as sent, "W/" included
};

struct WebDAVMultistatusLimits {
    std::size_t maximumBodyLength = 64u << 20;
    std::size_t maximumEntries = 200000;
};

struct WebDAVMultistatus {
    std::vector<WebDAVEntry> entries;
    ErrorPtr error;  // set: the body is no usable multistatus, and entries is empty
};

// Errors of the reader and of the client share one domain; the reader's code is 0.
inline const String WebDAVErrorDomain = u"WebDAVErrorDomain";

WebDAVMultistatus parseWebDAVMultistatus(std::string_view body, const WebDAVMultistatusLimits& limits = {});

// An HTTP date of RFC 1123 ("Sun, 06 Nov 1994 08:49:37 GMT") as the instant
// it names; nil for anything else.
std::optional<Date> dateFromHTTPDate(std::string_view text);

}  // namespace ns
