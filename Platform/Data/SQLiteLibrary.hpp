// The functions of SQLite that the object store calls, taken from the
// library when the first store opens instead of linked: a program that opens
// no store (a text search, a conversion, a transfer) never loads or
// relocates libsqlite3. The members carry the library's own names:
//   std::string missing;
//   const cd::SQLiteLibrary* sql = cd::sqliteLibrary(missing);
//   if (!sql) return fail(missing);
//   sql->sqlite3_open_v2(path, &handle, flags, nullptr);
// Code that holds an open connection or statement uses sqlite(): the library
// was loaded to open it.
#pragma once

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <sqlite3.h>

#include <string>

namespace cd {

// Every SQLite function the object store calls.
#define VELMORA_SQLITE_FUNCTIONS(F)                                                                                  \
    F(sqlite3_backup_finish) F(sqlite3_backup_init) F(sqlite3_backup_step) F(sqlite3_bind_blob64)                    \
    F(sqlite3_bind_double) F(sqlite3_bind_int64) F(sqlite3_bind_null) F(sqlite3_bind_text16) F(sqlite3_bind_text64) F(sqlite3_busy_timeout) \
    F(sqlite3_clear_bindings) F(sqlite3_close) F(sqlite3_close_v2) F(sqlite3_column_blob) F(sqlite3_column_bytes)    \
    F(sqlite3_column_bytes16) F(sqlite3_column_count) F(sqlite3_column_double) F(sqlite3_column_int64)               \
    F(sqlite3_column_text) F(sqlite3_column_text16) F(sqlite3_column_type) F(sqlite3_db_cacheflush)                  \
    F(sqlite3_errcode) F(sqlite3_errmsg) F(sqlite3_errstr) F(sqlite3_exec) F(sqlite3_extended_result_codes)          \
    F(sqlite3_file_control) F(sqlite3_finalize) F(sqlite3_free) F(sqlite3_open_v2) F(sqlite3_prepare_v2)             \
    F(sqlite3_reset) F(sqlite3_sql) F(sqlite3_step)

struct SQLiteLibrary {
    static constexpr const char* soname = "libsqlite3.so.0";

    VELMORA_LIBRARY_FUNCTIONS(VELMORA_SQLITE_FUNCTIONS)
};

// Loaded on the first call; thread-safe. Null, with `error` set to a
// sentence naming the library, when it cannot be loaded or lacks a function.
const SQLiteLibrary* sqliteLibrary(std::string& error);
// The loaded library, for code that holds a connection or a statement.
const SQLiteLibrary& sqlite();

}  // namespace cd
