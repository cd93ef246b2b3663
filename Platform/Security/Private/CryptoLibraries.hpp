// The functions of libsodium and libcrypto that the security layer calls,
// taken from the libraries on their first use instead of linked: a program
// that never seals a keychain item, checks a PIN, signs a request or draws a
// random number loads neither (text commands, conversions). The members
// carry the libraries' own names, so a call reads as before:
//   sodiumLibrary().sodium_memzero(bytes, length);
// A library that cannot be loaded ends the process with a message naming
// it: the layer has no safe way on without its crypto.
#pragma once

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sodium.h>

#include <string>

namespace sec {

#define VELMORA_SODIUM_FUNCTIONS(F)                                                                                 \
    F(sodium_init) F(randombytes_buf) F(crypto_hash_sha256) F(sodium_bin2base64) F(sodium_memzero) F(sodium_memcmp) \
    F(crypto_aead_xchacha20poly1305_ietf_keygen) F(crypto_aead_xchacha20poly1305_ietf_encrypt)                      \
    F(crypto_aead_xchacha20poly1305_ietf_decrypt)

struct SodiumLibrary {
    static constexpr const char* soname = "libsodium.so.23";

    VELMORA_LIBRARY_FUNCTIONS(VELMORA_SODIUM_FUNCTIONS)

    // Fills the members and initialises the library.
    bool bind(const ns::SharedLibrary& library, std::string& error);
};

#define VELMORA_CRYPTO_FUNCTIONS(F)                                                                   \
    F(HMAC) F(EVP_sha1) F(EVP_sha256) F(PKCS5_PBKDF2_HMAC) F(OPENSSL_cleanse) F(SHA256) F(RAND_bytes) \
    F(CRYPTO_memcmp)

struct CryptoLibrary {
    static constexpr const char* soname = "libcrypto.so.3";

    VELMORA_LIBRARY_FUNCTIONS(VELMORA_CRYPTO_FUNCTIONS)
};

// Loaded (and libsodium initialised) on the first call; thread-safe.
const SodiumLibrary& sodiumLibrary();
const CryptoLibrary& cryptoLibrary();

}  // namespace sec
