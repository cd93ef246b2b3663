// Fills the tables of libsodium and libcrypto functions from the versioned
// sonames, which the runtime packages install.
#include "Platform/Security/Private/CryptoLibraries.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sec {

namespace {

[[noreturn]] void endWithout(const std::string& error) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
}

// The layer has no safe way on without its crypto.
template <class Table>
const Table& loadedOrEnd() {
    std::string error;
    const Table* table = ns::libraryFunctions<Table>(error);
    if (!table) endWithout(error);
    return *table;
}

}  // namespace

bool SodiumLibrary::bind(const ns::SharedLibrary& library, std::string& error) {
    const bool complete = library.bind(sodium_init, "sodium_init", error) &&
                          library.bind(randombytes_buf, "randombytes_buf", error) &&
                          library.bind(crypto_hash_sha256, "crypto_hash_sha256", error) &&
                          library.bind(sodium_bin2base64, "sodium_bin2base64", error) &&
                          library.bind(sodium_memzero, "sodium_memzero", error) &&
                          library.bind(sodium_memcmp, "sodium_memcmp", error) &&
                          library.bind(crypto_aead_xchacha20poly1305_ietf_keygen,
                                       "crypto_aead_xchacha20poly1305_ietf_keygen", error) &&
                          library.bind(crypto_aead_xchacha20poly1305_ietf_encrypt,
                                       "crypto_aead_xchacha20poly1305_ietf_encrypt", error) &&
                          library.bind(crypto_aead_xchacha20poly1305_ietf_decrypt,
                                       "crypto_aead_xchacha20poly1305_ietf_decrypt", error);
    if (!complete) return false;
    // Safe to call again later; a failure leaves no random source at all.
    if (sodium_init() < 0) {
        error = std::string(soname) + ": cannot initialise";
        return false;
    }
    return true;
}

bool CryptoLibrary::bind(const ns::SharedLibrary& library, std::string& error) {
    return library.bind(HMAC, "HMAC", error) && library.bind(EVP_sha1, "EVP_sha1", error) &&
           library.bind(EVP_sha256, "EVP_sha256", error) &&
           library.bind(PKCS5_PBKDF2_HMAC, "PKCS5_PBKDF2_HMAC", error) &&
           library.bind(OPENSSL_cleanse, "OPENSSL_cleanse", error) && library.bind(SHA256, "SHA256", error) &&
           library.bind(RAND_bytes, "RAND_bytes", error) &&
           library.bind(CRYPTO_memcmp, "CRYPTO_memcmp", error);
}

const SodiumLibrary& sodiumLibrary() { return loadedOrEnd<SodiumLibrary>(); }

const CryptoLibrary& cryptoLibrary() { return loadedOrEnd<CryptoLibrary>(); }

}  // namespace sec
