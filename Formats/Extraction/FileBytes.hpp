// Whole files read into memory for the readers that work on one buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace formats {

// A file's bytes as the readers take them: read once by the caller, who keeps
// them alive while a reader works on them.
using ByteView = std::span<const std::uint8_t>;

// Files larger than this are no documents these readers take.
inline constexpr std::int64_t cMaximumDocumentFileSize = 1024ll * 1024 * 1024;

// The file's bytes; none when it cannot be opened or read, or is larger than
// the limit. An empty file gives an empty buffer.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);

}  // namespace formats
