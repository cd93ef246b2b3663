// Feeds arbitrary bytes, as a PROPFIND answer, to the multistatus reader and
// each href it keeps to the href reader. Nothing may crash; a failed read
// keeps no entries, and every path read back is absolute without dot segments.
#include "Platform/Net/WebDAV/WebDAVMultistatus.hpp"
#include "Platform/Net/WebDAV/WebDAVPaths.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    ns::WebDAVMultistatusLimits limits;
    limits.maximumEntries = 1000;
    auto listing = ns::parseWebDAVMultistatus(body, limits);
    if (listing.error && !listing.entries.empty()) std::abort();
    if (listing.entries.size() > limits.maximumEntries) std::abort();
    static const ns::URLPtr server = ns::URL::URLWithString(u"https://127.0.0.1:8443/dav/");
    for (const ns::WebDAVEntry& entry : listing.entries) {
        if (entry.contentLength < 0) std::abort();
        auto href = ns::webDAVPathOfHref(*server, entry.href);
        if (!href.path) continue;
        if (href.path->empty() || href.path->front() != '/') std::abort();
        if (href.path->find("/../") != std::string::npos || href.path->find("/./") != std::string::npos) std::abort();
    }
    return 0;
}
