// The idle prepared statements of one SQLite connection, kept by their SQL
// text so that running the same query again skips compiling it. A statement
// is in the pool only while nobody holds it: taking one removes it, so a
// statement in use is never handed out twice.
#pragma once

#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace cd {

class SQLiteStatementPool {
public:
    // Enough for the queries one store, index or dictionary repeats; past it
    // the statement idle longest is finalized.
    static constexpr size_t kDefaultCapacity = 32;

    explicit SQLiteStatementPool(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}
    ~SQLiteStatementPool();
    SQLiteStatementPool(const SQLiteStatementPool&) = delete;
    SQLiteStatementPool& operator=(const SQLiteStatementPool&) = delete;

    // An idle statement compiled from exactly `sql`, now the caller's; nil
    // when there is none.
    sqlite3_stmt* take(std::string_view sql);
    // Resets the statement, clears its bindings and keeps it for the next
    // `take` of its text; finalizes it instead once the pool is closed.
    void give(sqlite3_stmt* statement);
    // Finalizes every idle statement (before the connection closes); a
    // statement given back later is finalized at once.
    void close();

private:
    struct Idle {
        std::string_view sql;  // SQLite's own copy of the text, alive as long as the statement
        sqlite3_stmt* statement;
    };

    std::mutex mutex_;
    std::vector<Idle> idle_;  // longest idle first
    size_t capacity_;
    bool closed_ = false;
};

}  // namespace cd
