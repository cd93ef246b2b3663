// UTF-8 and UTF-16 conversions of the text extractors. Each is called twice:
// once without an output buffer to learn the size, then with a buffer of that
// size.
#pragma once

#include <cstdint>

namespace formats {

// Number of UTF-16 units for the UTF-8 bytes; writes them when `output` is
// given. A zero byte ends the input. Sequences cut off by the end of the
// input (or by a zero byte) and values above U+10FFFF are dropped.
std::int64_t utf8ToUtf16(const std::uint8_t* bytes, std::int64_t length, char16_t* output);

// Number of UTF-8 bytes for the UTF-16 units; writes them when `output` is
// given. Lone surrogates and U+0000 produce no bytes.
std::int64_t utf16ToUtf8(const char16_t* units, std::int64_t count, std::uint8_t* output);

// Swaps the two bytes of each of the first `count` units in place; nothing
// for null units or a count below 1.
void swapUtf16Bytes(char16_t* units, std::int64_t count);

}  // namespace formats
