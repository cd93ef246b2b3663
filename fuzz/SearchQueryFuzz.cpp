// Feeds arbitrary bytes, read as UTF-8 and as raw UTF-16 units (so unpaired
// surrogates and NULs come through), to the search field's query builder:
// whatever it accepts must prepare and run as a full-text match against a
// real FTS5 table, and what it refuses must carry a reason.
#include "Platform/Services/SearchableIndex/SearchQuery.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <string>

namespace {

sqlite3* database() {
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        if (sqlite3_open(":memory:", &opened) != SQLITE_OK) std::abort();
        const char* schema =
            "CREATE VIRTUAL TABLE t USING fts5(title, text, tokenize='unicode61 remove_diacritics 2');"
            "INSERT INTO t VALUES ('Letter', 'a long text about the café');";
        if (sqlite3_exec(opened, schema, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        return opened;
    }();
    return db;
}

void check(const ns::String& query) {
    svc::SearchQuery::Problem problem = svc::SearchQuery::Problem::None;
    auto expression = svc::SearchQuery::matchExpression(query, &problem);
    if (!expression) {
        if (problem == svc::SearchQuery::Problem::None) std::abort();
        return;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database(), "SELECT rowid FROM t WHERE t MATCH ?1", -1, &statement, nullptr) != SQLITE_OK) std::abort();
    sqlite3_bind_text(statement, 1, expression->data(), static_cast<int>(expression->size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(ns::String::fromUTF8(std::string_view(reinterpret_cast<const char*>(data), size)));
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    check(ns::String(units));
    return 0;
}
