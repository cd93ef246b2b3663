// Fills the table of SQLite functions from the versioned soname, which the
// runtime package installs.
#include "Platform/Data/SQLiteLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <cstdio>
#include <cstdlib>

namespace cd {

namespace {

constexpr const char* cSQLiteSoname = "libsqlite3.so.0";

struct Loaded {
    SQLiteLibrary functions;
    std::string error;
};

const Loaded& loaded() {
    static const Loaded once = [] {
        Loaded result;
        SQLiteLibrary& f = result.functions;
        const ns::SharedLibrary& library = ns::SharedLibrary::named(cSQLiteSoname);
        std::string& e = result.error;
        (void)(library.bind(f.sqlite3_backup_finish, "sqlite3_backup_finish", e) &&
            library.bind(f.sqlite3_backup_init, "sqlite3_backup_init", e) &&
            library.bind(f.sqlite3_backup_step, "sqlite3_backup_step", e) &&
            library.bind(f.sqlite3_bind_blob64, "sqlite3_bind_blob64", e) &&
            library.bind(f.sqlite3_bind_double, "sqlite3_bind_double", e) &&
            library.bind(f.sqlite3_bind_int64, "sqlite3_bind_int64", e) &&
            library.bind(f.sqlite3_bind_null, "sqlite3_bind_null", e) &&
            library.bind(f.sqlite3_bind_text16, "sqlite3_bind_text16", e) &&
            library.bind(f.sqlite3_busy_timeout, "sqlite3_busy_timeout", e) &&
            library.bind(f.sqlite3_clear_bindings, "sqlite3_clear_bindings", e) &&
            library.bind(f.sqlite3_close, "sqlite3_close", e) &&
            library.bind(f.sqlite3_close_v2, "sqlite3_close_v2", e) &&
            library.bind(f.sqlite3_column_blob, "sqlite3_column_blob", e) &&
            library.bind(f.sqlite3_column_bytes, "sqlite3_column_bytes", e) &&
            library.bind(f.sqlite3_column_bytes16, "sqlite3_column_bytes16", e) &&
            library.bind(f.sqlite3_column_count, "sqlite3_column_count", e) &&
            library.bind(f.sqlite3_column_double, "sqlite3_column_double", e) &&
            library.bind(f.sqlite3_column_int64, "sqlite3_column_int64", e) &&
            library.bind(f.sqlite3_column_text, "sqlite3_column_text", e) &&
            library.bind(f.sqlite3_column_text16, "sqlite3_column_text16", e) &&
            library.bind(f.sqlite3_column_type, "sqlite3_column_type", e) &&
            library.bind(f.sqlite3_db_cacheflush, "sqlite3_db_cacheflush", e) &&
            library.bind(f.sqlite3_errcode, "sqlite3_errcode", e) &&
            library.bind(f.sqlite3_errmsg, "sqlite3_errmsg", e) &&
            library.bind(f.sqlite3_errstr, "sqlite3_errstr", e) &&
            library.bind(f.sqlite3_exec, "sqlite3_exec", e) &&
            library.bind(f.sqlite3_extended_result_codes, "sqlite3_extended_result_codes", e) &&
            library.bind(f.sqlite3_file_control, "sqlite3_file_control", e) &&
            library.bind(f.sqlite3_finalize, "sqlite3_finalize", e) &&
            library.bind(f.sqlite3_free, "sqlite3_free", e) &&
            library.bind(f.sqlite3_open_v2, "sqlite3_open_v2", e) &&
            library.bind(f.sqlite3_prepare_v2, "sqlite3_prepare_v2", e) &&
            library.bind(f.sqlite3_reset, "sqlite3_reset", e) &&
            library.bind(f.sqlite3_sql, "sqlite3_sql", e) &&
            library.bind(f.sqlite3_step, "sqlite3_step", e));
        return result;
    }();
    return once;
}

}  // namespace

const SQLiteLibrary* sqliteLibrary(std::string& error) {
    const Loaded& library = loaded();
    if (!library.error.empty()) {
        error = library.error;
        return nullptr;
    }
    return &library.functions;
}

const SQLiteLibrary& sqlite() {
    const Loaded& library = loaded();
    if (!library.error.empty()) {
        // Only reached past a store that opened, which needed the library.
        std::fprintf(stderr, "%s\n", library.error.c_str());
        std::abort();
    }
    return library.functions;
}

}  // namespace cd
