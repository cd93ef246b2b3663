// Redirect decisions and redacted addresses.
#include "Platform/Net/RedirectPolicy.hpp"

#include <algorithm>
#include <cctype>

namespace ns {

namespace {

std::string lowercased(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 127 may be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string hostAndPort(const URL& url, const std::string& scheme) {
    std::string host = lowercased(url.components().percentEncodedHost().value_or(u"").UTF8String());
    Integer port = url.port().value_or(scheme == "https" ? 443 : scheme == "http" ? 80 : 0);
    return host + ":" + std::to_string(port);
}

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

}  // namespace

std::string originOfURL(const URL& url) {
    std::string scheme = lowercased(url.scheme().value_or(u"").UTF8String());
    if (scheme.empty() || !url.host()) return {};
    return scheme + "://" + hostAndPort(url, scheme);
}

std::string redactedAddress(const URL& url) {
    std::string origin = originOfURL(url);
    if (origin.empty()) return "<address>";
    std::string path = url.components().percentEncodedPath().UTF8String();
    return origin + (path.empty() ? "/" : path);
}

RedirectDecision decideRedirect(URLSessionRedirects policy, const URL& from, const URLPtr& to) {
    if (policy == URLSessionRedirects::None) return RedirectDecision::Deliver;
    // The null test must come first, as the later ones dereference the target. Passing all of them
    // means the target's origin below is not empty, so it can't match a source without one.
    if (!to || !isWebScheme(lowercased(to->scheme().value_or(u"").UTF8String())) || !to->host()) {
        return RedirectDecision::Refuse;
    }
    // Scheme and port count as well as host: going from http to https on one host compares port 80
    // with 443 and is another origin.
    if (originOfURL(*to) == originOfURL(from)) return RedirectDecision::Follow;
    return policy == URLSessionRedirects::AnyOrigin ? RedirectDecision::FollowWithoutCredentials
                                                    : RedirectDecision::Refuse;
}

}  // namespace ns
