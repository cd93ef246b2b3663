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

}  // namespace formats
