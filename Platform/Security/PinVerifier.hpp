// The stored verifier of a numeric PIN: a random 16-byte salt, an iteration
// count and the PBKDF2-HMAC-SHA-256 digest of the PIN's bytes. Record layout
// (53 bytes): version 1, the salt, the count as 4 bytes big-endian, the
// 32-byte digest. The record is read back strictly: any other length,
// version, salt size or a count outside the accepted range is refused, so a
// damaged record can never pass for a PIN that is set (or not set).
//
// Example:
//   auto record = sec::PinVerifier::makeForPin(pin);        // new salt, 600,000 iterations
//   keychain.storeItem({…, record.recordData()});
//   auto read = sec::PinVerifier::readRecord(bytes, &problem);
//   if (read && read->matchesPin(entered)) …
#pragma once

#include "Platform/Security/SecretData.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sec {

// Fills `out` with PBKDF2-HMAC-SHA-256 of the password and salt; false when
// the library refused (an iteration count of 0).
bool pbkdf2HmacSha256(std::string_view password, std::span<const std::uint8_t> salt, std::uint32_t iterations,
                      std::span<std::uint8_t> out);
// Overwrites memory in a way the optimiser may not drop.
void secureWipe(void* bytes, std::size_t length);
// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256Hex(std::string_view bytes);
// Whether the text is exactly `digits` ASCII digits (nothing else, no sign, no space).
bool isNumericPin(std::string_view text, std::size_t digits = 4);

class PinVerifier {
public:
    static constexpr std::uint8_t cVersion = 1;
    static constexpr std::size_t cSaltLength = 16;
    static constexpr std::size_t cDigestLength = 32;
    static constexpr std::size_t cRecordLength = 1 + cSaltLength + 4 + cDigestLength;
    static constexpr std::uint32_t cDefaultIterations = 600000;
    // A record with fewer iterations would make a stolen record cheap to
    // search; one with far more would let a damaged count stall every unlock.
    static constexpr std::uint32_t cMinimumIterations = 100000;
    static constexpr std::uint32_t cMaximumIterations = 10000000;

    // A verifier for the PIN with a fresh random salt. Nil only when the
    // system could not supply random bytes.
    static std::optional<PinVerifier> makeForPin(std::string_view pin, std::uint32_t iterations = cDefaultIterations);
    // Reads a stored record; nil with a reason (never the record's bytes)
    // when it is damaged or outside the accepted range. `minimumIterations`
    // is lowered only by tests, which make cheap records.
    static std::optional<PinVerifier> readRecord(std::string_view bytes, std::string* problem,
                                                 std::uint32_t minimumIterations = cMinimumIterations);

    // The record as stored.
    SecretData recordData() const;
    // Derives the digest of `pin` with this salt and count and compares it in
    // constant time.
    bool matchesPin(std::string_view pin) const;
    // Hex SHA-256 of salt and digest: names this very PIN without revealing it.
    std::string fingerprint() const;
    std::uint32_t iterations() const { return iterations_; }

    PinVerifier(const PinVerifier&) = default;
    PinVerifier& operator=(const PinVerifier&) = default;
    ~PinVerifier();

private:
    PinVerifier() = default;
    std::array<std::uint8_t, cSaltLength> salt_{};
    std::uint32_t iterations_ = 0;
    std::array<std::uint8_t, cDigestLength> digest_{};
};

}  // namespace sec
