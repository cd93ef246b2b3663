// Zip entries through minizip: a lookup by exact name and a bounded read.
#include "Formats/Extraction/ZipPart.hpp"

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

}  // namespace

std::optional<std::vector<std::uint8_t>> zipReadPart(const char* archivePath, std::string_view entryName, ZipReadBudget* budget,
                                                     ZipPartFailure* failure) {
    ZipPartFailure ignored;
    ZipPartFailure& why = failure ? *failure : ignored;
    why = ZipPartFailure::Unreadable;
    if (!archivePath) return std::nullopt;
    ArchivePtr archive(unzOpen64(archivePath));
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

bool zipHasOpenableEntries(const char* archivePath, std::initializer_list<std::string_view> names) {
    if (!archivePath) return false;
    ArchivePtr archive(unzOpen64(archivePath));
    if (!archive) return false;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK || global.number_entry == 0) return false;
    if (unzGoToFirstFile(archive.get()) != UNZ_OK) return false;
    std::vector<bool> seen(names.size(), false);
    for (std::uint64_t i = 0; i < global.number_entry; ++i) {
        char name[kNameBufferSize];
        unz_file_info64 info;
        if (currentEntryName(archive.get(), name, info)) {
            std::size_t index = 0;
            for (std::string_view wanted : names) {
                if (nameEquals(name, info, wanted)) {
                    if (unzOpenCurrentFile(archive.get()) != UNZ_OK) return false;
                    unzCloseCurrentFile(archive.get());
                    seen[index] = true;
                }
                ++index;
            }
        }
        if (unzGoToNextFile(archive.get()) != UNZ_OK) break;
    }
    return std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
}

}  // namespace formats
