/*
 * Draws, writes and reads identifiers held as sixteen bytes in the order of their text. Random
 * ones get version and variant bits stamped over the generator's output, while parsed ones keep
 * the bits they came with.
 */
#include "Platform/Foundation/Values/UUID.hpp"

#include "Platform/Foundation/Values/String.hpp"

#include <cstdio>
#include <random>

namespace ns {

UUID::UUID() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    for (size_t i = 0; i < 16; i += 8) {
        std::uint64_t word = generator();
        // Takes the word apart from its lowest byte up, so two words fill the sixteen bytes.
        for (size_t j = 0; j < 8; ++j) bytes_[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    // Only the high half is replaced: 0xA7 becomes 0x47.
    bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);  // version 4
    bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
}

String UUID::UUIDString() const {
    // 32 digits, 4 hyphens and the closing zero.
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes_[0],
                  bytes_[1], bytes_[2], bytes_[3], bytes_[4], bytes_[5], bytes_[6], bytes_[7], bytes_[8], bytes_[9],
                  bytes_[10], bytes_[11], bytes_[12], bytes_[13], bytes_[14], bytes_[15]);
    return String(out);
}

std::optional<UUID> UUID::fromString(const String& text) {
    std::string s = text.UTF8String();
    // The fixed length keeps s[i + 1] in range, as the last pair starts at 34, and yields exactly
    // 16 bytes.
    if (s.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    size_t b = 0;
    for (size_t i = 0; i < s.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = nibble(s[i]), lo = nibble(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[b++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return UUID(bytes);
}

}  // namespace ns
