// Read-only access to compound files (version 3, 512-byte sectors): the
// header, the sector chains, the directory and whole streams. Every sector
// number, chain and size read from the file is checked before it is used.
#pragma once

#include "Formats/Extraction/FileBytes.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace formats {

inline constexpr std::uint32_t cCompoundSectorSize = 512;
inline constexpr std::uint32_t cCompoundDirectoryEntrySize = 128;
// Sector numbers from this value up end a chain (free, end of chain, FAT and
// DIFAT markers).
inline constexpr std::uint32_t cCompoundFirstChainEnd = 0xFFFFFFFA;

using CompoundDirectoryEntry = std::array<std::uint8_t, cCompoundDirectoryEntrySize>;

// An open compound file: its handle and size, the header fields with both
// sector sizes already shifted, the DIFAT (the 109 in the header plus the
// extra ones) and the chains that lookups walk again and again.
struct CompoundFile {
    std::FILE* file = nullptr;
    // Or the file's bytes, already in memory (owned by the caller, who keeps
    // them alive while the compound file or its streams are used).
    ByteView memory;
    std::int64_t fileSize = 0;
    std::uint16_t majorVersion = 0;
    std::uint32_t sectorSize = 0;
    std::uint32_t miniSectorSize = 0;  // 0 when the header's shift is unusable
    std::uint32_t fatSectorCount = 0;
    std::uint32_t firstDirectorySector = 0;
    std::uint32_t miniStreamCutoff = 0;
    std::uint32_t firstMiniFatSector = 0;
    std::uint32_t firstDifatSector = 0;
    std::uint32_t difatSectorCount = 0;
    std::array<std::uint32_t, 109> difat{};
    std::vector<std::uint32_t> extraDifat;
    // One sector of scratch space, holding FAT sector `scratchSector`.
    std::vector<std::uint8_t> scratch;
    std::uint32_t scratchSector = 0xFFFFFFFF;
    // Chains resolved once per open file (loops and overlong chains cut).
    std::optional<std::vector<std::uint32_t>> directoryChain;

    CompoundFile() = default;
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;
    ~CompoundFile();

    // Number of whole sectors that can be read after the header.
    std::uint32_t readableSectorCount() const;
    // Reads `count` bytes at `offset` inside sector `sector`; the number of
    // bytes read, 0 when the sector does not lie wholly inside the file.
    std::size_t readSector(std::uint32_t sector, std::uint32_t offset, std::uint8_t* destination, std::size_t count);
    // The successor of a sector in the FAT; the end-of-chain marker when the
    // FAT sector is missing or unreadable.
    std::uint32_t nextSector(std::uint32_t sector);
    // The sectors of the chain from `start`, at most `limit` of them; stops at
    // a chain end, an unreadable sector or a sector seen before.
    std::vector<std::uint32_t> chain(std::uint32_t start, std::size_t limit);
};

// Opens a compound file; null unless it has the signature, major version 3
// and 512-byte sectors, or when memory runs out.
std::unique_ptr<CompoundFile> compoundFileOpen(const char* path);
// The same over bytes in memory; nothing is read from the file system.
std::unique_ptr<CompoundFile> compoundFileOpen(ByteView bytes);
void compoundFileClose(std::unique_ptr<CompoundFile> file);
// The 128-byte entry at `index`, all zero when it cannot be read or when its
// size does not fit in 32 bits.
CompoundDirectoryEntry compoundFileDirectoryEntry(CompoundFile& file, std::uint32_t index);
// The first entry from index 0 whose name matches (case-sensitive, on the low
// byte of each stored character); all zero when none does.
CompoundDirectoryEntry compoundFileFindEntry(CompoundFile& file, const char* name);
// One stream of a compound file, read in parts where it is needed instead of
// whole: its sectors are looked up once, and each read goes to the file. A
// stream kept in the mini stream (small by definition) is read whole at once.
// Bytes that the file cannot give read as zero, as they do in a whole read.
class CompoundStream {
public:
    // None when the file does not open, the name is longer than 31
    // characters, the stream is missing or empty.
    static std::optional<CompoundStream> open(const char* path, const char* name);
    // The same over the file's bytes in memory, which must outlive the stream.
    static std::optional<CompoundStream> open(ByteView bytes, const char* name);

    // The declared size, capped at the file's size.
    std::uint64_t size() const { return size_; }
    // Copies `count` bytes from `offset` (the part beyond the stream stays
    // as it is; callers ask inside it).
    void read(std::uint64_t offset, std::uint8_t* destination, std::size_t count);
    // The bytes from `offset`, at most `count` of them (fewer at the end).
    std::vector<std::uint8_t> bytes(std::uint64_t offset, std::uint64_t count);

private:
    static std::optional<CompoundStream> openIn(std::unique_ptr<CompoundFile> file, const char* name);
    std::unique_ptr<CompoundFile> file_;
    std::uint64_t size_ = 0;
    bool inMiniStream_ = false;
    std::vector<std::uint32_t> sectors_;  // a regular stream's sectors in order
    std::vector<std::uint8_t> whole_;     // a mini-stream stream's bytes
};

// The whole stream, sized as declared (capped at the file's size; bytes that
// cannot be read stay zero); none when the file does not open, the name is
// longer than 31 characters, the stream is missing or empty.
std::optional<std::vector<std::uint8_t>> compoundFileReadStream(const char* path, const char* name);
std::optional<std::vector<std::uint8_t>> compoundFileReadStream(ByteView bytes, const char* name);
// 1 when the file opens as a compound file, else 0.
int isCompoundDocFile(const char* path);
// Whether the bytes begin with a header compoundFileOpen accepts: the
// signature, major version 3 and 512-byte sectors.
bool hasCompoundFileHeader(ByteView bytes);

}  // namespace formats
