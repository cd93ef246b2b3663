// A thin owner of one SQLite connection and its prepared statements. Values
// are always bound, never written into SQL text; identifiers (table and
// column names from the loaded model) are quoted with quoteIdentifier.
// A statement let go goes back, reset, to its connection's pool, and the
// next prepare of the same text takes it instead of compiling again.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cd {

// "name" with inner quotes doubled.
std::string quoteIdentifier(const ns::String& name);

class SQLiteStatementPool;

class SQLiteStatement {
public:
    // With a pool, the statement goes back to it when destroyed (as long as
    // the pool lives); without one, it is finalized.
    SQLiteStatement(sqlite3_stmt* statement, sqlite3* database, std::weak_ptr<SQLiteStatementPool> pool = {})
        : statement_(statement), database_(database), pool_(std::move(pool)) {}
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Binds by position (1-based): nil as NULL, numbers as INTEGER or REAL,
    // strings as TEXT, data as BLOB, dates as REAL seconds since 2001.
    // SQLite copies a text or data value unless it is `Borrowed`: the caller
    // then keeps the value alive and unchanged until the statement is reset
    // or destroyed (a row of many megabytes is not copied once more).
    enum class ValueStorage { Copied, Borrowed };
    void bind(int position, const ns::Id& value, ValueStorage storage = ValueStorage::Copied);
    // Bytes the caller keeps alive and unchanged until the statement is reset or destroyed.
    void bindBorrowedBlob(int position, const void* bytes, std::size_t length);
    // SQLITE_ROW: true; SQLITE_DONE: false; an error fills `error` and gives false.
    bool step(ns::ErrorPtr* error);
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    ns::Integer integerAt(int column) const;
    double doubleAt(int column) const;
    ns::String stringAt(int column) const;
    ns::Data dataAt(int column) const;
    bool isInteger(int column) const;
    // Appends the column's bytes to `out` (room the caller reserved).
    void appendBlobTo(int column, std::vector<std::uint8_t>& out) const;

private:
    sqlite3_stmt* statement_;
    sqlite3* database_;
    std::weak_ptr<SQLiteStatementPool> pool_;
};

class SQLiteDatabase {
public:
    // Opens (and with `create`, creates) the file; nil and an error on failure.
    static std::unique_ptr<SQLiteDatabase> open(const std::string& path, bool create, ns::ErrorPtr* error);
    // Opens an existing file, read-only or read-write, never creating it; nil
    // and SQLite's own message on failure.
    static std::unique_ptr<SQLiteDatabase> openExisting(const std::string& path, bool readOnly,
                                                        std::string* errorMessage);
    ~SQLiteDatabase();

    // A statement of the first SQL statement in `sql`, with no row and no
    // bound value; an idle one of the same text is reused.
    std::unique_ptr<SQLiteStatement> prepare(const std::string& sql, ns::ErrorPtr* error);
    // Runs a statement that has no values (schema and transaction statements).
    bool execute(const std::string& sql, ns::ErrorPtr* error);
    // Runs a statement with bound values to its end.
    bool execute(const std::string& sql, const std::vector<ns::Id>& values, ns::ErrorPtr* error);
    // Keeps the "-wal" and "-shm" companions on disk when the connection closes.
    void keepJournalFiles();
    ns::ErrorPtr lastError(const char* action) const;
    // SQLite's message for the last failed call on this connection.
    std::string errorMessage() const;
    // Runs every statement of the text in turn; each result row goes to
    // `row` (column texts, nil for NULL). False with SQLite's message when a
    // statement fails; the statements before it have run.
    using RowCallback = std::function<void(const std::vector<std::optional<std::string>>& columns)>;
    bool executeScript(const std::string& sql, const RowCallback& row, std::string* errorMessage);
    // Closes the connection now (every statement taken must be gone; idle
    // ones are finalized first) and answers SQLite's result code; the object
    // is closed afterwards either way.
    int close();
    sqlite3* handle() const { return database_; }

private:
    explicit SQLiteDatabase(sqlite3* database);
    void closeStatementPool();

    sqlite3* database_;
    std::shared_ptr<SQLiteStatementPool> statementPool_;
};

// A transaction that rolls back unless committed.
class SQLiteTransaction {
public:
    explicit SQLiteTransaction(SQLiteDatabase& database) : database_(database) {}
    ~SQLiteTransaction();
    bool begin(ns::ErrorPtr* error);
    bool commit(ns::ErrorPtr* error);

private:
    SQLiteDatabase& database_;
    bool open_ = false;
};

}  // namespace cd
