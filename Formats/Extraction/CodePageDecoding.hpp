// Decoding of 8-bit and double-byte code-page text into UTF-16 for the
// readers, over the foundation's string encodings, never failing: bytes an
// encoding does not define become U+FFFD.
#pragma once

#include <array>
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

// A code page in which every byte is one character on its own (ASCII, the
// Windows and Mac single-byte pages), as a table of the 256 units that
// decodeWithStringEncoding gives each byte. Long texts then decode straight
// into their output, without a converter or a copy per call, and with the
// same units: such a page decodes each byte alone, so a buffer decodes to
// the units of its bytes, wherever it is cut.
class SingleByteCodePage {
public:
    // The table of the encoding, made once and kept; none for double-byte
    // pages (Shift-JIS) and the Unicode forms. Safe from any thread.
    static const SingleByteCodePage* forEncoding(unsigned long encoding);

    char16_t unit(std::uint8_t byte) const { return units_[byte]; }
    // Appends one unit per byte.
    void appendTo(std::u16string& out, const std::uint8_t* bytes, std::size_t length) const;

private:
    std::array<char16_t, 256> units_{};
    // Whether every byte below 0x80 decodes to the unit of its own value.
    bool asciiAsItself_ = false;
};

}  // namespace formats
