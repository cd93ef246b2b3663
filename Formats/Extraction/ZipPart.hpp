// Reading single entries of zip archives (DOCX and ODT packages) and testing
// which entries an archive holds.
#pragma once

#include "Formats/Extraction/FileBytes.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace formats {

// Entries larger than this are refused: no word-processor part comes near it,
// and a forged size must not decide how much memory is taken.
inline constexpr std::uint64_t cZipPartSizeLimit = 512ull * 1024 * 1024;

// A small archive that inflates to gigabytes must not take that much memory
// and time: every entry past cZipRatioFreeSize may inflate to at most
// cZipMaximumRatio times its compressed size, and the parts read for one
// document share a total of cZipTotalSizeLimit.
inline constexpr std::uint64_t cZipTotalSizeLimit = 256ull * 1024 * 1024;
inline constexpr std::uint64_t cZipRatioFreeSize = 1024ull * 1024;
inline constexpr std::uint64_t cZipMaximumRatio = 200;

// What is left of the total for the parts of one document.
struct ZipReadBudget {
    std::uint64_t remaining = cZipTotalSizeLimit;
};

// A minizip archive (unzFile) over bytes in memory, which must outlive it;
// closed with unzClose. Null when the bytes do not open as an archive.
void* zipOpenInMemory(ByteView bytes);

// Why zipReadPart gave nothing.
enum class ZipPartFailure { None, Missing, Unreadable, OverLimit };

// The entry's bytes followed by one zero byte (the size is the vector's size
// minus 1); none when the archive does not open, the entry is missing, cannot
// be opened, is larger than a limit (the size limit, the ratio or what is left
// of the budget), or yields fewer or more bytes than its recorded size. The
// budget, when given, is charged with what was read; the failure says why.
std::optional<std::vector<std::uint8_t>> zipReadPart(const char* archivePath, std::string_view entryName,
                                                     ZipReadBudget* budget = nullptr, ZipPartFailure* failure = nullptr);
// The same from an archive held in memory.
std::optional<std::vector<std::uint8_t>> zipReadPart(ByteView archive, std::string_view entryName,
                                                     ZipReadBudget* budget = nullptr, ZipPartFailure* failure = nullptr);

// Whether the archive holds every one of the names as an entry that can be
// opened. An archive that does not open or has no entries fails.
bool zipHasOpenableEntries(const char* archivePath, std::initializer_list<std::string_view> names);
bool zipHasOpenableEntries(ByteView archive, std::initializer_list<std::string_view> names);
// Which of the names an archive in memory holds as entries that open, found
// in one walk of its directory (a failed open ends the walk); all false when
// it does not open.
std::vector<bool> zipOpenableEntries(ByteView archive, std::span<const std::string_view> names);

}  // namespace formats
