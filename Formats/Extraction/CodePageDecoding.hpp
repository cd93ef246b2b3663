// Decoding of 8-bit and double-byte code-page text into UTF-16. One place, so
// the readers can move to the foundation's string encodings when they exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace formats {

// Decodes with the named ICU converter ("windows-1252", "Shift_JIS", …).
// Bytes the code page does not define become U+FFFD; an unknown converter
// yields the bytes as Latin-1 so that no text is lost.
std::u16string decodeCodePageBytes(const std::uint8_t* bytes, std::size_t length, const char* converterName);

// Word's 8-bit text pieces: Windows-1252, with the control codes below 0x20
// kept as they are and the five undefined bytes kept as C1 codes.
std::u16string decodeWindows1252(const std::uint8_t* bytes, std::size_t length);

// Decodes with a platform string-encoding number (1 ASCII, 4 UTF-8, 8
// Shift-JIS, 11-15 Windows-1251/1252/1253/1254/1250, 30 Mac Roman); other
// numbers decode as Windows-1252.
std::u16string decodeWithStringEncoding(const std::uint8_t* bytes, std::size_t length, unsigned long encoding);

}  // namespace formats
