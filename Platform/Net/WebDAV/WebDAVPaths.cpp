// Request addresses and hrefs of a WebDAV server.
#include "Platform/Net/WebDAV/WebDAVPaths.hpp"

#include "Platform/Foundation/Services/URLComponents.hpp"
#include "Platform/Net/RedirectPolicy.hpp"

#include <vector>

namespace ns {

namespace {

// Converts between plain paths and the encoded addresses a WebDAV server uses. Outgoing paths get
// the server's base path, are encoded segment by segment and follow the origin; incoming hrefs are
// checked against that origin and decoded the same way. Both directions split with segmentsOf,
// which keeps empty segments: "/a/" gives "", "a" and "", so joining them restores the outer
// slashes.
std::vector<std::string> segmentsOf(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::string withoutTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

// A server path of "/" becomes empty and "/dav/" becomes "/dav", so a path starting with a slash
// can be appended directly.
std::string webDAVBasePath(const URL& server) {
    return withoutTrailingSlashes(server.components().path().UTF8String());
}

std::string webDAVServerPath(const URL& server, const std::string& path) {
    const std::string base = webDAVBasePath(server);
    std::string absolute = path.empty() || path.front() != '/' ? "/" + path : path;
    // Already under the server's path (on a segment boundary): keep it.
    if (!base.empty() && absolute.compare(0, base.size(), base) == 0 &&
        (absolute.size() == base.size() || absolute[base.size()] == '/'))
        return absolute;
    // With base "/dav", "docs/a" becomes "/dav/docs/a". "/davos" is prefixed too, since an 'o' and
    // not a slash follows the base.
    return base + absolute;
}

std::string webDAVEncodedPath(const std::string& path) {
    std::string encoded;
    bool first = true;
    for (const std::string& segment : segmentsOf(path)) {
        if (!first) encoded += '/';
        first = false;
        encoded += stringByAddingPercentEncoding(String(segment), URLCharacters::Path, u"/;=").UTF8String();
    }
    return encoded;
}

std::string webDAVRequestAddress(const URL& server, const std::string& path) {
    return originOfURL(server) + webDAVEncodedPath(webDAVServerPath(server, path));
}

WebDAVHref webDAVPathOfHref(const URL& server, const std::string& href) {
    std::string encodedPath = href;
    if (href.find("://") != std::string::npos) {
        auto parts = URLComponents::componentsWithString(String(href));
        URLPtr url = parts ? URL::URLWithString(String(href)) : nullptr;
        if (!url) return {std::nullopt, "an href that is no URL"};
        // The origins are compared before the path is used, because only the path is returned and
        // the host would be lost.
        if (originOfURL(*url) != originOfURL(server)) return {std::nullopt, "an href on another host"};
        encodedPath = url->components().percentEncodedPath().UTF8String();
    }
    if (encodedPath.empty() || encodedPath.front() != '/') encodedPath.insert(encodedPath.begin(), '/');
    std::string decoded;
    bool first = true;
    // Splits before decoding, so an escaped slash cannot pass for a separator: "a%2Fb" stays one
    // segment and is refused below.
    for (const std::string& segment : segmentsOf(encodedPath)) {
        auto plain = stringByRemovingPercentEncoding(String(segment));
        if (!plain) return {std::nullopt, "an href with a bad percent escape"};
        const std::string name = plain->UTF8String();
        // Tested on the decoded name, so "%2E%2E" is caught as well.
        if (name == "." || name == "..") return {std::nullopt, "an href with a dot segment"};
        if (name.find('/') != std::string::npos) return {std::nullopt, "an href whose name holds a slash"};
        if (!first) decoded += '/';
        first = false;
        decoded += name;
    }
    return {decoded, {}};
}

}  // namespace ns
