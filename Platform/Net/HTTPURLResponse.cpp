// Response header look-ups.
#include "Platform/Net/HTTPURLResponse.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <strings.h>

namespace ns {

// Reads answers out of the response's header fields. The length and media type look-ups both go
// through this search, which walks from the back so that the last of several equal names wins.
std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(const std::string& field) const {
    for (auto entry = headers_.rbegin(); entry != headers_.rend(); ++entry) {
        if (strcasecmp(entry->first.c_str(), field.c_str()) == 0) return entry->second;
    }
    return std::nullopt;
}

Integer HTTPURLResponse::expectedContentLength() const {
    auto value = valueForHTTPHeaderField("Content-Length");
    if (!value) return -1;
    Integer length = -1;
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), length);
    // The whole value must be a number that fits: "12" gives 12, while "12abc", "-5" and an
    // overflowing value give -1.
    if (error != std::errc() || end != value->data() + value->size() || length < 0) return -1;
    return length;
}

std::optional<std::string> HTTPURLResponse::MIMEType() const {
    auto value = valueForHTTPHeaderField("Content-Type");
    if (!value) return std::nullopt;
    // Without a ';' find gives npos, and substr then takes the whole value.
    std::string type = value->substr(0, value->find(';'));
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.pop_back();
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type;
}

}  // namespace ns
