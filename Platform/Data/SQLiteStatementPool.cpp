/*
 * Holds a connection's idle statements in a list ordered by when they came back: take searches
 * from the newest end, give appends there and evicts from the oldest end, and close empties the
 * list for good. One mutex guards the list and the closed flag, and statements are finalized only
 * after it is released.
 */
#include "Platform/Data/SQLiteStatementPool.hpp"

#include "Platform/Data/SQLiteLibrary.hpp"

namespace cd {

SQLiteStatementPool::~SQLiteStatementPool() { close(); }

sqlite3_stmt* SQLiteStatementPool::take(std::string_view sql) {
    std::lock_guard lock(mutex_);
    // The most recently given back first: it is the likeliest to match.
    for (auto entry = idle_.rbegin(); entry != idle_.rend(); ++entry) {
        if (entry->sql != sql) continue;
        sqlite3_stmt* statement = entry->statement;
        // base() of a reverse iterator points one past its element, so the iterator is advanced
        // once first to erase exactly this entry.
        idle_.erase(std::next(entry).base());
        return statement;
    }
    return nullptr;
}

void SQLiteStatementPool::give(sqlite3_stmt* statement) {
    if (!statement) return;
    // A reused statement starts like a new one: no row, no bound value.
    sqlite().sqlite3_reset(statement);
    sqlite().sqlite3_clear_bindings(statement);
    sqlite3_stmt* finalized = statement;
    {
        std::lock_guard lock(mutex_);
        // Capacity 0 must be ruled out here, or the size test below would call front() on an empty
        // list.
        if (!closed_ && capacity_ > 0) {
            finalized = nullptr;
            if (idle_.size() >= capacity_) {
                finalized = idle_.front().statement;
                idle_.erase(idle_.begin());
            }
            idle_.push_back({sqlite().sqlite3_sql(statement), statement});
        }
    }
    // Finalizing null does nothing, which covers a statement kept without an eviction.
    sqlite().sqlite3_finalize(finalized);
}

void SQLiteStatementPool::close() {
    std::vector<Idle> idle;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        idle.swap(idle_);
    }
    for (const Idle& entry : idle) sqlite().sqlite3_finalize(entry.statement);
}

}  // namespace cd
