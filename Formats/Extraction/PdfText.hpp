// Text of PDF files without a PDF library: every stream is inflated and its
// text objects (BT … ET) are scanned for string operands, with line breaks
// and spacing guessed from the positioning operators.
#pragma once

#include "Formats/Extraction/FileBytes.hpp"
#include "Formats/Extraction/PdfFonts.hpp"
#include "Formats/Extraction/PdfObjects.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <string>

namespace formats {

// The size of the scanner's window over the last bytes read.
inline constexpr int cPdfWindowSize = 15;

// What the scan met: text objects, and the strings that gave text or could
// not be read (hex strings of fonts whose codes are no characters and that
// have no map).
struct PdfTextReport {
    long textObjects = 0;
    long stringsRead = 0;
    long stringsUnread = 0;
};

// Scanner state that lasts across the content streams of one file.
struct PdfContentState {
    // How each font resource is read; without the table every font counts
    // as one with a simple encoding.
    const PdfFontTable* fonts = nullptr;
    std::string font;  // the current font's resource name, set by Tf
    PdfTextReport report;
};

// The text of the file: string operands one a line (carriage return and line
// feed between runs; the strings of one TJ array that stand closer than a
// space stay on one line, as they are pieces of one word); the empty string
// when the file cannot be read or holds no text. Strings of a font with a
// ToUnicode map are read through the map; other bytes above 0x7F are read as
// Windows-1252. Literal strings are read whatever their font; hex strings
// only for fonts with a map or a simple encoding.
ns::String pdfExtractText(const ns::String& path, PdfTextReport* report = nullptr);
// The same from the file's bytes in memory; `name` names it in the log.
ns::String pdfExtractText(ByteView bytes, const ns::String& name, PdfTextReport* report = nullptr);

// First position p where `text` occurs with p + its length < `length`; -1
// when none.
std::int64_t pdfFindString(const std::uint8_t* data, const char* text, std::int64_t length);

// Appends the text of one inflated content stream to `output`.
void pdfProcessContentStream(std::u16string& output, const std::uint8_t* bytes, std::size_t length,
                             PdfContentState* state = nullptr);

// The number that ends at `end` of the window (a minus sign is not part of
// it), or -1.
double pdfExtractNumber(const std::uint8_t (&window)[cPdfWindowSize], int end);

}  // namespace formats
