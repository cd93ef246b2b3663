// Moving a SQLite store file as one consistent whole: its main file and
// whatever its "-wal" journal still holds are copied through SQLite's backup
// interface into a single new file, which is then checked before anyone
// relies on it. Plain file copies of a live store can pair a main file with
// a journal of another moment.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

namespace cd {

// Copies the store at `source` (with its journal) into a new file at
// `target`, which must not exist. The copy has no "-wal" or "-shm" files of
// its own. False and an error (NSCocoaErrorDomain NSSQLiteError, or a file
// error) when the source cannot be read or the copy cannot be written; a
// partly written target is removed again.
bool copyStoreFile_toPath_error(const ns::String& source, const ns::String& target, ns::ErrorPtr* error);

// Whether the file opens as a SQLite database that passes SQLite's quick
// integrity check; false and an error naming what failed otherwise.
bool storeFileIsIntact_error(const ns::String& path, ns::ErrorPtr* error);

}  // namespace cd
