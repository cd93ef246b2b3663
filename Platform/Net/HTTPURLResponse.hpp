// The response to a request: the final address (after redirects), the
// status code and the header fields of the last response.
#pragma once

#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Net/URLRequest.hpp"

#include <memory>

namespace ns {

class HTTPURLResponse final : public Object {
public:
    HTTPURLResponse(URLPtr url, Integer statusCode, HTTPHeaderFields headers)
        : url_(std::move(url)), status_(statusCode), headers_(std::move(headers)) {}

    const URLPtr& URL() const { return url_; }
    Integer statusCode() const { return status_; }
    const HTTPHeaderFields& allHeaderFields() const { return headers_; }
    // The last field of that name (names compare ignoring case).
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    // Content-Length, or -1 when the server sent none.
    Integer expectedContentLength() const;
    // The media type of Content-Type without parameters, in lower case; nil without one.
    std::optional<std::string> MIMEType() const;

    String className() const override { return u"NSHTTPURLResponse"; }

private:
    URLPtr url_;
    Integer status_;
    HTTPHeaderFields headers_;
};

using HTTPURLResponsePtr = std::shared_ptr<const HTTPURLResponse>;

}  // namespace ns
