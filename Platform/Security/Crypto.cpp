// Random bytes, SHA-256 and base64 through libsodium.
#include "Platform/Security/Crypto.hpp"
#include "Platform/Security/Private/CryptoLibraries.hpp"

namespace sec {

// Gives callers random bytes, SHA-256 digests and base64 text as std::string values that may hold
// zero bytes. Each function sizes its string first and lets libsodium, reached through
// sodiumLibrary(), write straight into it.
std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    sodiumLibrary().randombytes_buf(bytes.data(), bytes.size());
    return bytes;
}

std::string sha256Digest(std::string_view bytes) {
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    sodiumLibrary().crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size());
    return digest;
}

static std::string base64Text(std::string_view bytes, int variant) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodiumLibrary().sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), variant);
    // The buffer has room for the terminating zero that libsodium writes, so the text is cut at
    // that zero. One input byte without padding takes 3 bytes of buffer and leaves 2 characters.
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

std::string base64URLEncoded(std::string_view bytes) { return base64Text(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING); }

std::string base64Encoded(std::string_view bytes) { return base64Text(bytes, sodium_base64_VARIANT_ORIGINAL); }

}  // namespace sec
