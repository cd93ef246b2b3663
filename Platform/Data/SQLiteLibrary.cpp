// Fills the table of SQLite functions from the versioned soname, which the
// runtime package installs.
#include "Platform/Data/SQLiteLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cstdio>
#include <cstdlib>

namespace cd {

bool SQLiteLibrary::bind(const ns::SharedLibrary& library, std::string& error) {
    return library.bind(sqlite3_backup_finish, "sqlite3_backup_finish", error) &&
           library.bind(sqlite3_backup_init, "sqlite3_backup_init", error) &&
           library.bind(sqlite3_backup_step, "sqlite3_backup_step", error) &&
           library.bind(sqlite3_bind_blob64, "sqlite3_bind_blob64", error) &&
           library.bind(sqlite3_bind_double, "sqlite3_bind_double", error) &&
           library.bind(sqlite3_bind_int64, "sqlite3_bind_int64", error) &&
           library.bind(sqlite3_bind_null, "sqlite3_bind_null", error) &&
           library.bind(sqlite3_bind_text16, "sqlite3_bind_text16", error) &&
           library.bind(sqlite3_busy_timeout, "sqlite3_busy_timeout", error) &&
           library.bind(sqlite3_clear_bindings, "sqlite3_clear_bindings", error) &&
           library.bind(sqlite3_close, "sqlite3_close", error) &&
           library.bind(sqlite3_close_v2, "sqlite3_close_v2", error) &&
           library.bind(sqlite3_column_blob, "sqlite3_column_blob", error) &&
           library.bind(sqlite3_column_bytes, "sqlite3_column_bytes", error) &&
           library.bind(sqlite3_column_bytes16, "sqlite3_column_bytes16", error) &&
           library.bind(sqlite3_column_count, "sqlite3_column_count", error) &&
           library.bind(sqlite3_column_double, "sqlite3_column_double", error) &&
           library.bind(sqlite3_column_int64, "sqlite3_column_int64", error) &&
           library.bind(sqlite3_column_text, "sqlite3_column_text", error) &&
           library.bind(sqlite3_column_text16, "sqlite3_column_text16", error) &&
           library.bind(sqlite3_column_type, "sqlite3_column_type", error) &&
           library.bind(sqlite3_db_cacheflush, "sqlite3_db_cacheflush", error) &&
           library.bind(sqlite3_errcode, "sqlite3_errcode", error) &&
           library.bind(sqlite3_errmsg, "sqlite3_errmsg", error) &&
           library.bind(sqlite3_errstr, "sqlite3_errstr", error) &&
           library.bind(sqlite3_exec, "sqlite3_exec", error) &&
           library.bind(sqlite3_extended_result_codes, "sqlite3_extended_result_codes", error) &&
           library.bind(sqlite3_file_control, "sqlite3_file_control", error) &&
           library.bind(sqlite3_finalize, "sqlite3_finalize", error) &&
           library.bind(sqlite3_free, "sqlite3_free", error) &&
           library.bind(sqlite3_open_v2, "sqlite3_open_v2", error) &&
           library.bind(sqlite3_prepare_v2, "sqlite3_prepare_v2", error) &&
           library.bind(sqlite3_reset, "sqlite3_reset", error) &&
           library.bind(sqlite3_sql, "sqlite3_sql", error) &&
           library.bind(sqlite3_step, "sqlite3_step", error);
}

const SQLiteLibrary* sqliteLibrary(std::string& error) { return ns::libraryFunctions<SQLiteLibrary>(error); }

const SQLiteLibrary& sqlite() {
    std::string error;
    const SQLiteLibrary* library = sqliteLibrary(error);
    if (!library) {
        // Only reached past a store that opened, which needed the library.
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return *library;
}

}  // namespace cd
