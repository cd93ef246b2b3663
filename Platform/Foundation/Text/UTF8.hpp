// UTF-8 at the byte level, for the readers and writers that handle raw bytes
// (archives, scripts, markup writers, pango): one encoder and one validator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns::utf8 {

// Appends the UTF-8 bytes of a Unicode scalar value. The caller passes a
// scalar (no surrogate, at most U+10FFFF); anything else is its own fault.
void append(std::string& out, char32_t codePoint);

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing past
// U+10FFFF, no sequence cut off at the end.
bool isValid(const std::uint8_t* bytes, std::size_t length);
bool isValid(std::string_view bytes);

// The UTF-16 units of well-formed UTF-8, as a strict converter reads it (a
// byte-order mark stays a character); nil for any other bytes.
std::optional<std::u16string> decode(const std::uint8_t* bytes, std::size_t length);

// UTF-16 units as UTF-8 in `out`, sized once from the units (long texts are
// mostly one-byte letters) and never zero-filled page by page. Each unpaired
// surrogate becomes `substitute`; without one it fails: false, `out` empty.
bool encode(std::u16string_view units, std::string& out, std::optional<char32_t> substitute);
bool encode(std::u16string_view units, std::vector<std::uint8_t>& out, std::optional<char32_t> substitute);
// The same after the bytes `out` holds already (a byte-order mark), in room
// reserved once for both.
bool encodeAfter(std::u16string_view units, std::vector<std::uint8_t>& out, std::optional<char32_t> substitute);

// Writes UTF-16 units as UTF-8 a piece at a time, so that a long text never
// exists twice in memory; a lone surrogate is written as U+FFFD.
void write(std::ostream& out, std::u16string_view units);
// The same to a function that takes each piece (at most 64 KiB and a
// character) and answers false to stop; false when it stopped.
bool writePieces(std::u16string_view units, const std::function<bool(const char* bytes, std::size_t length)>& piece);
// The number of bytes write and writePieces make of the units.
std::size_t encodedLength(std::u16string_view units);

}  // namespace ns::utf8
