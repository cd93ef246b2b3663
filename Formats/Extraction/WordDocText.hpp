// Text of Word 97-2003 documents: every story in character-position order,
// read through the piece table, with table, list, note and header marks.
#pragma once

#include "Formats/Extraction/FileBytes.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats {

// One text piece: characters [cpStart, cpEnd) stored from byte `byteStart`
// of the WordDocument stream, with 8 or 16 bits per character.
struct WordPiece {
    std::uint32_t cpStart = 0;
    std::uint32_t cpEnd = 0;
    std::uint32_t byteStart = 0;
    bool eightBit = false;
};

// The pieces of the Clx (Prc entries skipped); empty when there is no piece
// table. Only the pieces whose positions rise are kept, and only as many as
// the bytes hold.
std::vector<WordPiece> wordPieces(const std::uint8_t* clx, std::size_t clxLength);

// The text of the pieces. 16-bit pieces are copied, 8-bit pieces decoded as
// Windows-1252; bytes outside the WordDocument stream are not read, and the
// text never holds more characters than the stream has bytes.
std::u16string wordPieceTableText(const std::vector<std::uint8_t>& wordDocument, const std::uint8_t* clx,
                                  std::size_t clxLength);

// Turns Word's control codes into the codes the import understands: U+000B
// becomes U+000A, unknown codes below U+0020 become U+0004 (each logged).
void wordFilterSpecialChars(std::u16string& text);

// The document's text as UTF-16 little-endian bytes; none when the file is
// no Word document or its streams are missing.
std::optional<std::vector<std::uint8_t>> wordDocExtractText(const char* path);

// The same text as UTF-16 units, for readers that want a string: no byte
// buffer is made on the way.
std::optional<std::u16string> wordDocExtractUnits(const char* path);
// The same from the file's bytes in memory.
std::optional<std::u16string> wordDocExtractUnits(ByteView bytes);

}  // namespace formats
