// One HTTP request: address, method (any token: GET, PUT, PROPFIND, MKCOL,
// COPY, MOVE, LOCK …), header fields, an in-memory body, and an optional
// time-out of its own. Responses are never cached, so no cache policy exists.
//
// Example:
//   ns::URLRequest request(ns::URL::URLWithString(u"https://host/dav/"));
//   request.setHTTPMethod("PROPFIND");
//   request.setValue_forHTTPHeaderField("1", "Depth");
//   request.setHTTPBody(ns::Data::fromString(xml));
#pragma once

#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Data.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ns {

using HTTPHeaderFields = std::vector<std::pair<std::string, std::string>>;

class URLRequest {
public:
    URLRequest() = default;
    explicit URLRequest(URLPtr url) : url_(std::move(url)) {}

    const URLPtr& URL() const { return url_; }
    void setURL(URLPtr url) { url_ = std::move(url); }

    const std::string& HTTPMethod() const { return method_; }
    // False (and nothing changes) for a method that is no HTTP token.
    bool setHTTPMethod(const std::string& method);

    // Sets or replaces a field (names compare ignoring case). False, and
    // nothing changes, for a name that is no token or a value holding CR,
    // LF or NUL: such a value would smuggle a second header or request.
    bool setValue_forHTTPHeaderField(const std::string& value, const std::string& field);
    void removeHTTPHeaderField(const std::string& field);
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    const HTTPHeaderFields& allHTTPHeaderFields() const { return headers_; }

    const Data& HTTPBody() const { return body_; }
    void setHTTPBody(Data body) { body_ = std::move(body); }

    // Zero means the session's time-out.
    TimeInterval timeoutInterval() const { return timeout_; }
    void setTimeoutInterval(TimeInterval seconds) { timeout_ = seconds; }

    // The most the answer's body may hold, below the session's bound (for
    // a download, the length the file is known to have plus a margin); zero
    // means the session's bound. A longer body, or a longer announced length,
    // fails the task with NSURLErrorDataLengthExceedsMaximum.
    std::int64_t maximumResponseLength() const { return maximumResponseLength_; }
    void setMaximumResponseLength(std::int64_t length) { maximumResponseLength_ = length; }

private:
    URLPtr url_;
    std::string method_ = "GET";
    HTTPHeaderFields headers_;
    Data body_;
    TimeInterval timeout_ = 0;
    std::int64_t maximumResponseLength_ = 0;
};

// Whether the text is an HTTP token (method and field names).
bool isHTTPToken(const std::string& text);
// Whether a field value is free of CR, LF and NUL.
bool isSafeHTTPHeaderValue(const std::string& value);

}  // namespace ns
