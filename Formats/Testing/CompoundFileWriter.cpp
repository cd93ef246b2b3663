// Minimal compound-file and Word-document writers for the reader's tests.
#include "Formats/Testing/CompoundFileWriter.hpp"

#include <algorithm>
#include <cstring>

namespace formats::testing {

namespace {

// Lays out compound files, and Word documents inside them, as byte vectors in memory. SectorSpace
// gathers 512-byte sectors with one FAT entry each. buildCompoundFile places stream data, mini
// stream, mini FAT and directory there first, then sizes the FAT from what has gathered, and last
// writes the header that points to it all. buildWordDocument composes the main stream and its
// table stream, fills in the positions that link them, and passes both on. Sector numbers and
// offsets become fixed as data is placed, so the order of the steps matters.
constexpr std::uint32_t kSector = 512;
constexpr std::uint32_t kMiniSector = 64;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFatMarker = 0xFFFFFFFD;
constexpr std::uint32_t kDifatMarker = 0xFFFFFFFC;

// Little-endian write of the low 16 bits of v. The buffer grows with zeros when the offset lies
// past its end, so writing at size() appends.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Invariant: sectors and fat grow together, so fat[n] always describes sectors[n].
struct SectorSpace {
    std::vector<std::vector<std::uint8_t>> sectors;
    std::vector<std::uint32_t> fat;

    // Without a marker the new sectors form one chain: three sectors from number 5 get the entries
    // 6, 7 and kEnd. With a marker each entry holds that marker and there is no chain. A count of
    // 0 adds nothing and returns kEnd, the start of an empty stream.
    std::uint32_t allocate(std::size_t count, std::uint32_t marker = 0) {
        auto first = static_cast<std::uint32_t>(sectors.size());
        for (std::size_t i = 0; i < count; ++i) {
            sectors.emplace_back(kSector, 0);
            fat.push_back(marker ? marker : (i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : kEnd));
        }
        return count ? first : kEnd;
    }

    std::uint32_t store(const std::vector<std::uint8_t>& bytes) {
        std::size_t count = (bytes.size() + kSector - 1) / kSector;
        std::uint32_t first = allocate(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t n = std::min<std::size_t>(kSector, bytes.size() - i * kSector);
            std::memcpy(sectors[first + i].data(), bytes.data() + i * kSector, n);
        }
        return first;
    }
};

// Names are widened byte by byte to 16 bits and must stay within 31 characters, since the length
// field begins at byte 64. That length is in bytes and counts the terminator: "1Table" gives 2 *
// (6 + 1) = 14.
std::vector<std::uint8_t> directoryEntry(const std::string& name, std::uint8_t type, std::uint32_t start,
                                         std::uint32_t size) {
    std::vector<std::uint8_t> entry(128, 0);
    for (std::size_t i = 0; i < name.size(); ++i) put16(entry, 2 * i, static_cast<std::uint8_t>(name[i]));
    put16(entry, 64, static_cast<std::uint32_t>(2 * (name.size() + 1)));
    entry[66] = type;
    put32(entry, 68, kFree);
    put32(entry, 72, kFree);
    put32(entry, 76, kFree);
    put32(entry, 116, start);
    put32(entry, 120, size);
    return entry;
}

}  // namespace

std::vector<std::uint8_t> buildCompoundFile(const CompoundLayout& layout) {
    SectorSpace space;
    space.allocate(layout.leadingFreeSectors, kFree);

    std::vector<std::uint8_t> miniStream;
    std::vector<std::uint32_t> miniFat;
    std::vector<std::vector<std::uint8_t>> entries;
    std::vector<std::vector<std::uint8_t>> streamEntries;
    for (const auto& stream : layout.streams) {
        auto size = static_cast<std::uint32_t>(stream.bytes.size());
        // This limit must equal the cutoff written at header offset 56, because a reader decides
        // by a stream's size alone whether its start is a mini sector or a full one.
        if (layout.useMiniStream && size < 4096) {
            auto first = static_cast<std::uint32_t>(miniStream.size() / kMiniSector);
            std::size_t count = (size + kMiniSector - 1) / kMiniSector;
            for (std::size_t i = 0; i < count; ++i) {
                miniFat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : kEnd);
            }
            miniStream.insert(miniStream.end(), stream.bytes.begin(), stream.bytes.end());
            // Padding to whole mini sectors keeps the next stream's start number exact. A first
            // stream of 100 bytes takes 2 mini sectors (entries 1 and kEnd) and the next one
            // starts at 2.
            miniStream.resize((first + count) * kMiniSector, 0);
            streamEntries.push_back(directoryEntry(stream.name, 2, count ? first : kEnd, size));
        } else {
            streamEntries.push_back(directoryEntry(stream.name, 2, space.store(stream.bytes), size));
        }
    }
    std::uint32_t miniStreamStart = miniStream.empty() ? kEnd : space.store(miniStream);
    std::vector<std::uint8_t> miniFatBytes;
    for (std::size_t i = 0; i < miniFat.size(); ++i) put32(miniFatBytes, 4 * i, miniFat[i]);
    // Filling with 0xFF makes the unused entries of the last sector read as kFree.
    miniFatBytes.resize(((miniFatBytes.size() + kSector - 1) / kSector) * kSector, 0xFF);
    std::uint32_t miniFatStart = miniFatBytes.empty() ? kEnd : space.store(miniFatBytes);

    // The root entry must come first; its start and size describe the mini stream, not a stream of
    // its own.
    entries.push_back(directoryEntry("Root Entry", 5, miniStreamStart, static_cast<std::uint32_t>(miniStream.size())));
    if (layout.unusedEntryBeforeStreams) entries.emplace_back(128, 0);
    entries.insert(entries.end(), streamEntries.begin(), streamEntries.end());
    std::vector<std::uint8_t> directory;
    for (const auto& entry : entries) directory.insert(directory.end(), entry.begin(), entry.end());
    directory.resize(((directory.size() + kSector - 1) / kSector) * kSector, 0);
    std::uint32_t directoryStart = space.store(directory);

    // FAT and DIFAT sectors cover themselves too: grow until they fit.
    std::uint32_t fatCount = 0, difatCount = 0;
    // Both counts only grow, so the loop ends. With 128 sectors stored, the first pass asks for 1
    // FAT sector, the second sees 129 sectors and asks for 2, and the third sees 130, still 2, and
    // stops.
    while (true) {
        std::size_t total = space.sectors.size() + fatCount + difatCount;
        auto neededFat = static_cast<std::uint32_t>((total + 127) / 128);
        // The header names 109 FAT sectors and each DIFAT sector 127 more, as its last slot is the
        // link to the next: 110 FAT sectors need (1 + 126) / 127 = 1.
        std::uint32_t neededDifat = neededFat > 109 ? (neededFat - 109 + 126) / 127 : 0;
        if (neededFat == fatCount && neededDifat == difatCount) break;
        fatCount = neededFat;
        difatCount = neededDifat;
    }
    std::uint32_t fatStart = space.allocate(fatCount, kFatMarker);
    std::uint32_t difatStart = space.allocate(difatCount, kDifatMarker);
    // Copied only after both allocations, so the table also holds the marker entries of the FAT
    // and DIFAT sectors themselves.
    std::vector<std::uint32_t> fat = space.fat;
    fat.resize(fatCount * 128, kFree);
    for (std::uint32_t k = 0; k < fatCount; ++k) {
        for (std::uint32_t i = 0; i < 128; ++i) put32(space.sectors[fatStart + k], 4 * i, fat[k * 128 + i]);
    }
    for (std::uint32_t d = 0; d < difatCount; ++d) {
        auto& sector = space.sectors[difatStart + d];
        for (std::uint32_t i = 0; i < 127; ++i) {
            std::uint32_t k = 109 + d * 127 + i;
            put32(sector, 4 * i, k < fatCount ? fatStart + k : kFree);
        }
        put32(sector, 4 * 127, d + 1 < difatCount ? difatStart + d + 1 : kEnd);
    }

    std::vector<std::uint8_t> file(kSector, 0);
    const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), signature, 8);
    put16(file, 24, 0x3E);
    put16(file, 26, 3);
    put16(file, 28, 0xFFFE);
    // Sector sizes are stored as powers of two: 2^9 is kSector and 2^6, below, is kMiniSector.
    put16(file, 30, 9);
    put16(file, 32, 6);
    put32(file, 44, fatCount);
    put32(file, 48, directoryStart);
    put32(file, 56, 4096);
    put32(file, 60, miniFatStart);
    put32(file, 64, static_cast<std::uint32_t>(miniFatBytes.size() / kSector));
    put32(file, 68, difatCount ? difatStart : kEnd);
    put32(file, 72, difatCount);
    for (std::uint32_t i = 0; i < 109; ++i) put32(file, 76 + 4 * i, i < fatCount ? fatStart + i : kFree);
    // The header fills the first 512 bytes, so sector n starts at file offset (n + 1) * 512.
    for (const auto& sector : space.sectors) file.insert(file.end(), sector.begin(), sector.end());
    return file;
}

namespace {

constexpr std::size_t kFibSize = 1024;  // the FIB and padding before the text
constexpr std::size_t kCsw = 14, kCslw = 22, kFcLcbCount = 93;
constexpr std::size_t kLongs = 36 + 2 * kCsw;                   // start of the 32-bit values
constexpr std::size_t kFcLcb = 38 + 2 * kCsw + 4 * kCslw;        // start of the position pairs

// The raw operations go before the ones made from the flags, so a reader applying them in order
// sees the flags' values last. An operation is a little-endian 16-bit code followed by its
// operand.
std::vector<std::uint8_t> propertyGroup(const WordParagraph& paragraph) {
    std::vector<std::uint8_t> group = {0, 0};  // style index
    group.insert(group.end(), paragraph.sprmsBefore.begin(), paragraph.sprmsBefore.end());
    if (paragraph.inTable) group.insert(group.end(), {0x16, 0x24, 0x01});
    if (paragraph.listOverride) {
        group.insert(group.end(), {0x0B, 0x46, static_cast<std::uint8_t>(paragraph.listOverride & 0xFF),
                                   static_cast<std::uint8_t>(paragraph.listOverride >> 8)});
    }
    return group;
}

}  // namespace

std::vector<std::uint8_t> buildWordDocument(const WordDocumentLayout& layout) {
    std::u16string text;
    std::vector<std::uint32_t> paragraphStarts;
    for (const auto& paragraph : layout.paragraphs) {
        paragraphStarts.push_back(static_cast<std::uint32_t>(text.size()));
        text += paragraph.text;
    }
    const std::uint32_t width = layout.eightBit ? 1 : 2;
    std::vector<std::uint8_t> word(kFibSize, 0);
    put16(word, 0, 0xA5EC);
    // This bit tells the reader which table stream to open, so it must agree with the stream name
    // chosen at the end.
    word[11] = layout.tableStreamIsOne ? 0x02 : 0x00;
    // The text's first and last byte (fcMin, fcMac), which readers of the
    // format that skip the piece table take the text from.
    put32(word, 24, static_cast<std::uint32_t>(kFibSize));
    put32(word, 28, static_cast<std::uint32_t>(kFibSize + width * text.size()));
    put16(word, 32, kCsw);
    put16(word, 34 + 2 * kCsw, kCslw);
    put32(word, kLongs + 12, layout.ccpText ? layout.ccpText : static_cast<std::uint32_t>(text.size()));
    put32(word, kLongs + 16, layout.ccpFtn);
    put32(word, kLongs + 20, layout.ccpHdd);
    put16(word, kFcLcb - 2, kFcLcbCount);
    for (char16_t unit : text) {
        // In 8-bit form only the low byte of each unit is kept, so the text should stay within
        // 0xFF.
        word.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        if (!layout.eightBit) word.push_back(static_cast<std::uint8_t>(unit >> 8));
    }

    // One property page after the text, one run per paragraph.
    std::size_t pageStart = ((word.size() + kSector - 1) / kSector) * kSector;
    word.resize(pageStart + kSector, 0);
    std::uint8_t* page = word.data() + pageStart;
    auto runs = static_cast<std::uint8_t>(layout.paragraphs.size());
    // All runs share this one page, with positions and 13-byte descriptors growing up from its
    // start and property entries growing down from its end. The two must not meet: 24 paragraphs
    // without properties still fit, 25 do not.
    page[kSector - 1] = runs;
    std::size_t entryEnd = kSector - 1;
    // One position more than there are runs: the last one closes the final run at the end of the
    // text.
    for (std::size_t j = 0; j <= runs; ++j) {
        std::uint32_t fc = static_cast<std::uint32_t>(kFibSize) +
                           width * (j < runs ? paragraphStarts[j] : static_cast<std::uint32_t>(text.size()));
        std::memcpy(page + 4 * j, &fc, 4);
    }
    for (std::size_t j = 0; j < runs; ++j) {
        std::vector<std::uint8_t> group = propertyGroup(layout.paragraphs[j]);
        std::vector<std::uint8_t> entry;
        if (layout.longPropertyEntryForm) {
            if (group.size() % 2) group.push_back(0);
            entry = {0, static_cast<std::uint8_t>(group.size() / 2)};
        } else {
            // The count byte plus an odd group fills whole words: a bare 2-byte group is padded to
            // 3 and its count is 2, as 2 * 2 - 1 = 3.
            if (group.size() % 2 == 0) group.push_back(0);  // 2·cb − 1 bytes
            entry = {static_cast<std::uint8_t>((group.size() + 1) / 2)};
        }
        entry.insert(entry.end(), group.begin(), group.end());
        // Rounded down to an even offset, since the descriptor's single byte stores the offset
        // divided by two.
        std::size_t at = (entryEnd - entry.size()) & ~std::size_t(1);
        std::memcpy(page + at, entry.data(), entry.size());
        entryEnd = at;
        page[4 * (runs + 1) + 13 * j] = static_cast<std::uint8_t>(at / 2);
    }

    // Table stream: piece table, paragraph bin table, footnote references.
    std::vector<std::uint8_t> table;
    if (layout.pieceTablePrefixedByPrc) table.insert(table.end(), {0x01, 0x02, 0x00, 0x00, 0x00});
    // Each neighbouring pair of positions bounds a piece: 10 characters split at 4 give 0, 4, 10
    // and so two pieces. An extra position of 10 adds a third, empty piece.
    std::vector<std::uint32_t> positions = {0};
    positions.insert(positions.end(), layout.pieceSplits.begin(), layout.pieceSplits.end());
    positions.push_back(static_cast<std::uint32_t>(text.size()));
    positions.insert(positions.end(), layout.extraPositions.begin(), layout.extraPositions.end());
    std::size_t pieces = positions.size() - 1;
    std::size_t clx = table.size();
    table.push_back(0x02);
    put32(table, clx + 1, static_cast<std::uint32_t>(4 * (pieces + 1) + 8 * pieces));
    std::size_t plc = clx + 5;
    for (std::size_t k = 0; k <= pieces; ++k) put32(table, plc + 4 * k, positions[k]);
    for (std::size_t k = 0; k < pieces; ++k) {
        std::size_t at = plc + 4 * (pieces + 1) + 8 * k;
        put16(table, at, 0);
        // Extra positions may lie beyond the text; the clamp keeps their file offset at its end.
        std::uint32_t cp = std::min<std::uint32_t>(positions[k], static_cast<std::uint32_t>(text.size()));
        // 8-bit pieces store the byte offset doubled, with bit 30 as the flag. For character 4
        // that is 1028 * 2 = 2056 plus the flag, against 1024 + 8 = 1032 in 16-bit form.
        std::uint32_t fc = layout.eightBit ? ((static_cast<std::uint32_t>(kFibSize) + cp) << 1) | 0x40000000
                                           : static_cast<std::uint32_t>(kFibSize) + 2 * cp;
        put32(table, at + 2, fc);
        put16(table, at + 6, 0);
    }
    // The bin table has a single bin: the first and last byte of the text, then its page number,
    // 12 bytes in all.
    std::size_t bte = table.size();
    put32(table, bte, static_cast<std::uint32_t>(kFibSize));
    put32(table, bte + 4, static_cast<std::uint32_t>(kFibSize + width * text.size()));
    put32(table, bte + 8, static_cast<std::uint32_t>(pageStart / kSector));
    std::size_t fnd = table.size();
    for (std::size_t i = 0; i < layout.footnoteReferences.size(); ++i) put32(table, fnd + 4 * i, layout.footnoteReferences[i]);
    std::uint32_t fndLength = static_cast<std::uint32_t>(6 * layout.footnoteReferences.size());

    // Each pair is a table stream offset followed by a length, 8 bytes together, so 16, 104 and
    // 264 address pairs 2, 13 and 33.
    put32(word, kFcLcb + 16, static_cast<std::uint32_t>(fnd));
    put32(word, kFcLcb + 20, fndLength);
    put32(word, kFcLcb + 104, static_cast<std::uint32_t>(bte));
    put32(word, kFcLcb + 108, 12);
    put32(word, kFcLcb + 264, static_cast<std::uint32_t>(clx));
    put32(word, kFcLcb + 268, static_cast<std::uint32_t>(bte - clx));

    CompoundLayout compound;
    compound.streams.push_back({"WordDocument", word});
    if (layout.staleZeroTable) compound.streams.push_back({"0Table", std::vector<std::uint8_t>(64, 0)});
    compound.streams.push_back({layout.tableStreamIsOne ? "1Table" : "0Table", table});
    // With the layout's defaults, a stream here that stays below 4096 bytes ends up in the mini
    // stream.
    return buildCompoundFile(compound);
}

}  // namespace formats::testing
