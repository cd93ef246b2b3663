// Unpacking a book and finding the files it names, for a reader that must
// never leave the book's folder: the archive's entry names, the package path
// and every reference of the package document come from the book, not from
// the user.
#pragma once

#include "Formats/Extraction/FileBytes.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <optional>

namespace formats {

// Caps of one unpacking, counted on the bytes actually inflated (declared
// sizes may lie).
struct UnpackLimits {
    std::uint64_t maxEntryBytes = 64ull << 20;
    std::uint64_t maxTotalBytes = 512ull << 20;
    std::uint64_t maxEntries = 10000;
};

enum class UnpackResult {
    Done,
    NotAnArchive,   // the file does not open as a zip archive
    BrokenEntry,    // an entry does not inflate or fails its CRC check
    TooLarge,       // a cap of UnpackLimits was passed
    WriteFailed,    // a file or folder could not be made below the folder
};

// Unpacks every entry of the archive below `folder` (which must exist),
// overwriting files: backslashes count as slashes, a name ending in a slash is
// a folder, each file gets its entry's time. Entries whose name would leave
// the folder (absolute, a drive letter, a "." or ".." component) are skipped.
// Links and folders in the way of a file are never written through.
UnpackResult unpackArchive(const ns::String& archivePath, const ns::String& folder, const UnpackLimits& limits = {});
// The same from the archive's bytes in memory.
UnpackResult unpackArchive(ByteView bytes, const ns::String& folder, const UnpackLimits& limits = {});
// The same from an archive minizip opened (an unzFile, closed here; null: not an archive).
UnpackResult unpackOpenedArchive(void* archive, const ns::String& folder, const UnpackLimits& limits = {});

// The absolute path of `relative` (percent escapes already decoded) below
// `base`, when that path, with every link resolved, lies inside `root`; nil
// for an absolute path, a URL, or a path that leads out of `root`.
std::optional<ns::String> resolvedPathInsideFolder(const ns::String& root, const ns::String& base, const ns::String& relative);

}  // namespace formats
