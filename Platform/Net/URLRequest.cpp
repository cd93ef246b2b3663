// Requests: methods and header fields are checked as they are set.
#include "Platform/Net/URLRequest.hpp"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace ns {

bool isHTTPToken(const std::string& text) {
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
    });
}

bool isSafeHTTPHeaderValue(const std::string& value) {
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

bool URLRequest::setHTTPMethod(const std::string& method) {
    if (!isHTTPToken(method)) return false;
    method_ = method;
    return true;
}

bool URLRequest::setValue_forHTTPHeaderField(const std::string& value, const std::string& field) {
    if (!isHTTPToken(field) || !isSafeHTTPHeaderValue(value)) return false;
    removeHTTPHeaderField(field);
    headers_.emplace_back(field, value);
    return true;
}

void URLRequest::removeHTTPHeaderField(const std::string& field) {
    std::erase_if(headers_, [&](const auto& entry) { return strcasecmp(entry.first.c_str(), field.c_str()) == 0; });
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(const std::string& field) const {
    for (const auto& [name, value] : headers_) {
        if (strcasecmp(name.c_str(), field.c_str()) == 0) return value;
    }
    return std::nullopt;
}

}  // namespace ns
