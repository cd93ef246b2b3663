// Passing over runs of ASCII, which make up most of a long text, a word of
// eight bytes (or four UTF-16 units) at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ns::ascii {

// The index at or after `i` where the scan by words stops: the start of the
// first word of eight bytes that holds a byte of 0x80 or more, or the start
// of the last, shorter piece. The bytes before it are all ASCII.
inline std::size_t skipWholeWords(const std::uint8_t* bytes, std::size_t i, std::size_t length) {
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (word & 0x8080808080808080ULL) break;
    }
    return i;
}

namespace detail {
// The index within a word of its first lane (in memory order) whose bits in
// `marks` are set; `marks` is not zero and has bits in one lane width.
inline std::size_t firstMarkedLane(std::uint64_t marks, unsigned laneBits) {
    if constexpr (std::endian::native == std::endian::little) return static_cast<std::size_t>(std::countr_zero(marks)) / laneBits;
    return static_cast<std::size_t>(std::countl_zero(marks)) / laneBits;
}
}  // namespace detail

// The index of the first byte of 0x80 or more at or after `i`, or `length`.
inline std::size_t skipASCII(const std::uint8_t* bytes, std::size_t i, std::size_t length) {
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (const std::uint64_t high = word & 0x8080808080808080ULL) return i + detail::firstMarkedLane(high, 8);
    }
    while (i < length && bytes[i] < 0x80) ++i;
    return i;
}

// The index of the first UTF-16 unit of 0x80 or more at or after `i`, or `length`.
inline std::size_t skipASCII(const char16_t* units, std::size_t i, std::size_t length) {
    for (; i + 4 <= length; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, units + i, sizeof word);
        if (const std::uint64_t high = word & 0xFF80FF80FF80FF80ULL) return i + detail::firstMarkedLane(high, 16);
    }
    while (i < length && units[i] < 0x80) ++i;
    return i;
}

}  // namespace ns::ascii
