// Passing over runs of ASCII, which make up most of a long text, a word of
// eight bytes (or four UTF-16 units) at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ns::ascii {

// The index of the first unit of 0x80 or more at or after `i`, or `length`,
// for bytes and UTF-16 units alike.
template <class Unit>
std::size_t skipASCII(const Unit* units, std::size_t i, std::size_t length) {
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
    constexpr std::size_t kPerWord = 8 / sizeof(Unit);
    constexpr unsigned kLaneBits = 8 * sizeof(Unit);
    constexpr std::uint64_t kHigh = sizeof(Unit) == 1 ? 0x8080808080808080ULL : 0xFF80FF80FF80FF80ULL;
    for (; i + kPerWord <= length; i += kPerWord) {
        std::uint64_t word;
        std::memcpy(&word, units + i, sizeof word);
        if (const std::uint64_t high = word & kHigh) {
            // The first lane in memory order that holds a high bit.
            const int bits = std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
            return i + static_cast<std::size_t>(bits) / kLaneBits;
        }
    }
    while (i < length && units[i] < 0x80) ++i;
    return i;
}

}  // namespace ns::ascii
