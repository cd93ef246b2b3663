// Plain system calls for code that may run inside a fatal-signal handler:
// no allocation, no locks, nothing but open, write, fsync and close.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ns::RawFile {

// Creates or truncates the file (with `mode` when created) and writes the
// bytes, then fsync; false when any step failed. Async-signal-safe.
bool writeWhole(const char* path, const std::uint8_t* bytes, std::size_t length, unsigned mode);
// Whether writeNew found the name taken.
enum class NewFile { Written, Exists, Failed };
// Creates the file only when no item has that name (never follows or
// replaces one), writes the bytes with `mode`, then fsync; a file left half
// written by a failure is removed. Async-signal-safe.
NewFile writeNew(const char* path, const std::uint8_t* bytes, std::size_t length, unsigned mode);
// Writes the NUL-terminated text to standard error. Async-signal-safe.
void writeToStandardError(const char* text);

}  // namespace ns::RawFile
