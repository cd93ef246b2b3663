// Byte-level clues for the standard encoding detector.
#include "Platform/Foundation/Text/EncodingClues.hpp"

#include "Platform/Foundation/Text/ASCIIRuns.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace ns::encoding_clues {

namespace {

bool isAsciiLetter(std::uint8_t b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool isVowel(std::uint8_t b) { return std::strchr("aeiouAEIOU", b) != nullptr && b != 0; }

// The bytes whose Windows Latin 1 reading is punctuation (… ‘ ’ “ ” • – —)
// and whose Mac OS Roman reading is a letter (Ö ë í ì î ï ñ ó).
bool isTypographic(std::uint8_t b) { return b == 0x85 || (b >= 0x91 && b <= 0x97); }

// Letters in either reading: ASCII letters, the upper half's letters, and the
// other bytes of 0x80–0x9F (Mac OS Roman letters).
bool isLetterByte(std::uint8_t b) { return isAsciiLetter(b) || b >= 0xC0 || (b >= 0x80 && b <= 0x9F && !isTypographic(b)); }

bool letterAt(const std::uint8_t* bytes, std::size_t length, std::size_t i) { return i < length && isLetterByte(bytes[i]); }

// An apostrophe inside a word: a vote for Windows Latin 1 where English and
// French put one ("l’homme", "I’m", "don’t", "we’ll", "John’s"), none where a
// Mac OS Roman í sits as often ("país", "día").
bool isApostrophe(const std::uint8_t* bytes, std::size_t length, std::size_t i) {
    const bool oneLetterBefore = i < 2 || !isLetterByte(bytes[i - 2]);
    if (oneLetterBefore) return true;
    auto endsAfter = [&](std::size_t count) { return !letterAt(bytes, length, i + 1 + count); };
    auto follows = [&](const char* text) {
        std::size_t n = std::strlen(text);
        return i + n < length && std::memcmp(bytes + i + 1, text, n) == 0 && endsAfter(n);
    };
    if (follows("t") || follows("ll") || follows("re") || follows("ve") || follows("d") || follows("m")) return true;
    return follows("s") && isAsciiLetter(bytes[i - 1]) && !isVowel(bytes[i - 1]);
}

// The first index from `i` on whose byte the escape scan must look at
// (a zero byte, an upper-half byte or ESC), or a little before it: plain
// seven-bit text, most of a file, is passed eight bytes at a time.
std::size_t skipPlainSevenBit(const std::uint8_t* bytes, std::size_t i, std::size_t length) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    // Nonzero exactly when one of the eight bytes is zero.
    const auto zeroByteIn = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if ((word & highs) || zeroByteIn(word) || zeroByteIn(word ^ (ones * 0x1B))) break;
    }
    return i;
}

}  // namespace

std::optional<StringEncoding> utf16ByZeroBytes(const std::uint8_t* bytes, std::size_t length) {
    if (!bytes || length < 4 || length % 2 != 0) return std::nullopt;
    // Text of 8-bit bytes has no zero byte at all: one fast search settles it.
    if (!std::memchr(bytes, 0, length)) return std::nullopt;
    std::size_t zeroEven = 0;
    std::size_t zeroOdd = 0;
    // How often each value stands at even and at odd offsets.
    std::array<std::size_t, 256> even{}, odd{};
    for (std::size_t i = 0; i < length; i += 2) {
        zeroEven += bytes[i] == 0;
        zeroOdd += bytes[i + 1] == 0;
        ++even[bytes[i]];
        ++odd[bytes[i + 1]];
    }
    const std::size_t pairs = length / 2;
    if (zeroEven == 0 && zeroOdd * 4 >= pairs) return UTF16LittleEndianStringEncoding;
    if (zeroOdd == 0 && zeroEven * 4 >= pairs) return UTF16BigEndianStringEncoding;
    // Text of one alphabetic script beyond Latin (Cyrillic, Greek, Hebrew,
    // Arabic, Thai) has fewer zero bytes, only before its blanks, digits and
    // punctuation, but its letters share one high byte: zero and that byte
    // are nearly all the high bytes.
    auto oneScript = [&](const std::array<std::size_t, 256>& high) {
        const std::size_t script = *std::max_element(high.begin() + 1, high.end());
        return (high[0] + script) * 10 >= pairs * 9;
    };
    if (zeroEven == 0 && oneScript(odd)) return UTF16LittleEndianStringEncoding;
    if (zeroOdd == 0 && oneScript(even)) return UTF16BigEndianStringEncoding;
    return std::nullopt;
}

std::optional<StringEncoding> sevenBitByEscapes(const std::uint8_t* bytes, std::size_t length) {
    if (!bytes) return std::nullopt;
    bool japanese = false;
    bool korean = false;
    for (std::size_t i = 0; i < length; ++i) {
        i = skipPlainSevenBit(bytes, i, length);
        if (i == length) break;
        const std::uint8_t b = bytes[i];
        if (b >= 0x80 || b == 0) return std::nullopt;
        if (b != 0x1B || i + 2 >= length || bytes[i + 1] != '$') continue;
        // ESC $ B, ESC $ @ (JIS X 0208), ESC $ ( D (JIS X 0212); ESC $ ) C (KS X 1001).
        const std::uint8_t set = bytes[i + 2];
        if (set == 'B' || set == '@' || (set == '(' && i + 3 < length && bytes[i + 3] == 'D')) japanese = true;
        if (set == ')' && i + 3 < length && bytes[i + 3] == 'C') korean = true;
    }
    if (japanese && !korean) return ISO2022JPStringEncoding;
    if (korean && !japanese) return ISO2022KRStringEncoding;
    return std::nullopt;
}

bool typographicPunctuationIsWindowsLatin1(const std::uint8_t* bytes, std::size_t length) {
    if (!bytes) return false;
    long windows = 0;
    long mac = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Only upper-half bytes vote.
        i = ascii::skipASCII(bytes, i, length);
        if (i == length) break;
        const std::uint8_t b = bytes[i];
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return false;  // not Windows Latin 1
        if (!isTypographic(b)) continue;
        const bool before = i > 0 && isLetterByte(bytes[i - 1]);
        const bool after = letterAt(bytes, length, i + 1);
        if (!before && !after) {
            ++windows;  // standing alone: no letter does
        } else if (before && after) {
            if (b == 0x92) {
                windows += isApostrophe(bytes, length, i) ? 1 : 0;
            } else {
                ++mac;  // inside a word, as ë í ì î ï ñ ó are
            }
        } else if (after) {
            // At a word's start: opening quotes and dashes, but Ö and í begin words.
            if (b == 0x85 || b == 0x92) {
                ++mac;
            } else {
                ++windows;
            }
        } else if (b == 0x91 || b == 0x93 || b == 0x97) {
            ++mac;  // at a word's end, as ë, ì and ó stand
        } else if (b != 0x92) {
            ++windows;  // closing quotes and the ellipsis; í ends words as often as ’ does
        }
    }
    return windows > mac;
}

}  // namespace ns::encoding_clues
