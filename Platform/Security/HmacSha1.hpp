// HMAC-SHA1, the signature of OAuth 1.0a requests, from libcrypto. SHA-1 is
// weak as a plain digest but still sound inside HMAC; services that sign
// with OAuth 1.0a accept nothing else.
#pragma once

#include <string>
#include <string_view>

namespace sec {

// The 20-byte HMAC-SHA1 of the message under the key.
std::string hmacSha1(std::string_view key, std::string_view message);

}  // namespace sec
