// Builders of minimal compound files and Word documents in memory, so each
// structural case of the DOC reader has its own small file (the benchmark
// builds its large document with them too), and the tests' file helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats::testing {

struct CompoundStream {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

struct CompoundLayout {
    std::vector<CompoundStream> streams;
    // Streams below 4096 bytes go into the mini stream, as real files do.
    bool useMiniStream = true;
    // An unused directory entry (name length 0) sits before the streams.
    bool unusedEntryBeforeStreams = false;
    // Free sectors placed before the data; enough of them push the FAT past
    // the 109 sectors the header can name, so the extra DIFAT is needed.
    std::uint32_t leadingFreeSectors = 0;
};

std::vector<std::uint8_t> buildCompoundFile(const CompoundLayout& layout);

// Writes bytes to a file in a temporary folder of the running test and
// returns its path.
std::string writeTemporaryFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

struct ZipEntry {
    std::string name;
    std::string bytes;
};
// Writes a zip archive (deflated entries) and returns its path.
// `level` is zlib's (-1 its default; 1 writes large entries fastest).
std::string writeTemporaryZip(const std::string& name, const std::vector<ZipEntry>& entries, int level = -1);

// A paragraph of a generated Word document; `text` ends with its mark (13).
struct WordParagraph {
    std::u16string text;
    bool inTable = false;
    std::uint16_t listOverride = 0;  // 0 and 0xF801 mean "not a list item"
    std::vector<std::uint8_t> sprmsBefore = {};  // raw property operations placed first
};

struct WordDocumentLayout {
    std::vector<WordParagraph> paragraphs;
    bool eightBit = true;               // pieces stored with 8 bits per character
    bool tableStreamIsOne = true;       // the FIB names "1Table" (else "0Table")
    bool staleZeroTable = false;        // also store a "0Table" with no pieces
    bool pieceTablePrefixedByPrc = false;
    bool longPropertyEntryForm = false; // property entries with cb = 0 and cb' after it
    // Piece boundaries in characters after the first; empty for one piece.
    std::vector<std::uint32_t> pieceSplits;
    // Character positions appended after the real ones (e.g. a repeat).
    std::vector<std::uint32_t> extraPositions;
    std::uint32_t ccpText = 0, ccpFtn = 0, ccpHdd = 0;  // 0 text: all characters
    std::vector<std::uint32_t> footnoteReferences;      // character positions
};

// The WordDocument and table streams of such a document, as a compound file.
std::vector<std::uint8_t> buildWordDocument(const WordDocumentLayout& layout);

}  // namespace formats::testing
