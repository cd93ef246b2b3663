// Clues the standard encoding detector reads from the bytes themselves,
// where a statistical guess goes wrong: byte-order-less UTF-16 by where its
// zero bytes stand, seven-bit encodings by their escape sequences, and
// Windows Latin 1 against Mac OS Roman by where the typographic punctuation
// of Windows Latin 1 stands. Each looks at every byte once.
#pragma once

#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ns::encoding_clues {

// UTF-16 little- or big-endian when an even number of bytes holds zero bytes
// at odd offsets only (little-endian) or at even offsets only (big-endian),
// in at least a quarter of the pairs, as mostly-Latin text does, or fewer
// zero bytes where those and one other value make nine tenths of the high
// bytes, as text of one script beyond Latin does (Cyrillic: 0x04). The
// caller confirms by a strict decode.
std::optional<StringEncoding> utf16ByZeroBytes(const std::uint8_t* bytes, std::size_t length);

// ISO-2022-JP or ISO-2022-KR for seven-bit bytes that hold the escape
// sequence which designates their double-byte set. The caller confirms by a
// strict decode.
std::optional<StringEncoding> sevenBitByEscapes(const std::uint8_t* bytes, std::size_t length);

// Whether bytes that are either Windows Latin 1 or Mac OS Roman are Windows
// Latin 1: its quotes, dashes and ellipsis (0x91–0x97, 0x85) stand at word
// edges, where the Mac OS Roman letters of the same bytes rarely stand, and
// there they outnumber the places where those bytes sit inside words. False
// when no such byte occurs or a byte undefined in Windows Latin 1 does.
bool typographicPunctuationIsWindowsLatin1(const std::uint8_t* bytes, std::size_t length);

}  // namespace ns::encoding_clues
