// Passing over runs of ASCII, which make up most of a long text, a word of
// eight bytes at a time.
#pragma once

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

}  // namespace ns::ascii
