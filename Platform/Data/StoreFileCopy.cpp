// Consistent copies of store files through SQLite's backup interface.
#include "Platform/Data/StoreFileCopy.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/SQLiteLibrary.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <unistd.h>

#include <cerrno>

#include <string>

namespace cd {

namespace {

// Closes its handle on every early return. SQLite usually sets the handle even when opening fails,
// so a failed open also has to be closed, and its message can be read from the handle until then.
struct Connection {
    sqlite3* handle = nullptr;
    ~Connection() {
        if (handle) sqlite().sqlite3_close_v2(handle);
    }
};

// The result is false in every case, so callers can report and return in one statement. A null
// handle means SQLite could not even allocate the connection, hence the fixed text.
bool sqliteFailure(ns::ErrorPtr* error, const Connection& connection, const char* action, const ns::String& path) {
    if (error)
        *error = storeError(NSSQLiteError, ns::stringWithFormat("Could not %s the store at %@: %s", action, path,
                                                                connection.handle ? sqlite().sqlite3_errmsg(connection.handle)
                                                                                  : "out of memory"));
    return false;
}

// The empty suffix stands for the main file itself: "/a/s" removes "/a/s", "/a/s-wal", "/a/s-shm"
// and "/a/s-journal". Files that do not exist are passed over, as the results of unlink are
// ignored.
void removeWithCompanions(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

}  // namespace

bool copyStoreFile_toPath_error(const ns::String& source, const ns::String& target, ns::ErrorPtr* error) {
    const std::string from = source.UTF8String(), to = target.UTF8String();
    // This test has to come before the target is opened: later failures delete the target, which
    // must then be a file this call created.
    if (::access(to.c_str(), F_OK) == 0) {
        if (error) *error = ns::fileErrorForErrno(EEXIST, target, ns::FileAccess::Writing);
        return false;
    }
    std::string missing;
    if (!sqliteLibrary(missing)) {
        if (error) *error = storeError(NSSQLiteError, ns::stringWithFormat("Could not open the store at %@: %s", source, missing.c_str()));
        return false;
    }
    Connection in, out;
    // Read-write without create: a missing source is an error, and SQLite may
    // replay a journal left by a connection that did not close cleanly.
    if (sqlite().sqlite3_open_v2(from.c_str(), &in.handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return sqliteFailure(error, in, "open", source);
    if (sqlite().sqlite3_open_v2(to.c_str(), &out.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return sqliteFailure(error, out, "create", target);
    // The order matters: the message is read while the connection is still open, the connection is
    // closed before its files are unlinked, and the handle is nulled so that the destructor does
    // not close it a second time.
    auto abandon = [&](const Connection& failed, const char* action, const ns::String& path) {
        sqliteFailure(error, failed, action, path);
        sqlite().sqlite3_close_v2(out.handle);
        out.handle = nullptr;
        removeWithCompanions(to);
        return false;
    };
    sqlite3_backup* backup = sqlite().sqlite3_backup_init(out.handle, "main", in.handle, "main");
    if (!backup) return abandon(out, "copy into", target);
    // A page count of -1 copies all remaining pages in a single step, so success is SQLITE_DONE;
    // SQLITE_OK would mean that pages are left.
    const int stepped = sqlite().sqlite3_backup_step(backup, -1);
    // Finishing releases the backup object and is needed after a failed step too, so both codes
    // are collected before either is judged.
    const int finished = sqlite().sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        // The backup reports its own code; the connections may hold no message for it.
        const int code = stepped != SQLITE_DONE ? stepped : finished;
        // Used here for the cleanup; the error it fills in is replaced below by the text of the
        // backup's own code.
        abandon(out, "copy", source);
        if (error)
            *error = storeError(NSSQLiteError, ns::stringWithFormat("Could not copy the store at %@: %s", source,
                                                                    sqlite().sqlite3_errstr(code)));
        return false;
    }
    // The copy keeps the source's journal mode; fold everything into the main
    // file so the target stands alone when the connection closes.
    if (sqlite().sqlite3_exec(out.handle, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
        return abandon(out, "checkpoint", target);
    // Leaving WAL mode makes the copy one file that even a read-only check
    // opens without creating journals beside it; stores switch back on open.
    if (sqlite().sqlite3_exec(out.handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return abandon(out, "convert", target);
    if (sqlite().sqlite3_db_cacheflush(out.handle) != SQLITE_OK) return abandon(out, "flush", target);
    // Closing comes before the unlinks below, so no open connection is still using the companion
    // files.
    sqlite().sqlite3_close_v2(out.handle);
    out.handle = nullptr;
    ::unlink((to + "-wal").c_str());
    ::unlink((to + "-shm").c_str());
    return true;
}

// The error tells two cases apart: NSSQLiteError when the library, the open or the compiling of
// the check fails, and NSFileReadCorruptFileError when the check runs but does not answer "ok".
bool storeFileIsIntact_error(const ns::String& path, ns::ErrorPtr* error) {
    std::string missing;
    if (!sqliteLibrary(missing)) {
        if (error) *error = storeError(NSSQLiteError, ns::stringWithFormat("Could not open the store at %@: %s", path, missing.c_str()));
        return false;
    }
    Connection connection;
    if (sqlite().sqlite3_open_v2(path.UTF8String().c_str(), &connection.handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return sqliteFailure(error, connection, "open", path);
    sqlite3_stmt* statement = nullptr;
    if (sqlite().sqlite3_prepare_v2(connection.handle, "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK)
        return sqliteFailure(error, connection, "check", path);
    bool intact = false;
    // A sound file gives one row reading "ok", and a damaged one gives rows describing problems,
    // so the first row decides. A step that fails leaves intact false and counts as damage.
    if (sqlite().sqlite3_step(statement) == SQLITE_ROW) {
        auto answer = reinterpret_cast<const char*>(sqlite().sqlite3_column_text(statement, 0));
        intact = answer && std::string(answer) == "ok";
    }
    // The column text belongs to the statement and is gone after this call, which is why the
    // comparison is made first.
    sqlite().sqlite3_finalize(statement);
    if (!intact) {
        if (error) *error = storeError(NSFileReadCorruptFileError, ns::stringWithFormat("The store at %@ is damaged.", path));
        return false;
    }
    return true;
}

}  // namespace cd
