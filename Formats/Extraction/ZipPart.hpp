// Reading single entries of zip archives (DOCX and ODT packages) and testing
// which entries an archive holds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace formats {

// Entries larger than this are refused: no word-processor part comes near it,
// and a forged size must not decide how much memory is taken.
inline constexpr std::uint64_t cZipPartSizeLimit = 512ull * 1024 * 1024;

// The entry's bytes followed by one zero byte (the size is the vector's size
// minus 1); none when the archive does not open, the entry is missing, cannot
// be opened, is larger than the limit, or yields fewer or more bytes than its
// recorded size.
std::optional<std::vector<std::uint8_t>> zipReadPart(const char* archivePath, std::string_view entryName);

// Whether the archive holds every one of the names as an entry that can be
// opened. An archive that does not open or has no entries fails.
bool zipHasOpenableEntries(const char* archivePath, std::initializer_list<std::string_view> names);

}  // namespace formats
