// Compound-file reading: header, FAT and DIFAT, directory and streams.
#include "Formats/Extraction/CompoundFile.hpp"

#include "Formats/Extraction/LittleEndian.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace formats {

namespace {

// Reads named streams out of a compound file, a container that divides its bytes into 512-byte
// sectors linked by tables. Opening checks the header and collects the FAT sector numbers; chain
// then follows FAT entries from a start sector, for the directory, the mini FAT and larger
// streams. CompoundStream looks a name up in the directory, loads a small stream whole from the
// mini stream, and keeps only the sector list of a larger one. Bytes come through readAt, from a
// FILE or memory. Damaged links end a chain early, and stream bytes out of reach read as zero.
constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kDifatEntriesInHeader = 109;
constexpr std::uint32_t kEntriesPerSector = cCompoundSectorSize / 4;  // 128 sector numbers
constexpr std::uint32_t kMaximumStreamNameLength = 31;

bool readAt(CompoundFile& file, std::int64_t offset, std::uint8_t* destination, std::size_t count) {
    if (!file.file) {
        // The count is compared with the bytes left after the offset, because offset + count could
        // wrap around. With 1000 bytes and offset 990, a count of 10 passes and 11 fails.
        if (offset < 0 || static_cast<std::uint64_t>(offset) > file.memory.size() ||
            count > file.memory.size() - static_cast<std::uint64_t>(offset))
            return false;
        if (count > 0) std::memcpy(destination, file.memory.data() + offset, count);
        return true;
    }
    if (std::fseek(file.file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(destination, 1, count, file.file) == count;
}

// The sector that holds the FAT entries of sectors 128·k to 128·k + 127.
std::uint32_t fatSectorNumber(const CompoundFile& file, std::uint32_t k) {
    // Sector 14000 has k = 109, the first number past the header's list, so its FAT sector is
    // extraDifat[0].
    if (k >= kDifatEntriesInHeader && !file.extraDifat.empty()) {
        std::uint32_t extra = k - kDifatEntriesInHeader;
        return extra < file.extraDifat.size() ? file.extraDifat[extra] : kEndOfChain;
    }
    return k < kDifatEntriesInHeader ? file.difat[k] : kEndOfChain;
}

// The extra DIFAT lives in a chain of sectors of 127 sector numbers each, the
// 128th naming the next DIFAT sector. Its length comes from the FAT sector
// count, which a hostile header may inflate: a FAT cannot have more sectors
// than the file.
void readExtraDifat(CompoundFile& file) {
    if (file.difatSectorCount == 0 || file.fatSectorCount < kDifatEntriesInHeader + 1) return;
    // With 300 FAT sectors, 191 numbers lie outside the header: the first DIFAT sector gives 127
    // and the second the other 64.
    std::uint32_t count = file.fatSectorCount - kDifatEntriesInHeader;
    if (count > file.readableSectorCount()) count = file.readableSectorCount();
    // Numbers that are not reached because a DIFAT sector cannot be read stay at the end marker,
    // which readSector refuses, so chains end there.
    file.extraDifat.assign(count, kEndOfChain);
    std::uint8_t sector[cCompoundSectorSize];
    std::uint32_t current = file.firstDifatSector;
    std::uint32_t taken = 0;
    // taken grows on each pass, so a DIFAT chain that loops back still ends after count numbers.
    while (taken < count) {
        if (file.readSector(current, 0, sector, cCompoundSectorSize) != cCompoundSectorSize) return;
        for (std::uint32_t i = 0; i < kEntriesPerSector - 1 && taken < count; ++i) {
            file.extraDifat[taken++] = readU32LE(sector + 4 * i);
        }
        current = readU32LE(sector + 4 * (kEntriesPerSector - 1));
    }
}

}  // namespace

CompoundFile::~CompoundFile() {
    if (file) std::fclose(file);
}

std::uint32_t CompoundFile::readableSectorCount() const {
    // Sector s starts at (s + 1) · 512 and must end inside the file.
    std::int64_t sectors = fileSize / cCompoundSectorSize - 1;
    // A file of 2560 bytes gives 5 - 1 = 4, so sectors 0 to 3 are readable; a trailing partial
    // sector is not counted.
    if (sectors <= 0) return 0;
    return sectors > 0xFFFFFFF0 ? 0xFFFFFFF0 : static_cast<std::uint32_t>(sectors);
}

std::size_t CompoundFile::readSector(std::uint32_t sector, std::uint32_t offset, std::uint8_t* destination,
                                     std::size_t count) {
    // A read must stay inside one sector. The result is the full count or 0, with no partial
    // length.
    if (sector >= readableSectorCount() || offset > cCompoundSectorSize || count > cCompoundSectorSize - offset) {
        return 0;
    }
    std::int64_t start = (static_cast<std::int64_t>(sector) + 1) * cCompoundSectorSize + offset;
    return readAt(*this, start, destination, count) ? count : 0;
}

std::uint32_t CompoundFile::nextSector(std::uint32_t sector) {
    if (sector >= cCompoundFirstChainEnd) return kEndOfChain;
    std::uint32_t fatSector = fatSectorNumber(*this, sector / kEntriesPerSector);
    // scratch keeps the last FAT sector read, so neighbours in a chain need no new read: sectors
    // 128 to 255 share one.
    if (fatSector != scratchSector) {
        if (readSector(fatSector, 0, scratch.data(), cCompoundSectorSize) != cCompoundSectorSize) {
            // The failed read may have overwritten part of scratch, so its old number must not
            // stay valid.
            scratchSector = 0xFFFFFFFF;
            return kEndOfChain;
        }
        scratchSector = fatSector;
    }
    return readU32LE(scratch.data() + 4 * (sector % kEntriesPerSector));
}

std::vector<std::uint32_t> CompoundFile::chain(std::uint32_t start, std::size_t limit) {
    std::vector<std::uint32_t> sectors;
    std::uint32_t readable = readableSectorCount();
    std::vector<bool> seen(readable, false);
    // Stops at an end marker or out-of-range number, at the limit, or at a sector already visited,
    // since a damaged FAT may form a loop. The caller cannot tell a chain cut short from one that
    // ended normally.
    for (std::uint32_t current = start; current < readable && !seen[current] && sectors.size() < limit;
         current = nextSector(current)) {
        seen[current] = true;
        sectors.push_back(current);
    }
    return sectors;
}

namespace {

bool headerIsAccepted(const std::uint8_t* header) {
    // readHeader takes offset 30 as the sector shift and offset 26 as the major version, so only
    // version 3 files with 1 << 9 = 512-byte sectors pass. The reading code relies on this, as it
    // computes with cCompoundSectorSize and not with sectorSize.
    return std::memcmp(header, kSignature, sizeof kSignature) == 0 && readU16LE(header + 30) == 9 && readU16LE(header + 26) == 3;
}

// Reads the header of a compound file whose size and source are set.
std::unique_ptr<CompoundFile> readHeader(std::unique_ptr<CompoundFile> compound) {
    std::uint8_t header[cCompoundSectorSize];
    if (compound->fileSize < static_cast<std::int64_t>(sizeof header) ||
        !readAt(*compound, 0, header, sizeof header)) {
        return nullptr;
    }
    if (!headerIsAccepted(header)) return nullptr;
    std::uint16_t sectorShift = readU16LE(header + 30);
    std::uint16_t miniSectorShift = readU16LE(header + 32);
    compound->majorVersion = readU16LE(header + 26);
    compound->sectorSize = 1u << sectorShift;
    // Mini sectors larger than a sector cannot be placed inside one.
    compound->miniSectorSize = miniSectorShift <= sectorShift ? 1u << miniSectorShift : 0;
    compound->fatSectorCount = readU32LE(header + 44);
    compound->firstDirectorySector = readU32LE(header + 48);
    compound->miniStreamCutoff = readU32LE(header + 56);
    compound->firstMiniFatSector = readU32LE(header + 60);
    compound->firstDifatSector = readU32LE(header + 68);
    compound->difatSectorCount = readU32LE(header + 72);
    for (std::uint32_t i = 0; i < kDifatEntriesInHeader; ++i) compound->difat[i] = readU32LE(header + 76 + 4 * i);
    compound->scratch.assign(cCompoundSectorSize, 0);
    // Must follow the assignments above: it uses the FAT and DIFAT sector counts and the first
    // DIFAT sector.
    readExtraDifat(*compound);
    return compound;
}

}  // namespace

std::unique_ptr<CompoundFile> compoundFileOpen(const char* path) {
    if (!path) return nullptr;
    auto compound = std::make_unique<CompoundFile>();
    compound->file = std::fopen(path, "rb");
    if (!compound->file) return nullptr;
    if (std::fseek(compound->file, 0, SEEK_END) != 0) return nullptr;
    // A failed ftell leaves -1 here, which readHeader refuses as too short.
    compound->fileSize = std::ftell(compound->file);
    return readHeader(std::move(compound));
}

std::unique_ptr<CompoundFile> compoundFileOpen(ByteView bytes) {
    auto compound = std::make_unique<CompoundFile>();
    compound->memory = bytes;
    compound->fileSize = static_cast<std::int64_t>(bytes.size());
    return readHeader(std::move(compound));
}

bool hasCompoundFileHeader(ByteView bytes) {
    return bytes.size() >= cCompoundSectorSize && headerIsAccepted(bytes.data());
}

void compoundFileClose(std::unique_ptr<CompoundFile> file) { file.reset(); }

CompoundDirectoryEntry compoundFileDirectoryEntry(CompoundFile& file, std::uint32_t index) {
    CompoundDirectoryEntry entry{};
    if (!file.directoryChain) {
        file.directoryChain = file.chain(file.firstDirectorySector, file.readableSectorCount());
    }
    const auto& sectors = *file.directoryChain;
    std::uint32_t perSector = cCompoundSectorSize / cCompoundDirectoryEntrySize;
    // At four entries per sector, entry 6 lies in the second directory sector of the chain, at
    // byte 2 · 128 = 256. An index past the chain gives a blank entry, whose zero name length
    // tells callers there is none.
    if (index / perSector >= sectors.size()) return entry;
    if (file.readSector(sectors[index / perSector], (index % perSector) * cCompoundDirectoryEntrySize, entry.data(),
                        entry.size()) != entry.size()) {
        return CompoundDirectoryEntry{};
    }
    if (readU32LE(entry.data() + 124) != 0) return CompoundDirectoryEntry{};
    return entry;
}

CompoundDirectoryEntry compoundFileFindEntry(CompoundFile& file, const char* name) {
    // The stored length counts bytes of UTF-16 with the terminator, so "Book" has 5 characters
    // here and needs a stored length of 10.
    std::size_t characters = std::strlen(name) + 1;  // with the terminator
    if (characters > kMaximumStreamNameLength + 1) return CompoundDirectoryEntry{};
    // The directory cannot hold more entries than its sectors do.
    std::uint64_t limit = static_cast<std::uint64_t>(file.readableSectorCount()) * 4;
    for (std::uint64_t index = 0; index < limit; ++index) {
        CompoundDirectoryEntry entry = compoundFileDirectoryEntry(file, static_cast<std::uint32_t>(index));
        std::uint16_t nameLength = readU16LE(entry.data() + 64);
        // A blank entry, which is also the answer for an index past the directory, ends the
        // search.
        if (nameLength == 0) break;
        if (nameLength != characters * 2) continue;
        bool matches = true;
        for (std::size_t i = 0; i < characters && matches; ++i) {
            matches = entry[2 * i] == static_cast<std::uint8_t>(name[i]);
        }
        if (matches) return entry;
    }
    return CompoundDirectoryEntry{};
}

namespace {

// Reads a stream stored in the mini stream: mini sector m lies in the root's
// sector chain at index m / q (q mini sectors per sector), and its successor
// is entry m of the mini FAT, whose own sectors form a chain.
void readMiniStream(CompoundFile& file, std::uint32_t rootStart, std::uint32_t start, std::vector<std::uint8_t>& out) {
    std::uint32_t miniSize = file.miniSectorSize;
    if (miniSize == 0) return;
    std::uint32_t perSector = cCompoundSectorSize / miniSize;
    std::vector<std::uint32_t> rootChain = file.chain(rootStart, file.readableSectorCount());
    std::vector<std::uint32_t> miniFatChain = file.chain(file.firstMiniFatSector, file.readableSectorCount());
    // current is checked against this count, which keeps rootChain[current / perSector] in range.
    // With 64-byte mini sectors, perSector is 8 and mini sector 21 lies in rootChain[2] at byte 5
    // · 64 = 320.
    std::uint64_t miniSectorCount = static_cast<std::uint64_t>(rootChain.size()) * perSector;
    std::vector<bool> seen(miniSectorCount, false);
    std::size_t done = 0;
    std::uint32_t current = start;
    while (done < out.size() && current < miniSectorCount && !seen[current]) {
        seen[current] = true;
        // When the mini FAT entry cannot be read, the current mini sector is still copied and the
        // walk then ends.
        std::uint32_t next = kEndOfChain;
        std::uint32_t miniFatIndex = current / kEntriesPerSector;
        std::uint8_t entry[4];
        if (miniFatIndex < miniFatChain.size() &&
            file.readSector(miniFatChain[miniFatIndex], 4 * (current % kEntriesPerSector), entry, 4) == 4) {
            next = readU32LE(entry);
        }
        std::size_t wanted = std::min<std::size_t>(out.size() - done, miniSize);
        std::size_t read = file.readSector(rootChain[current / perSector], (current % perSector) * miniSize,
                                           out.data() + done, wanted);
        if (read == 0) break;
        done += read;
        current = next;
    }
}

}  // namespace

std::optional<CompoundStream> CompoundStream::open(const char* path, const char* name) {
    if (!name) return std::nullopt;
    return openIn(compoundFileOpen(path), name);
}

std::optional<CompoundStream> CompoundStream::open(ByteView bytes, const char* name) {
    if (!name) return std::nullopt;
    return openIn(compoundFileOpen(bytes), name);
}

std::optional<CompoundStream> CompoundStream::openIn(std::unique_ptr<CompoundFile> file, const char* name) {
    if (!file) return std::nullopt;
    // Entry 0 is the root, whose start sector leads to the sectors that hold the mini stream.
    CompoundDirectoryEntry root = compoundFileDirectoryEntry(*file, 0);
    CompoundDirectoryEntry entry = compoundFileFindEntry(*file, name);
    std::uint32_t size = readU32LE(entry.data() + 120);
    // A missing stream and an empty one both give nullopt.
    if (readU16LE(entry.data() + 64) == 0 || size == 0) return std::nullopt;
    CompoundStream stream;
    // A stream cannot hold more bytes than the file; a larger declared
    // size is cut to the file's size rather than allocated.
    stream.size_ = std::min<std::uint64_t>(size, static_cast<std::uint64_t>(file->fileSize));
    std::uint32_t start = readU32LE(entry.data() + 116);
    if (size < file->miniStreamCutoff && file->firstMiniFatSector < cCompoundFirstChainEnd) {
        stream.inMiniStream_ = true;
        stream.whole_.assign(stream.size_, 0);
        readMiniStream(*file, readU32LE(root.data() + 116), start, stream.whole_);
    } else {
        // The limit is the size rounded up to sectors: 5000 bytes allow (5000 + 511) / 512 = 10,
        // and a longer chain is cut there.
        stream.sectors_ = file->chain(start, (stream.size_ + cCompoundSectorSize - 1) / cCompoundSectorSize);
    }
    stream.file_ = std::move(file);
    return stream;
}

void CompoundStream::read(std::uint64_t offset, std::uint8_t* destination, std::size_t count) {
    // At or past the end the destination is left untouched, unlike a gap inside the stream, which
    // is filled with zeros.
    if (offset >= size_) return;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    if (inMiniStream_) {
        std::memcpy(destination, whole_.data() + offset, count);
        return;
    }
    while (count > 0) {
        const std::uint64_t index = offset / cCompoundSectorSize;
        const std::uint32_t within = static_cast<std::uint32_t>(offset % cCompoundSectorSize);
        if (index >= sectors_.size()) {
            std::memset(destination, 0, count);  // past the chain's end
            return;
        }
        // Streams mostly lie in consecutive sectors: read each run of them at once.
        std::size_t run = 1;
        // With sectors 7, 8, 9, 20, offset 600 and count 2000, reading starts at index 1, byte 88.
        // Sector 9 follows 8, so run becomes 2 and 1024 - 88 = 936 bytes are read at once; 20
        // breaks the run and is read on the next pass.
        while (index + run < sectors_.size() && sectors_[index + run] == sectors_[index] + run &&
               run * cCompoundSectorSize - within < count) {
            ++run;
        }
        const std::size_t wanted = std::min<std::size_t>(count, run * cCompoundSectorSize - within);
        const std::int64_t at = (static_cast<std::int64_t>(sectors_[index]) + 1) * cCompoundSectorSize + within;
        if (!readAt(*file_, at, destination, wanted)) std::memset(destination, 0, wanted);
        destination += wanted;
        offset += wanted;
        count -= wanted;
    }
}

std::vector<std::uint8_t> CompoundStream::bytes(std::uint64_t offset, std::uint64_t count) {
    if (offset >= size_) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::min(count, size_ - offset)));
    read(offset, out.data(), out.size());
    return out;
}

std::optional<std::vector<std::uint8_t>> compoundFileReadStream(const char* path, const char* name) {
    auto stream = CompoundStream::open(path, name);
    if (!stream) return std::nullopt;
    return stream->bytes(0, stream->size());
}

std::optional<std::vector<std::uint8_t>> compoundFileReadStream(ByteView bytes, const char* name) {
    auto stream = CompoundStream::open(bytes, name);
    if (!stream) return std::nullopt;
    return stream->bytes(0, stream->size());
}

// The file is closed again as soon as the temporary goes away. A null path, a file that cannot be
// opened and a refused header all give 0.
int isCompoundDocFile(const char* path) { return compoundFileOpen(path) ? 1 : 0; }

}  // namespace formats
