// Text of PDF files without a PDF library: every stream is inflated and its
// text objects (BT … ET) are scanned for string operands, with line breaks
// and spacing guessed from the positioning operators.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <string>

namespace formats {

// The size of the scanner's window over the last bytes read.
inline constexpr int cPdfWindowSize = 15;
// No stream inflates to more than this; larger ones are skipped.
inline constexpr std::size_t cPdfInflatedStreamLimit = 64u * 1024 * 1024;

// The text of the file: string operands one a line (carriage return and line
// feed between runs), bytes above 0x7F read as Windows-1252; the empty
// string when the file cannot be read or holds no text.
ns::String pdfExtractText(const ns::String& path);

// First position p where `text` occurs with p + its length < `length`; -1
// when none.
std::int64_t pdfFindString(const std::uint8_t* data, const char* text, std::int64_t length);

// Appends the text of one inflated content stream to `output`.
void pdfProcessContentStream(std::string& output, const std::uint8_t* bytes, std::size_t length);

// The number that ends at `end` of the window (a minus sign is not part of
// it), or -1.
double pdfExtractNumber(const std::uint8_t (&window)[cPdfWindowSize], int end);

}  // namespace formats
