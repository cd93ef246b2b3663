// Fills the tables of libsodium and libcrypto functions from the versioned
// sonames, which the runtime packages install.
#include "Platform/Security/Private/CryptoLibraries.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sec {

namespace {

constexpr const char* cSodiumSoname = "libsodium.so.23";
constexpr const char* cCryptoSoname = "libcrypto.so.3";

[[noreturn]] void endWithout(const std::string& error) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
}

}  // namespace

const SodiumLibrary& sodiumLibrary() {
    static const SodiumLibrary once = [] {
        SodiumLibrary f;
        const ns::SharedLibrary& library = ns::SharedLibrary::named(cSodiumSoname);
        std::string e;
        const bool complete = library.bind(f.sodium_init, "sodium_init", e) &&
                              library.bind(f.randombytes_buf, "randombytes_buf", e) &&
                              library.bind(f.crypto_hash_sha256, "crypto_hash_sha256", e) &&
                              library.bind(f.sodium_bin2base64, "sodium_bin2base64", e) &&
                              library.bind(f.sodium_memzero, "sodium_memzero", e) &&
                              library.bind(f.sodium_memcmp, "sodium_memcmp", e) &&
                              library.bind(f.crypto_aead_xchacha20poly1305_ietf_keygen,
                                           "crypto_aead_xchacha20poly1305_ietf_keygen", e) &&
                              library.bind(f.crypto_aead_xchacha20poly1305_ietf_encrypt,
                                           "crypto_aead_xchacha20poly1305_ietf_encrypt", e) &&
                              library.bind(f.crypto_aead_xchacha20poly1305_ietf_decrypt,
                                           "crypto_aead_xchacha20poly1305_ietf_decrypt", e);
        if (!complete) endWithout(e);
        // Safe to call again later; a failure leaves no random source at all.
        if (f.sodium_init() < 0) endWithout(std::string(cSodiumSoname) + ": cannot initialise");
        return f;
    }();
    return once;
}

const CryptoLibrary& cryptoLibrary() {
    static const CryptoLibrary once = [] {
        CryptoLibrary f;
        const ns::SharedLibrary& library = ns::SharedLibrary::named(cCryptoSoname);
        std::string e;
        const bool complete = library.bind(f.HMAC, "HMAC", e) && library.bind(f.EVP_sha1, "EVP_sha1", e) &&
                              library.bind(f.EVP_sha256, "EVP_sha256", e) &&
                              library.bind(f.PKCS5_PBKDF2_HMAC, "PKCS5_PBKDF2_HMAC", e) &&
                              library.bind(f.OPENSSL_cleanse, "OPENSSL_cleanse", e) && library.bind(f.SHA256, "SHA256", e) &&
                              library.bind(f.RAND_bytes, "RAND_bytes", e) &&
                              library.bind(f.CRYPTO_memcmp, "CRYPTO_memcmp", e);
        if (!complete) endWithout(e);
        return f;
    }();
    return once;
}

}  // namespace sec
