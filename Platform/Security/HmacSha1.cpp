// HMAC-SHA1 through libcrypto's one-shot HMAC.
#include "Platform/Security/HmacSha1.hpp"
#include "Platform/Security/Private/CryptoLibraries.hpp"

namespace sec {

// Signs a message by passing key and text to libcrypto's HMAC with SHA-1 and returns the raw
// digest bytes, not hex; an empty string means that the call failed.
std::string hmacSha1(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!cryptoLibrary().HMAC(cryptoLibrary().EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
              message.size(), digest, &length)) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace sec
