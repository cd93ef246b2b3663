// Random bytes for secrets that must not be guessed (sign-in state values,
// code verifiers), the SHA-256 digest that proves a verifier, and base64 for
// credentials in headers, all from libsodium.
#pragma once

#include <string>
#include <string_view>

namespace sec {

// `count` bytes from the system's cryptographic random source.
std::string randomBytes(std::size_t count);
// The 32-byte SHA-256 digest of the bytes.
std::string sha256Digest(std::string_view bytes);
// Base64 with the URL-safe alphabet ("-" and "_") and no "=" padding.
std::string base64URLEncoded(std::string_view bytes);
// Base64 with the standard alphabet and padding (HTTP Basic credentials).
std::string base64Encoded(std::string_view bytes);

}  // namespace sec
