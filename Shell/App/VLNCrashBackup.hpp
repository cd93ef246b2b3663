// The crash backup's files: Documents/backup_<date>.txt (backup_<date>_2.txt
// and on when that name is taken) with the text of the page being edited, and the record the next start reads to announce it.
// A fatal signal may strike inside the allocator or while a lock is held,
// so the signal path only writes a copy prepared ahead of time, with plain
// system calls into buffers made beforehand (writePreparedFromSignal). The
// exception path may allocate and writes the live text (writeBackup).
//
// Example (the root, 0.25 s after the last change):
//   VLNCrashBackup::prepare(bytes);     // or clear() for a page that is no text
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace VLNCrashBackup {

// The standard defaults key holding the backup path not yet announced.
inline const ns::String cCrashBackupFilePathKey = u"VLNUserDefaultsKeyCrashBackupFilePath";
// Library/<this>: the path the signal path wrote, moved into the key at the next start.
inline constexpr const char* cRecordFileName = "crash-backup-path";

// "backup_Y-M-D_h-m-s.txt" (no zero padding) for a local time in seconds
// since 1970, NUL-terminated into `out`; its length, 0 when it does not fit.
// Async-signal-safe.
std::size_t formatFileName(std::int64_t localSeconds, char* out, std::size_t capacity);
// The same name with "_N" before ".txt" for N from 2: the names a later
// crash within the same second takes. Async-signal-safe.
std::size_t formatNumberedFileName(std::int64_t localSeconds, int number, char* out, std::size_t capacity);
// The name for now in the local time zone.
ns::String fileNameForNow();

// Renews the prepared copy with the current home's folders and time zone
// (main thread). clear() leaves nothing to write.
void prepare(ns::Data bytes);
void clear();
bool isPrepared();

// Claims the one dump a process may make: true the first time only. Async-signal-safe.
bool claimDump();
// Writes the prepared copy and the record; log lines go straight to
// standard error. False when nothing was prepared or the write failed.
// Async-signal-safe.
bool writePreparedFromSignal();

// Writes the bytes to Documents/<name for now> directly (the process is
// ending); the full path, or nil when the file could not be written or
// there are no bytes. Like the signal path, it never replaces a file: a
// taken name gets the next number, and the file is the owner's only (0600).
std::optional<ns::String> writeBackup(const ns::Data& bytes);

// At start: a path the signal path recorded moves into the defaults key when
// it names a file inside Documents; anything else is dropped with a log line.
void adoptRecordedPath();

}  // namespace VLNCrashBackup
