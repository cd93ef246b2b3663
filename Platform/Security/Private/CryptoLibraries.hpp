// The functions of libsodium and libcrypto that the security layer calls,
// taken from the libraries on their first use instead of linked: a program
// that never seals a keychain item, checks a PIN, signs a request or draws a
// random number loads neither (text commands, conversions). The members
// carry the libraries' own names, so a call reads as before:
//   sodiumLibrary().sodium_memzero(bytes, length);
// A library that cannot be loaded ends the process with a message naming
// it: the layer has no safe way on without its crypto.
#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sodium.h>

#include <string>

namespace ns {
class SharedLibrary;
}

namespace sec {

struct SodiumLibrary {
    static constexpr const char* soname = "libsodium.so.23";

    decltype(&::sodium_init) sodium_init = nullptr;
    decltype(&::randombytes_buf) randombytes_buf = nullptr;
    decltype(&::crypto_hash_sha256) crypto_hash_sha256 = nullptr;
    decltype(&::sodium_bin2base64) sodium_bin2base64 = nullptr;
    decltype(&::sodium_memzero) sodium_memzero = nullptr;
    decltype(&::sodium_memcmp) sodium_memcmp = nullptr;
    decltype(&::crypto_aead_xchacha20poly1305_ietf_keygen) crypto_aead_xchacha20poly1305_ietf_keygen = nullptr;
    decltype(&::crypto_aead_xchacha20poly1305_ietf_encrypt) crypto_aead_xchacha20poly1305_ietf_encrypt = nullptr;
    decltype(&::crypto_aead_xchacha20poly1305_ietf_decrypt) crypto_aead_xchacha20poly1305_ietf_decrypt = nullptr;

    // Fills the members and initialises the library.
    bool bind(const ns::SharedLibrary& library, std::string& error);
};

struct CryptoLibrary {
    static constexpr const char* soname = "libcrypto.so.3";

    decltype(&::HMAC) HMAC = nullptr;
    decltype(&::EVP_sha1) EVP_sha1 = nullptr;
    decltype(&::EVP_sha256) EVP_sha256 = nullptr;
    decltype(&::PKCS5_PBKDF2_HMAC) PKCS5_PBKDF2_HMAC = nullptr;
    decltype(&::OPENSSL_cleanse) OPENSSL_cleanse = nullptr;
    decltype(&::SHA256) SHA256 = nullptr;
    decltype(&::RAND_bytes) RAND_bytes = nullptr;
    decltype(&::CRYPTO_memcmp) CRYPTO_memcmp = nullptr;

    bool bind(const ns::SharedLibrary& library, std::string& error);
};

// Loaded (and libsodium initialised) on the first call; thread-safe.
const SodiumLibrary& sodiumLibrary();
const CryptoLibrary& cryptoLibrary();

}  // namespace sec
