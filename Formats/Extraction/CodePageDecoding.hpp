// Decoding of 8-bit and double-byte code-page text into UTF-16 for the
// readers, over the foundation's string encodings, never failing: bytes an
// encoding does not define become U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace formats {

// Decodes with a platform string-encoding number (1 ASCII, 4 UTF-8, 8
// Shift-JIS, 11-15 Windows-1251/1252/1253/1254/1250, 30 Mac Roman, …); an
// unknown number decodes as Windows-1252.
std::u16string decodeWithStringEncoding(const std::uint8_t* bytes, std::size_t length, unsigned long encoding);

// Word's 8-bit text pieces and PDF literal bytes: Windows-1252, with the
// control codes below 0x20 and the five undefined bytes kept as they are.
std::u16string decodeWindows1252(const std::uint8_t* bytes, std::size_t length);

}  // namespace formats
