// Replacing a file in one step, and only while it is still the version the
// caller read. The new contents (bytes, or a local file copied a slice at a
// time) go to a temporary file beside the target; the file then takes the
// target's place in one exchange of names, after which the file that was
// there is compared with the version the caller expects. A file that another
// program changed or replaced meanwhile is put back at once and nothing of
// the new contents stays: no check made before the write can be trusted,
// since the other program may write between the check and the rename.
//
// Example:
//   auto version = ns::fileVersionAtPath(path);            // when the file is read
//   … later …
//   ns::ErrorPtr error;
//   switch (ns::replaceFileAtPath(path, {&bytes}, version, 0, &error)) {
//   case ns::FileReplacement::Changed: /* ask the user */ break;
//   …
//   }
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>

namespace ns {

// A file as it was read: its modification date as the file manager reports it
// (attributesOfItemAtPath_error) and, when known, its size.
struct FileVersion {
    Date modificationDate;
    std::optional<UInteger> size;
};

// The version of the item at the path (the item itself: links are not
// followed); nil when nothing is there or it cannot be read.
std::optional<FileVersion> fileVersionAtPath(const String& path);

// Whether the item at the path still has the expected version: the same
// modification date and, when the expectation holds one, the same size.
bool fileHasVersion(const String& path, const FileVersion& expected);

// The file error code (NSCocoaErrorDomain) of a write refused because the
// file is no longer the version read; this platform's own code.
inline constexpr Integer NSFileWriteFileChangedError = 590;

enum class FileReplacement {
    Replaced,  // the new contents are in place
    Changed,   // the file is not the expected version: it was left as it is
    Missing,   // a version was expected but nothing is at the path
    Failed,    // writing failed (the error says why): the file was left as it is
};

// The new contents: bytes in memory, or a local file read a slice at a time.
struct ReplacementContents {
    ReplacementContents(const Data& inMemory) : bytes(&inMemory) {}
    ReplacementContents(String localFile) : file(std::move(localFile)) {}
    const Data* bytes = nullptr;
    String file;
};

// Writes the contents to the path through a temporary file beside it. With
// an expected version the file at the path must still have it (else Changed
// or Missing, and nothing is written); without one the path is simply
// replaced (or created). Options: DataWritingFileProtectionComplete (mode
// 0600; otherwise a replaced file keeps its permissions) and
// DataWritingWithoutOverwriting (no expected version: fail with
// NSFileWriteFileExistsError when the name is taken). Errors are file error
// records for the path; a source file that cannot be read gives its reading error.
FileReplacement replaceFileAtPath(const String& path, const ReplacementContents& contents, const std::optional<FileVersion>& expected,
                                  UInteger options, ErrorPtr* error);

namespace file_writing {

// 0, or the errno of the failed write.
int writeAll(int fd, const std::uint8_t* bytes, std::size_t length);
// The permissions a written file gets: 0600 with DataWritingFileProtectionComplete,
// else those of the file it replaces (0644 for a new one).
unsigned modeFor(const std::string& path, UInteger options);

}  // namespace file_writing

}  // namespace ns
