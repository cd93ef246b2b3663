// Zip entries through minizip: a lookup by exact name and a bounded read.
#include "Formats/Extraction/ZipPart.hpp"

#include <minizip/ioapi.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace formats {

namespace {

struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(archive); }
};
using ArchivePtr = std::unique_ptr<void, ArchiveCloser>;

// Names are compared whole; an entry name longer than the buffer can never
// equal one of the short names looked for.
constexpr std::size_t kNameBufferSize = 256;

bool currentEntryName(void* archive, char (&name)[kNameBufferSize], unz_file_info64& info) {
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    return info.size_filename < kNameBufferSize;
}

bool nameEquals(const char (&name)[kNameBufferSize], const unz_file_info64& info, std::string_view wanted) {
    return info.size_filename == wanted.size() && std::memcmp(name, wanted.data(), wanted.size()) == 0;
}

bool withinLimits(const unz_file_info64& info, const ZipReadBudget* budget) {
    const std::uint64_t size = info.uncompressed_size;
    if (size > cZipPartSizeLimit) return false;
    if (budget && size > budget->remaining) return false;
    // Past the free size, the ratio is checked; the read below never takes
    // more than the recorded size, so a forged size cannot slip past it.
    return size <= cZipRatioFreeSize || size / cZipMaximumRatio <= info.compressed_size;
}

std::optional<std::vector<std::uint8_t>> readCurrentEntry(void* archive, std::uint64_t size) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // Grow with what the entry really yields instead of trusting its size.
    constexpr std::size_t kStep = 1 << 20;
    bool complete = false;
    try {
        // The size passed the limits (withinLimits): reserving it takes
        // address space only, and the reads touch the pages they fill. Without
        // it a large part is copied each time the buffer doubles.
        bytes.reserve(static_cast<std::size_t>(size) + 1);
        while (bytes.size() < size) {
            std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kStep, size - bytes.size()));
            std::size_t before = bytes.size();
            bytes.resize(before + chunk);
            int read = unzReadCurrentFile(archive, bytes.data() + before, static_cast<unsigned>(chunk));
            if (read <= 0) {
                bytes.resize(before);
                break;
            }
            bytes.resize(before + static_cast<std::size_t>(read));
        }
        // An entry that holds more than its recorded size is as broken as one
        // that holds less.
        std::uint8_t probe = 0;
        complete = bytes.size() == size && unzReadCurrentFile(archive, &probe, 1) == 0;
        if (complete) bytes.push_back(0);
    } catch (const std::bad_alloc&) {
        complete = false;
    }
    if (unzCloseCurrentFile(archive) != UNZ_OK) complete = false;
    if (!complete) return std::nullopt;
    return bytes;
}

// minizip reads an archive in memory through these: the stream is a cursor
// over the bytes, which the caller keeps alive.
struct MemoryCursor {
    ByteView bytes;
    std::uint64_t at = 0;
};

voidpf ZCALLBACK memoryOpen(voidpf, const void* source, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !source) return nullptr;
    return new (std::nothrow) MemoryCursor{*static_cast<const ByteView*>(source), 0};
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* cursor = static_cast<MemoryCursor*>(stream);
    const std::uint64_t left = cursor->at < cursor->bytes.size() ? cursor->bytes.size() - cursor->at : 0;
    const auto count = static_cast<uLong>(std::min<std::uint64_t>(size, left));
    if (count > 0) std::memcpy(buffer, cursor->bytes.data() + cursor->at, count);
    cursor->at += count;
    return count;
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) { return static_cast<MemoryCursor*>(stream)->at; }

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* cursor = static_cast<MemoryCursor*>(stream);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = cursor->at;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = cursor->bytes.size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    if (offset > cursor->bytes.size() || base > cursor->bytes.size() - offset) return -1;
    cursor->at = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf stream) {
    delete static_cast<MemoryCursor*>(stream);
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

ArchivePtr openArchive(ByteView bytes) { return ArchivePtr(zipOpenInMemory(bytes)); }

ArchivePtr openArchive(const char* archivePath) { return ArchivePtr(archivePath ? unzOpen64(archivePath) : nullptr); }

template <class Source>
std::optional<std::vector<std::uint8_t>> readPart(const Source& source, std::string_view entryName, ZipReadBudget* budget,
                                                  ZipPartFailure* failure) {
    ZipPartFailure ignored;
    ZipPartFailure& why = failure ? *failure : ignored;
    why = ZipPartFailure::Unreadable;
    ArchivePtr archive = openArchive(source);
    if (!archive) return std::nullopt;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK) return std::nullopt;
    if (unzGoToFirstFile(archive.get()) != UNZ_OK) return std::nullopt;
    for (std::uint64_t i = 0; i < global.number_entry; ++i) {
        char name[kNameBufferSize];
        unz_file_info64 info;
        if (currentEntryName(archive.get(), name, info) && nameEquals(name, info, entryName)) {
            if (!withinLimits(info, budget)) {
                why = ZipPartFailure::OverLimit;
                return std::nullopt;
            }
            auto bytes = readCurrentEntry(archive.get(), info.uncompressed_size);
            if (!bytes) return std::nullopt;
            if (budget) budget->remaining -= info.uncompressed_size;
            why = ZipPartFailure::None;
            return bytes;
        }
        if (unzGoToNextFile(archive.get()) != UNZ_OK) break;
    }
    why = ZipPartFailure::Missing;
    return std::nullopt;
}

// Which of the names the archive holds as entries that open, in one walk of
// its directory; a failed open ends the walk.
template <class Source>
std::vector<bool> openableEntries(const Source& source, std::span<const std::string_view> names) {
    std::vector<bool> seen(names.size(), false);
    ArchivePtr archive = openArchive(source);
    if (!archive) return seen;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK || global.number_entry == 0) return seen;
    if (unzGoToFirstFile(archive.get()) != UNZ_OK) return seen;
    for (std::uint64_t i = 0; i < global.number_entry; ++i) {
        char name[kNameBufferSize];
        unz_file_info64 info;
        if (currentEntryName(archive.get(), name, info)) {
            std::size_t index = 0;
            for (std::string_view wanted : names) {
                if (nameEquals(name, info, wanted)) {
                    if (unzOpenCurrentFile(archive.get()) != UNZ_OK) return seen;
                    unzCloseCurrentFile(archive.get());
                    seen[index] = true;
                }
                ++index;
            }
        }
        if (unzGoToNextFile(archive.get()) != UNZ_OK) break;
    }
    return seen;
}

bool allSeen(const std::vector<bool>& seen) {
    return !seen.empty() && std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
}

}  // namespace

void* zipOpenInMemory(ByteView bytes) {
    zlib_filefunc64_def functions{memoryOpen, memoryRead, memoryWrite, memoryTell, memorySeek, memoryClose, memoryError, nullptr};
    return unzOpen2_64(&bytes, &functions);
}

std::optional<std::vector<std::uint8_t>> zipReadPart(const char* archivePath, std::string_view entryName, ZipReadBudget* budget,
                                                     ZipPartFailure* failure) {
    return readPart(archivePath, entryName, budget, failure);
}

std::optional<std::vector<std::uint8_t>> zipReadPart(ByteView archive, std::string_view entryName, ZipReadBudget* budget,
                                                     ZipPartFailure* failure) {
    return readPart(archive, entryName, budget, failure);
}

bool zipHasOpenableEntries(const char* archivePath, std::initializer_list<std::string_view> names) {
    return names.size() > 0 && allSeen(openableEntries(archivePath, std::span<const std::string_view>(names.begin(), names.size())));
}

bool zipHasOpenableEntries(ByteView archive, std::initializer_list<std::string_view> names) {
    return names.size() > 0 && allSeen(openableEntries(archive, std::span<const std::string_view>(names.begin(), names.size())));
}

std::vector<bool> zipOpenableEntries(ByteView archive, std::span<const std::string_view> names) {
    return openableEntries(archive, names);
}

}  // namespace formats
