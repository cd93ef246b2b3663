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

#include <sqlite3.h>

#include <string>

namespace ns {
class SharedLibrary;
}

namespace cd {

struct SQLiteLibrary {
    static constexpr const char* soname = "libsqlite3.so.0";

    decltype(&::sqlite3_backup_finish) sqlite3_backup_finish = nullptr;
    decltype(&::sqlite3_backup_init) sqlite3_backup_init = nullptr;
    decltype(&::sqlite3_backup_step) sqlite3_backup_step = nullptr;
    decltype(&::sqlite3_bind_blob64) sqlite3_bind_blob64 = nullptr;
    decltype(&::sqlite3_bind_double) sqlite3_bind_double = nullptr;
    decltype(&::sqlite3_bind_int64) sqlite3_bind_int64 = nullptr;
    decltype(&::sqlite3_bind_null) sqlite3_bind_null = nullptr;
    decltype(&::sqlite3_bind_text16) sqlite3_bind_text16 = nullptr;
    decltype(&::sqlite3_busy_timeout) sqlite3_busy_timeout = nullptr;
    decltype(&::sqlite3_clear_bindings) sqlite3_clear_bindings = nullptr;
    decltype(&::sqlite3_close) sqlite3_close = nullptr;
    decltype(&::sqlite3_close_v2) sqlite3_close_v2 = nullptr;
    decltype(&::sqlite3_column_blob) sqlite3_column_blob = nullptr;
    decltype(&::sqlite3_column_bytes) sqlite3_column_bytes = nullptr;
    decltype(&::sqlite3_column_bytes16) sqlite3_column_bytes16 = nullptr;
    decltype(&::sqlite3_column_count) sqlite3_column_count = nullptr;
    decltype(&::sqlite3_column_double) sqlite3_column_double = nullptr;
    decltype(&::sqlite3_column_int64) sqlite3_column_int64 = nullptr;
    decltype(&::sqlite3_column_text) sqlite3_column_text = nullptr;
    decltype(&::sqlite3_column_text16) sqlite3_column_text16 = nullptr;
    decltype(&::sqlite3_column_type) sqlite3_column_type = nullptr;
    decltype(&::sqlite3_db_cacheflush) sqlite3_db_cacheflush = nullptr;
    decltype(&::sqlite3_errcode) sqlite3_errcode = nullptr;
    decltype(&::sqlite3_errmsg) sqlite3_errmsg = nullptr;
    decltype(&::sqlite3_errstr) sqlite3_errstr = nullptr;
    decltype(&::sqlite3_exec) sqlite3_exec = nullptr;
    decltype(&::sqlite3_extended_result_codes) sqlite3_extended_result_codes = nullptr;
    decltype(&::sqlite3_file_control) sqlite3_file_control = nullptr;
    decltype(&::sqlite3_finalize) sqlite3_finalize = nullptr;
    decltype(&::sqlite3_free) sqlite3_free = nullptr;
    decltype(&::sqlite3_open_v2) sqlite3_open_v2 = nullptr;
    decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2 = nullptr;
    decltype(&::sqlite3_reset) sqlite3_reset = nullptr;
    decltype(&::sqlite3_sql) sqlite3_sql = nullptr;
    decltype(&::sqlite3_step) sqlite3_step = nullptr;

    bool bind(const ns::SharedLibrary& library, std::string& error);
};

// Loaded on the first call; thread-safe. Null, with `error` set to a
// sentence naming the library, when it cannot be loaded or lacks a function.
const SQLiteLibrary* sqliteLibrary(std::string& error);
// The loaded library, for code that holds a connection or a statement.
const SQLiteLibrary& sqlite();

}  // namespace cd
