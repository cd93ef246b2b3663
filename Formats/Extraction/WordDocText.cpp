// Word 97-2003 text: FIB fields, paragraph marks from the property pages,
// the piece table and the note and header marks.
#include "Formats/Extraction/WordDocText.hpp"

#include "Formats/Extraction/CodePageDecoding.hpp"
#include "Formats/Extraction/CompoundFile.hpp"
#include "Formats/Extraction/LittleEndian.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

namespace formats {

namespace {

constexpr std::uint16_t kWordIdent = 0xA5EC;
constexpr std::size_t kPropertyPageSize = 512;
constexpr std::uint16_t kSprmMask = 0x1DFF;  // bits 9, 13, 14 and 15 cleared
constexpr std::uint16_t kSprmInTable = 0x0416;
constexpr std::uint16_t kSprmListOverride = 0x040B;
constexpr std::uint16_t kListOverrideNone = 0xF801;
constexpr char16_t kParagraphMark = 13;
constexpr char16_t kCellMark = 7;
constexpr char16_t kListMark = 27;
constexpr char16_t kFootnoteReference = 6;
constexpr char16_t kNoteMark = 2;
constexpr char16_t kHeaderSectionMark = 28;

struct FibFields {
    std::uint32_t ccpText = 0, ccpFtn = 0, ccpHdd = 0;
    std::uint32_t fcPlcffndRef = 0, lcbPlcffndRef = 0;
    std::uint32_t fcPlcfBtePapx = 0, lcbPlcfBtePapx = 0;
    std::uint32_t fcClx = 0;
    bool tableStreamIsOne = false;
};

std::optional<FibFields> readFib(const std::vector<std::uint8_t>& word) {
    FibFields fib;
    auto csw = u16At(word, 32);
    if (!csw) return std::nullopt;
    auto cslw = u16At(word, 34 + 2ull * *csw);
    if (!cslw) return std::nullopt;
    std::uint64_t l = 36 + 2ull * *csw;
    std::uint64_t b = 38 + 2ull * *csw + 4ull * *cslw;
    auto ccpText = u32At(word, l + 12), ccpFtn = u32At(word, l + 16), ccpHdd = u32At(word, l + 20);
    auto fcFndRef = u32At(word, b + 16), lcbFndRef = u32At(word, b + 20);
    auto fcBtePapx = u32At(word, b + 104), lcbBtePapx = u32At(word, b + 108);
    auto fcClx = u32At(word, b + 264);
    if (!ccpText || !ccpFtn || !ccpHdd || !fcFndRef || !lcbFndRef || !fcBtePapx || !lcbBtePapx || !fcClx) {
        return std::nullopt;
    }
    fib.ccpText = *ccpText;
    fib.ccpFtn = *ccpFtn;
    fib.ccpHdd = *ccpHdd;
    fib.fcPlcffndRef = *fcFndRef;
    fib.lcbPlcffndRef = *lcbFndRef;
    fib.fcPlcfBtePapx = *fcBtePapx;
    fib.lcbPlcfBtePapx = *lcbBtePapx;
    fib.fcClx = *fcClx;
    fib.tableStreamIsOne = (word[11] & 0x02) != 0;
    return fib;
}

// The WordDocument stream as the text needs it, without holding it whole:
// the FIB and the property pages are read where they lie, the pieces in
// slices, and the table and list marks are kept beside the stream as
// patches that every read applies.
class WordStream {
public:
    explicit WordStream(CompoundStream& stream) : stream_(stream) {}

    std::uint64_t size() const { return stream_.size(); }
    std::vector<std::uint8_t> bytes(std::uint64_t offset, std::uint64_t count) { return stream_.bytes(offset, count); }

    std::uint8_t byteAt(std::uint64_t position) {
        if (auto found = patches_.find(position); found != patches_.end()) return found->second;
        // Marks come mostly in text order: one block serves many of them.
        const std::uint64_t block = position / kBlockSize * kBlockSize;
        if (block != cachedBlock_) {
            cache_ = stream_.bytes(block, kBlockSize);
            cachedBlock_ = block;
        }
        return cache_[position - block];
    }
    void setByte(std::uint64_t position, std::uint8_t value) {
        patches_[position] = value;
        if (position >= mirrorStart_ && position - mirrorStart_ < mirrorSize_) mirror_[position - mirrorStart_] = value;
    }
    // A copy of stream bytes that is being read while marks are written:
    // marks that land inside it are written into it too, as into the stream.
    void mirror(std::uint64_t start, std::uint8_t* bytes, std::size_t size) {
        mirrorStart_ = start;
        mirror_ = bytes;
        mirrorSize_ = size;
    }

    // `count` bytes from `offset`, with the marks written so far.
    void read(std::uint64_t offset, std::uint8_t* destination, std::size_t count) {
        stream_.read(offset, destination, count);
        for (auto it = patches_.lower_bound(offset); it != patches_.end() && it->first < offset + count; ++it) {
            destination[it->first - offset] = it->second;
        }
    }

private:
    static constexpr std::uint64_t kBlockSize = 16 * 1024;
    CompoundStream& stream_;
    std::map<std::uint64_t, std::uint8_t> patches_;
    std::vector<std::uint8_t> cache_;
    std::uint64_t cachedBlock_ = ~std::uint64_t{0};
    std::uint64_t mirrorStart_ = 0;
    std::uint8_t* mirror_ = nullptr;
    std::size_t mirrorSize_ = 0;
};

// The FIB's part of the stream: enough bytes for every field readFib takes.
std::vector<std::uint8_t> fibBytes(WordStream& word) {
    std::vector<std::uint8_t> head = word.bytes(0, 36);
    auto csw = u16At(head, 32);
    if (!csw) return head;
    const std::uint64_t cslwEnd = 36 + 2ull * *csw;
    head = word.bytes(0, cslwEnd);
    auto cslw = u16At(head, cslwEnd - 2);
    if (!cslw) return head;
    return word.bytes(0, 38 + 2ull * *csw + 4ull * *cslw + 268);
}

std::uint64_t pieceByteLength(const WordPiece& piece) {
    std::uint64_t characters = piece.cpEnd - piece.cpStart;
    return piece.eightBit ? characters : characters * 2;
}

// Finds the piece whose stored bytes hold byte `position`; pieces sorted by
// their first byte.
const WordPiece* pieceHoldingByte(const std::vector<WordPiece>& sorted, std::uint64_t position) {
    auto after = std::upper_bound(sorted.begin(), sorted.end(), position,
                                  [](std::uint64_t p, const WordPiece& piece) { return p < piece.byteStart; });
    if (after == sorted.begin()) return nullptr;
    const WordPiece& piece = *(after - 1);
    return position < piece.byteStart + pieceByteLength(piece) ? &piece : nullptr;
}

// The paragraph whose text starts at byte `paragraphStart` is in a table or a
// list: mark the character before it, the previous paragraph's end. In 8-bit
// text that is one byte; in 16-bit text it is the whole unit before, whose
// high byte alone the mark would otherwise hit.
enum class ParagraphMark { Table, List };

void markParagraph(WordStream& word, const std::vector<WordPiece>& sorted, std::uint64_t paragraphStart,
                   ParagraphMark mark) {
    if (paragraphStart == 0 || paragraphStart > word.size()) return;
    const WordPiece* piece = pieceHoldingByte(sorted, paragraphStart - 1);
    if (piece && !piece->eightBit) {
        if (paragraphStart < piece->byteStart + 2 || (paragraphStart - piece->byteStart) % 2 != 0) return;
        const std::uint64_t unit = paragraphStart - 2;
        if (mark == ParagraphMark::Table &&
            (word.byteAt(unit) | (word.byteAt(unit + 1) << 8)) != kParagraphMark) {
            return;
        }
        word.setByte(unit, static_cast<std::uint8_t>(mark == ParagraphMark::Table ? kCellMark : kListMark));
        word.setByte(unit + 1, 0);
        return;
    }
    const std::uint64_t byte = paragraphStart - 1;
    if (mark == ParagraphMark::Table) {
        if (word.byteAt(byte) == kParagraphMark) word.setByte(byte, kCellMark);
    } else {
        word.setByte(byte, kListMark);
    }
}

// Walks the sprms of one paragraph's property group.
void applyParagraphSprms(WordStream& word, const std::vector<WordPiece>& sorted,
                         const std::uint8_t* group, std::size_t length, std::uint64_t paragraphStart) {
    std::size_t position = 2;  // after the style index
    while (position + 2 <= length) {
        std::uint16_t opcode = readU16LE(group + position);
        position += 2;
        std::size_t operandSize = 0;
        switch (opcode >> 13) {
        case 0: case 1: operandSize = 1; break;
        case 2: case 4: case 5: operandSize = 2; break;
        case 3: operandSize = 4; break;
        case 7: operandSize = 3; break;
        default:  // 6: variable length
            if ((opcode & 0x01FF) == 8) {
                if (position + 2 > length) return;
                std::uint16_t declared = readU16LE(group + position);
                position += 2;
                if (declared == 0) return;
                operandSize = declared - 1u;
            } else {
                if (position + 1 > length) return;
                operandSize = group[position++];
            }
        }
        if (operandSize > length - position) return;
        const std::uint8_t* operand = group + position;
        std::uint16_t masked = opcode & kSprmMask;
        if (masked == kSprmInTable) {
            if (operandSize != 1) {
                ns::Log("Operand for sprmPFInTable must be 1 not %d", static_cast<int>(operandSize));
            } else if (operand[0] != 0) {
                markParagraph(word, sorted, paragraphStart, ParagraphMark::Table);
            }
        } else if (masked == kSprmListOverride && operandSize > 0) {
            std::uint16_t index = operandSize >= 2 ? readU16LE(operand) : operand[0];
            if (index != 0 && index != kListOverrideNone) markParagraph(word, sorted, paragraphStart, ParagraphMark::List);
        }
        position += operandSize;
    }
}

// Visits the paragraph property pages named by the bin table and marks the
// paragraphs that lie in tables or lists.
void markTableAndListParagraphs(WordStream& word, const std::vector<std::uint8_t>& table,
                                const FibFields& fib, std::vector<WordPiece> pieces) {
    std::int64_t pageCount = ((fib.lcbPlcfBtePapx / 4) + 1) / 2 - 1;
    if (pageCount < 1) return;
    std::sort(pieces.begin(), pieces.end(),
              [](const WordPiece& a, const WordPiece& b) { return a.byteStart < b.byteStart; });
    std::uint64_t pageNumbers = fib.fcPlcfBtePapx + 4ull * static_cast<std::uint64_t>(pageCount + 1);
    std::uint8_t pageBytes[kPropertyPageSize];
    for (std::int64_t i = 0; i < pageCount; ++i) {
        auto pn = u32At(table, pageNumbers + 4ull * static_cast<std::uint64_t>(i));
        if (!pn) return;  // the bin table runs past the table stream
        std::uint64_t pageStart = static_cast<std::uint64_t>(*pn) * kPropertyPageSize;
        if (!spanFits(word.size(), pageStart, kPropertyPageSize)) continue;
        word.read(pageStart, pageBytes, kPropertyPageSize);
        word.mirror(pageStart, pageBytes, kPropertyPageSize);
        const std::uint8_t* page = pageBytes;
        std::size_t runs = page[kPropertyPageSize - 1];
        // The positions and the 13-byte run entries must fit before crun.
        if (4 * (runs + 1) + 13 * runs > kPropertyPageSize - 1) continue;
        for (std::size_t j = 1; j <= runs; ++j) {
            std::uint32_t firstByte = readU32LE(page + 4 * (j - 1));
            std::size_t offset = page[4 * (runs + 1) + 13 * (j - 1)];
            if (offset == 0) continue;
            std::size_t entry = 2 * offset;
            if (entry >= kPropertyPageSize - 1) continue;
            std::size_t groupStart = entry + 1;
            std::size_t groupLength = 0;
            if (page[entry] != 0) {
                groupLength = 2 * static_cast<std::size_t>(page[entry]) - 1;
            } else {
                groupStart = entry + 2;
                groupLength = 2 * static_cast<std::size_t>(page[entry + 1]);
            }
            if (groupLength < 3 || groupStart + groupLength > kPropertyPageSize - 1) continue;
            applyParagraphSprms(word, pieces, page + groupStart, groupLength, firstByte);
        }
    }
    word.mirror(0, nullptr, 0);
}

void markFootnoteReferences(std::u16string& text, const std::vector<std::uint8_t>& table, const FibFields& fib) {
    for (std::uint32_t i = 0; i < fib.lcbPlcffndRef / 6; ++i) {
        auto cp = u32At(table, static_cast<std::uint64_t>(fib.fcPlcffndRef) + 4ull * i);
        if (!cp) return;
        if (*cp < text.size() && text[*cp] == kNoteMark) text[*cp] = kFootnoteReference;
    }
}

void markHeaderSection(std::u16string& text, const FibFields& fib) {
    if (fib.ccpHdd == 0) return;
    std::int64_t before = static_cast<std::int64_t>(fib.ccpText) + fib.ccpFtn - 1;
    std::int64_t inside = static_cast<std::int64_t>(fib.ccpText) + fib.ccpFtn + fib.ccpHdd - 3;
    for (std::int64_t index : {before, inside}) {
        if (index >= 0 && index < static_cast<std::int64_t>(text.size())) text[static_cast<std::size_t>(index)] = kHeaderSectionMark;
    }
}

bool isKnownControlCode(char16_t unit) {
    switch (unit) {
    case 1: case 2: case 5: case 6: case 7: case 8: case 9: case 12: case 13:
    case 19: case 20: case 21: case 27: case 28: case 30:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::vector<WordPiece> wordPieces(const std::uint8_t* clx, std::size_t clxLength) {
    std::vector<WordPiece> pieces;
    if (!clx) return pieces;
    std::size_t position = 0;
    while (position < clxLength && clx[position] == 1) {
        if (position + 3 > clxLength) return pieces;
        position += readU16LE(clx + position + 1) + 3u;
    }
    if (position + 5 > clxLength || clx[position] != 2) return pieces;
    std::uint32_t lcb = readU32LE(clx + position + 1);
    position += 5;
    std::size_t available = std::min<std::size_t>(lcb, clxLength - position);
    std::size_t count = lcb < 12 ? 0 : lcb / 12;
    // n + 1 positions and n descriptors of 8 bytes must fit in the bytes read.
    if (available < 4) return pieces;
    count = std::min(count, (available - 4) / 12);
    const std::uint8_t* positions = clx + position;
    const std::uint8_t* descriptors = positions + 4 * (count + 1);
    pieces.reserve(count);
    for (std::size_t k = 1; k <= count; ++k) {
        std::uint32_t start = readU32LE(positions + 4 * (k - 1));
        std::uint32_t end = readU32LE(positions + 4 * k);
        if (end <= start) break;
        std::uint32_t fc = readU32LE(descriptors + 8 * (k - 1) + 2);
        WordPiece piece;
        piece.cpStart = start;
        piece.cpEnd = end;
        piece.eightBit = (fc & 0x40000000) != 0;
        piece.byteStart = piece.eightBit ? (fc & 0x3FFFFFFF) >> 1 : fc & 0x3FFFFFFF;
        pieces.push_back(piece);
    }
    return pieces;
}

namespace {

// The text of the pieces, read from a stream of `streamSize` bytes through
// `read(offset, destination, count)` in slices, decoded straight onto the
// text. Room for the post-processing's markers is reserved beyond the text:
// memory that is only reserved costs nothing until it is written, and is
// mapped a stretch at a time, not a page fault at a time, as it is written.
template <class Read>
std::u16string assemblePieces(const std::vector<WordPiece>& pieces, std::uint64_t streamSize, Read read) {
    std::u16string text;
    // A real document stores each character at least once in its stream, so
    // overlapping or repeated pieces cannot make the text longer than that.
    const std::uint64_t limit = streamSize;
    std::uint64_t declared = 0;
    for (const WordPiece& piece : pieces) declared += piece.cpEnd - piece.cpStart;
    declared = std::min(declared, limit);
    text.reserve(static_cast<std::size_t>(declared + declared / 8 + 4096));
    // The room is mapped a stretch at a time as the text reaches it.
    ns::LargeBufferAhead ahead;
    const SingleByteCodePage* windows1252 = SingleByteCodePage::forEncoding(ns::WindowsCP1252StringEncoding);
    constexpr std::size_t kSlice = 64 * 1024;
    std::vector<std::uint8_t> slice(kSlice);
    for (const WordPiece& piece : pieces) {
        if (text.size() >= limit) {
            ns::Log("DOC: the pieces hold more text than the document stores; the rest is dropped");
            break;
        }
        std::uint64_t characters = std::min<std::uint64_t>(piece.cpEnd - piece.cpStart, limit - text.size());
        if (piece.byteStart >= streamSize) continue;
        const std::uint64_t stored = streamSize - piece.byteStart;
        const std::uint64_t width = piece.eightBit ? 1 : 2;
        characters = std::min(characters, stored / width);
        for (std::uint64_t done = 0; done < characters;) {
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(characters - done, kSlice / width));
            read(piece.byteStart + done * width, slice.data(), count * width);
            ahead.beforeAppending(text, count);
            if (piece.eightBit) {
                // Decoded straight onto the text, without a string per piece.
                if (windows1252) windows1252->appendTo(text, slice.data(), count);
                else text += decodeWindows1252(slice.data(), count);
            } else {
                const std::size_t start = text.size();
                text.resize(start + count);
                for (std::size_t i = 0; i < count; ++i) text[start + i] = static_cast<char16_t>(readU16LE(slice.data() + 2 * i));
            }
            done += count;
        }
    }
    return text;
}

}  // namespace

std::u16string wordPieceTableText(const std::vector<std::uint8_t>& wordDocument, const std::uint8_t* clx,
                                  std::size_t clxLength) {
    return assemblePieces(wordPieces(clx, clxLength), wordDocument.size(),
                          [&](std::uint64_t offset, std::uint8_t* destination, std::size_t count) {
                              std::memcpy(destination, wordDocument.data() + offset, count);
                          });
}

void wordFilterSpecialChars(std::u16string& text) {
    for (char16_t& unit : text) {
        if (unit >= 32) continue;
        if (unit == 11) {
            unit = 10;
        } else if (!isKnownControlCode(unit)) {
            ns::Log("*** Found unknown special character: %d", static_cast<int>(unit));
            unit = 4;
        }
    }
}

namespace {

// The text from the two streams, however they are reached; `name` names the
// file in log lines.
template <class Source>
std::optional<std::u16string> wordDocUnitsFrom(const Source& source, const char* name) {
    auto stream = CompoundStream::open(source, "WordDocument");
    if (!stream || stream->size() <= 36) return std::nullopt;
    WordStream word(*stream);
    const std::vector<std::uint8_t> head = fibBytes(word);
    if (readU16LE(head.data()) != kWordIdent) return std::nullopt;
    auto fib = readFib(head);
    if (!fib) {
        ns::Log("DOC: the file information block of %s is cut short", name);
        return std::nullopt;
    }
    auto table = compoundFileReadStream(source, fib->tableStreamIsOne ? "1Table" : "0Table");
    if (!table) return std::nullopt;

    const std::uint8_t* clx = nullptr;
    std::size_t clxLength = 0;
    if (fib->fcClx < table->size()) {
        clx = table->data() + fib->fcClx;
        clxLength = table->size() - fib->fcClx;
    }
    const std::vector<WordPiece> pieces = wordPieces(clx, clxLength);
    markTableAndListParagraphs(word, *table, *fib, pieces);
    std::u16string text = assemblePieces(pieces, word.size(), [&](std::uint64_t offset, std::uint8_t* destination,
                                                                  std::size_t count) { word.read(offset, destination, count); });
    wordFilterSpecialChars(text);
    markFootnoteReferences(text, *table, *fib);
    markHeaderSection(text, *fib);
    return text;
}

}  // namespace

std::optional<std::u16string> wordDocExtractUnits(const char* path) { return wordDocUnitsFrom(path, path); }

std::optional<std::u16string> wordDocExtractUnits(ByteView bytes) { return wordDocUnitsFrom(bytes, "the document"); }

std::optional<std::vector<std::uint8_t>> wordDocExtractText(const char* path) {
    auto text = wordDocExtractUnits(path);
    if (!text) return std::nullopt;
    std::vector<std::uint8_t> bytes(text->size() * 2);
    for (std::size_t i = 0; i < text->size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>((*text)[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>((*text)[i] >> 8);
    }
    return bytes;
}

}  // namespace formats
