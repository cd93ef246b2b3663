// Passing over runs of ASCII, which make up most of a long text, a word of
// eight bytes (or four UTF-16 units) at a time; and copying them between
// UTF-16 units and bytes eight (sixteen) at a time where the processor
// offers it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Copies the units of [i, length) to `out` as bytes up to the first unit of
// 0x80 or more, and gives its index (or `length`): units[i] goes to out[0].
inline std::size_t narrowASCII(const char16_t* units, std::size_t i, std::size_t length, char* out) {
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= length; i += 8, out += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, high), _mm_setzero_si128())) != 0xFFFF) break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(block, block));
    }
#endif
    for (; i < length && units[i] < 0x80; ++i) *out++ = static_cast<char>(units[i]);
    return i;
}

// Copies the bytes of [i, length) to `out` as UTF-16 units up to the first
// byte of 0x80 or more, and gives its index (or `length`): bytes[i] goes to
// out[0].
inline std::size_t widenASCII(const std::uint8_t* bytes, std::size_t i, std::size_t length, char16_t* out) {
#if defined(__SSE2__)
    for (; i + 16 <= length; i += 16, out += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(block) != 0) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, _mm_setzero_si128()));
    }
#endif
    for (; i < length && bytes[i] < 0x80; ++i) *out++ = bytes[i];
    return i;
}

// Decodes the bytes of [from, to) to `out` through a table of one unit per
// byte whose first 128 entries are the bytes' own values: blocks of bytes are
// widened whole, then their upper-half bytes looked up, which costs little
// even where every few letters are accented.
inline void widenThroughTable(const std::uint8_t* bytes, std::size_t from, std::size_t to, char16_t* out,
                              const char16_t* table) {
#if defined(__SSE2__)
    for (; from + 16 <= to; from += 16, out += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, _mm_setzero_si128()));
        for (auto high = static_cast<unsigned>(_mm_movemask_epi8(block)); high != 0; high &= high - 1) {
            const auto k = static_cast<std::size_t>(std::countr_zero(high));
            out[k] = table[bytes[from + k]];
        }
    }
#endif
    for (; from < to; ++from) *out++ = table[bytes[from]];
}

}  // namespace ns::ascii
