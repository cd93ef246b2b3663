// PBKDF2, random salts and constant-time comparison come from libcrypto.
#include "Platform/Security/PinVerifier.hpp"
#include "Platform/Security/Private/CryptoLibraries.hpp"

#include <algorithm>

namespace sec {

// Checks a PIN against a salted PBKDF2 digest without keeping the PIN. makeForPin draws a salt and
// derives the digest, recordData packs version, salt, iteration count and digest into a
// fixed-length record, and readRecord restores a verifier from it. matchesPin derives again with
// the stored salt and count and compares the digests. The derivation takes its count as an int,
// which is why values above 0x7fffffff are refused along with zero.
bool pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt, std::uint32_t iterations,
                      std::span<std::uint8_t> out) {
    if (iterations == 0 || iterations > 0x7fffffffu) return false;
    return cryptoLibrary().PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations), cryptoLibrary().EVP_sha256(),
                             static_cast<int>(out.size()), out.data()) == 1;
}

void secureWipe(void* bytes, std::size_t length) {
    if (bytes && length) cryptoLibrary().OPENSSL_cleanse(bytes, length);
}

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    cryptoLibrary().SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        // The high half of the byte comes first: 0xa7 becomes "a7".
        out.push_back(hex[byte >> 4]);
        out.push_back(hex[byte & 15]);
    }
    return out;
}

// Only the ASCII digits pass, so other scripts' digits, signs and spaces are refused.
bool isNumericPin(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Nil when no salt could be drawn or the derivation failed, so a caller does not get a verifier
// with an unfilled digest. Each call draws a new salt, so the same PIN gives different records.
std::optional<PinVerifier> PinVerifier::makeForPin(std::string_view pin, std::uint32_t iterations) {
    PinVerifier verifier;
    if (cryptoLibrary().RAND_bytes(verifier.salt_.data(), static_cast<int>(verifier.salt_.size())) != 1) return std::nullopt;
    verifier.iterations_ = iterations;
    if (!pbkdf2HmacSha256(pin, verifier.salt_, iterations, verifier.digest_)) return std::nullopt;
    return verifier;
}

std::optional<PinVerifier> PinVerifier::readRecord(std::string_view bytes, std::string* problem,
                                                   std::uint32_t minimumIterations) {
    auto refuse = [&](const char* why) -> std::optional<PinVerifier> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    // The exact length is checked first because everything below reads at fixed offsets.
    if (bytes.size() != cRecordLength) return refuse("the PIN record has the wrong length");
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (data[0] != cVersion) return refuse("the PIN record has an unknown version");
    PinVerifier verifier;
    std::copy_n(data + 1, cSaltLength, verifier.salt_.begin());
    const std::uint8_t* count = data + 1 + cSaltLength;
    // The count is stored highest byte first: 00 01 86 a0 gives 100000.
    verifier.iterations_ = (std::uint32_t(count[0]) << 24) | (std::uint32_t(count[1]) << 16) |
                           (std::uint32_t(count[2]) << 8) | std::uint32_t(count[3]);
    // The lower limit refuses records that would be cheap to guess, the upper one bounds how long
    // matchesPin can take on a stored count.
    if (verifier.iterations_ < minimumIterations || verifier.iterations_ > cMaximumIterations)
        return refuse("the PIN record's iteration count is out of range");
    std::copy_n(count + 4, cDigestLength, verifier.digest_.begin());
    return verifier;
}

// Must write the same layout that readRecord expects: version, salt, four count bytes, digest. A
// change to one needs the same change in the other, and a new version number.
SecretData PinVerifier::recordData() const {
    std::array<std::uint8_t, cRecordLength> bytes{};
    bytes[0] = cVersion;
    std::copy(salt_.begin(), salt_.end(), bytes.begin() + 1);
    std::uint8_t* count = bytes.data() + 1 + cSaltLength;
    count[0] = std::uint8_t(iterations_ >> 24);
    count[1] = std::uint8_t(iterations_ >> 16);
    count[2] = std::uint8_t(iterations_ >> 8);
    count[3] = std::uint8_t(iterations_);
    std::copy(digest_.begin(), digest_.end(), count + 4);
    SecretData data(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The local array holds salt and digest, so it is wiped before the stack space is reused.
    secureWipe(bytes.data(), bytes.size());
    return data;
}

bool PinVerifier::matchesPin(std::string_view pin) const {
    std::array<std::uint8_t, cDigestLength> derived{};
    bool derivedWell = pbkdf2HmacSha256(pin, salt_, iterations_, derived);
    // CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not
    // show how much of the digest agreed.
    bool equal = cryptoLibrary().CRYPTO_memcmp(derived.data(), digest_.data(), cDigestLength) == 0;
    secureWipe(derived.data(), derived.size());
    // Both must hold: after a failed derivation the buffer has no meaningful contents, and its
    // comparison must not decide.
    return derivedWell && equal;
}

// Hashes salt and digest together, so setting the same PIN again gives another fingerprint because
// the salt is new. The iteration count is not hashed itself and counts only through the digest.
std::string PinVerifier::fingerprint() const {
    std::array<std::uint8_t, cSaltLength + cDigestLength> both{};
    std::copy(salt_.begin(), salt_.end(), both.begin());
    std::copy(digest_.begin(), digest_.end(), both.begin() + cSaltLength);
    std::string hex = sha256Hex(std::string_view(reinterpret_cast<const char*>(both.data()), both.size()));
    secureWipe(both.data(), both.size());
    return hex;
}

// Runs for discarded verifiers too, such as the one readRecord drops when the count is out of
// range.
PinVerifier::~PinVerifier() {
    secureWipe(salt_.data(), salt_.size());
    secureWipe(digest_.data(), digest_.size());
}

}  // namespace sec
