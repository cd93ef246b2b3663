// Addresses of a WebDAV server's resources. Paths on our side are decoded
// server paths ("/dav/Notes/a b.txt"); on the wire each segment is
// percent-encoded (UTF-8). A request path that already begins with the
// server address's own path is not prefixed twice.
//
// Example (server "https://host/dav/"):
//   webDAVRequestAddress(server, "/dav/a b.txt")  // "https://host/dav/a%20b.txt"
//   webDAVRequestAddress(server, "/Notes/")       // "https://host/dav/Notes/"
//   webDAVServerPath(server, "/Notes")            // "/dav/Notes"
#pragma once

#include "Platform/Foundation/Services/URL.hpp"

#include <optional>
#include <string>

namespace ns {

// The decoded path of the server address, without a trailing "/" ("" for the host's root).
std::string webDAVBasePath(const URL& server);
// The decoded server path a request path stands for (the server's path in
// front unless it is there already); "/" for the root.
std::string webDAVServerPath(const URL& server, const std::string& path);
// The absolute address of the request path: scheme, host and port of the
// server (never its user part, query or fragment), then the encoded path.
std::string webDAVRequestAddress(const URL& server, const std::string& path);
// Each "/"-separated segment percent-encoded for a path.
std::string webDAVEncodedPath(const std::string& path);

// What an href of a multistatus answer names, as a decoded server path.
struct WebDAVHref {
    std::optional<std::string> path;  // nil: the entry is to be dropped
    std::string problem;              // why it was dropped
};
// An absolute-URL href counts by its path, unless it names another origin;
// every segment is decoded once; "." and ".." segments and names that
// decode to contain "/" make the href unusable.
WebDAVHref webDAVPathOfHref(const URL& server, const std::string& href);

}  // namespace ns
