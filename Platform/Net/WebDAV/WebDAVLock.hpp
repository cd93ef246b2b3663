// WebDAV write locks: the body of a LOCK, the token of the lock a server
// granted, and the If header that names it. The token only identifies the
// lock (it is no secret), but it comes from the server: it is taken only in
// the form a Coded-URL allows ("<" absolute URI ">", no spaces, no quotes, no
// control characters, bounded length), so that it cannot change the headers
// it is sent back in.
//
// Example:
//   ns::WebDAVLockAnswer lock = ns::webDAVLockOfAnswer(response->valueForHTTPHeaderField("Lock-Token"), body);
//   if (lock.token && lock.confirmed) request.setValue_forHTTPHeaderField(ns::webDAVIfHeader(*lock.token), "If");
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// The LOCK body: an exclusive write lock held by `owner` (shown to other clients).
std::string webDAVLockRequestBody(std::string_view owner);

// The token of a Lock-Token header ("<opaquelocktoken:…>"); nil when it is no Coded-URL.
std::optional<std::string> webDAVLockTokenOfHeader(std::string_view value);

// The tokens (DAV:href in DAV:locktoken) of the active locks a LOCK answer's
// body lists (DAV:prop > DAV:lockdiscovery); nil when the body is no such XML.
std::optional<std::vector<std::string>> webDAVLockTokensOfBody(std::string_view body);

// What a LOCK's success answer tells of the new lock.
struct WebDAVLockAnswer {
    // The token to send back (If, UNLOCK): the header's, or the body's only one when the header gives none.
    std::optional<std::string> token;
    // The body could be read and lists that token: the lock is the one asked for.
    bool confirmed = false;
};
WebDAVLockAnswer webDAVLockOfAnswer(const std::optional<std::string>& lockTokenHeader, std::string_view body);

// The If header of a request made under the lock: "(<token>)" for the
// request's own resource, or tagged "<resource> (<token>)" for another one
// (resource: an absolute URL as sent).
std::string webDAVIfHeader(const std::string& token, const std::optional<std::string>& resource = std::nullopt);

}  // namespace ns
