// SQLite connection, statements and transactions.
#include "Platform/Data/SQLiteDatabase.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/SQLiteLibrary.hpp"
#include "Platform/Data/SQLiteStatementPool.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <cstdlib>
#include <cstring>

namespace cd {

namespace {

// Texts from this length on (a document's whole text) go to SQLite as UTF-8.
constexpr std::size_t cLongTextUnits = 64 * 1024;

// Binds a long text as UTF-8, the stores' encoding, in a buffer SQLite takes
// over: bound as UTF-16 it was copied, then converted to UTF-8 again by each
// statement that read it, several times the text at once. Only a text whose
// surrogates are all paired, which both ways write alike; false for others.
bool bindLongText(sqlite3_stmt* statement, int position, const ns::String& text) {
    // A false return, here or when memory runs out, sends bind back to its UTF-16 path, so the
    // text is still bound.
    if (!text.canBeConvertedToEncoding(ns::UTF8StringEncoding)) return false;
    const std::size_t length = ns::utf8::encodedLength(text.view());
    auto* bytes = static_cast<char*>(std::malloc(length + 1));
    if (!bytes) return false;
    std::size_t used = 0;
    ns::utf8::writePieces(text.view(), [&](const char* piece, std::size_t size) {
        std::memcpy(bytes + used, piece, size);
        used += size;
        return true;
    });
    bytes[used] = '\0';
    // SQLite calls free on the buffer even when the bind fails, so it must not be freed here as
    // well. The length leaves out the final zero byte.
    return sqlite().sqlite3_bind_text64(statement, position, bytes, static_cast<sqlite3_uint64>(used), std::free, SQLITE_UTF8) == SQLITE_OK;
}

}  // namespace

// Wraps a name for use in SQL and doubles each quote inside it: a"b becomes "a""b". Working byte
// by byte is enough, since no multi-byte UTF-8 character contains the byte of a quote.
std::string quoteIdentifier(const ns::String& name) {
    std::string out = "\"";
    for (char c : name.UTF8String()) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The weak pointer tells whether the pool still exists. If it does, the compiled statement goes
// back for reuse; if not, it is finalized here, which a connection closed with close_v2 waits for.
SQLiteStatement::~SQLiteStatement() {
    if (auto pool = pool_.lock()) pool->give(statement_);
    else sqlite().sqlite3_finalize(statement_);
}

void SQLiteStatement::bind(int position, const ns::Id& value, ValueStorage storage) {
    // Borrowed bytes are not copied: the caller keeps them alive and unchanged until the parameter
    // is bound again or reset clears it. Otherwise SQLite makes its own copy during the call.
    const sqlite3_destructor_type keep = storage == ValueStorage::Borrowed ? SQLITE_STATIC : SQLITE_TRANSIENT;
    switch (value.kind()) {
    case ns::Id::Kind::Nil: sqlite().sqlite3_bind_null(statement_, position); break;
    case ns::Id::Kind::Bool:
    case ns::Id::Kind::Int64: sqlite().sqlite3_bind_int64(statement_, position, value.integerValue()); break;
    case ns::Id::Kind::UInt64:  // stored as the same 64 bits
        // The largest unsigned value, 18446744073709551615, is stored as -1, so SQL comparisons
        // see it as below 0 and a reader has to cast it back.
        sqlite().sqlite3_bind_int64(statement_, position, static_cast<sqlite3_int64>(value.unsignedIntegerValue()));
        break;
    case ns::Id::Kind::Double: sqlite().sqlite3_bind_double(statement_, position, value.doubleValue()); break;
    case ns::Id::Kind::Date: sqlite().sqlite3_bind_double(statement_, position, value.date()->timeIntervalSinceReferenceDate()); break;
    case ns::Id::Kind::String: {
        const auto& units = value.string()->utf16();
        // A long text takes its own converted buffer, so the storage choice matters only for the
        // fallback below.
        if (units.size() >= cLongTextUnits && bindLongText(statement_, position, *value.string())) break;
        // SQLite wants the length in bytes, not units: a text of 5 units passes 10.
        sqlite().sqlite3_bind_text16(statement_, position, units.data(), static_cast<int>(units.size() * sizeof(char16_t)), keep);
        break;
    }
    case ns::Id::Kind::Data: {
        const ns::Data& data = *value.data();
        sqlite().sqlite3_bind_blob64(statement_, position, data.bytes(), static_cast<sqlite3_uint64>(data.length()), keep);
        break;
    }
    // A kind without a column form becomes NULL and raises no error, so callers convert such
    // values to bytes or numbers beforehand.
    default: sqlite().sqlite3_bind_null(statement_, position); break;
    }
}

void SQLiteStatement::bindBorrowedBlob(int position, const void* bytes, std::size_t length) {
    sqlite().sqlite3_bind_blob64(statement_, position, bytes, static_cast<sqlite3_uint64>(length), SQLITE_STATIC);
}

// False means either that the rows are finished or that the step failed; only the error tells them
// apart. It is not cleared on success, so pass one that starts out nil.
bool SQLiteStatement::step(ns::ErrorPtr* error) {
    int rc = sqlite().sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE && error)
        *error = storeError(NSSQLiteError, ns::stringWithFormat("SQLite error %d: %s", rc, sqlite().sqlite3_errmsg(database_)));
    return false;
}

// Resetting alone keeps the old bindings. Clearing them also lets go of borrowed pointers and
// makes any parameter not bound for the next run NULL.
void SQLiteStatement::reset() {
    sqlite().sqlite3_reset(statement_);
    sqlite().sqlite3_clear_bindings(statement_);
}

int SQLiteStatement::columnCount() const { return sqlite().sqlite3_column_count(statement_); }
// Ask this before reading the column in another form: once SQLite has converted a value, the type
// it reports is undefined.
bool SQLiteStatement::isNull(int column) const { return sqlite().sqlite3_column_type(statement_, column) == SQLITE_NULL; }
ns::Integer SQLiteStatement::integerAt(int column) const { return sqlite().sqlite3_column_int64(statement_, column); }
double SQLiteStatement::doubleAt(int column) const { return sqlite().sqlite3_column_double(statement_, column); }

ns::String SQLiteStatement::stringAt(int column) const {
    auto text = static_cast<const char16_t*>(sqlite().sqlite3_column_text16(statement_, column));
    // The byte count must come after the text call, which converts the value to UTF-16 first; 10
    // bytes then make 5 units. The units are copied because SQLite's pointer lasts only until the
    // next step, reset or conversion.
    int bytes = sqlite().sqlite3_column_bytes16(statement_, column);
    return text ? ns::String(std::u16string(text, static_cast<size_t>(bytes) / sizeof(char16_t))) : ns::String();
}

ns::Data SQLiteStatement::dataAt(int column) const {
    const void* bytes = sqlite().sqlite3_column_blob(statement_, column);
    int length = sqlite().sqlite3_column_bytes(statement_, column);
    // SQLite returns a null pointer for an empty blob as well as for NULL, so both become empty
    // data; isNull tells them apart.
    return bytes ? ns::Data(bytes, static_cast<size_t>(length)) : ns::Data();
}

bool SQLiteStatement::isInteger(int column) const { return sqlite().sqlite3_column_type(statement_, column) == SQLITE_INTEGER; }

// Adds to what the buffer already holds, so a value spread over several rows can be gathered
// without a temporary object for each piece. NULL and empty blobs add nothing.
void SQLiteStatement::appendBlobTo(int column, std::vector<std::uint8_t>& out) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite().sqlite3_column_blob(statement_, column));
    const int length = sqlite().sqlite3_column_bytes(statement_, column);
    if (bytes) out.insert(out.end(), bytes, bytes + length);
}

namespace {
constexpr int kBusyTimeoutMilliseconds = 10000;
}

std::unique_ptr<SQLiteDatabase> SQLiteDatabase::open(const std::string& path, bool create, ns::ErrorPtr* error) {
    std::string missing;
    if (!sqliteLibrary(missing)) {
        if (error)
            *error = storeError(NSSQLiteError,
                                ns::stringWithFormat("The store at %s could not be opened: %s", path.c_str(), missing.c_str()));
        return nullptr;
    }
    sqlite3* handle = nullptr;
    // Without the create flag a missing file is an error. NOMUTEX leaves out SQLite's lock on the
    // connection, so two threads must not use it at the same time.
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite().sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = storeError(NSSQLiteError, ns::stringWithFormat("The store at %s could not be opened: %s", path.c_str(),
                                                                    handle ? sqlite().sqlite3_errmsg(handle) : "out of memory"));
        // A failed open usually still yields a handle, which has to be closed. Its message is read
        // first because it belongs to the handle; closing a null handle does nothing.
        sqlite().sqlite3_close(handle);
        return nullptr;
    }
    sqlite().sqlite3_extended_result_codes(handle, 1);
    // Other processes (the host run twice, extensions) write the same store:
    // a write waits for their lock this long before it fails as busy.
    sqlite().sqlite3_busy_timeout(handle, kBusyTimeoutMilliseconds);
    return std::unique_ptr<SQLiteDatabase>(new SQLiteDatabase(handle));
}

// Never creates a file and reports failure as plain text. SQLite reads the file lazily, so success
// here does not prove that it is a database; that shows at the first statement that reads it.
std::unique_ptr<SQLiteDatabase> SQLiteDatabase::openExisting(const std::string& path, bool readOnly,
                                                             std::string* errorMessage) {
    std::string missing;
    if (!sqliteLibrary(missing)) {
        if (errorMessage) *errorMessage = missing;
        return nullptr;
    }
    sqlite3* handle = nullptr;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite().sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        if (errorMessage) *errorMessage = handle ? sqlite().sqlite3_errmsg(handle) : "out of memory";
        sqlite().sqlite3_close(handle);
        return nullptr;
    }
    sqlite().sqlite3_extended_result_codes(handle, 1);
    // Other processes (the host run twice, extensions) write the same store:
    // a write waits for their lock this long before it fails as busy.
    sqlite().sqlite3_busy_timeout(handle, kBusyTimeoutMilliseconds);
    return std::unique_ptr<SQLiteDatabase>(new SQLiteDatabase(handle));
}

SQLiteDatabase::SQLiteDatabase(sqlite3* database)
    : database_(database), statementPool_(std::make_shared<SQLiteStatementPool>()) {}

// The pool closes first so that its idle statements do not hold the connection. If others are
// still in use, close_v2 defers the real closing until the last is finalized. After close() the
// handle is null and this does nothing.
SQLiteDatabase::~SQLiteDatabase() {
    closeStatementPool();
    sqlite().sqlite3_close_v2(database_);
}

// Statements still held elsewhere find the pool gone and finalize themselves.
void SQLiteDatabase::closeStatementPool() {
    if (!statementPool_) return;
    statementPool_->close();
    statementPool_.reset();
}

std::string SQLiteDatabase::errorMessage() const { return database_ ? sqlite().sqlite3_errmsg(database_) : "not open"; }

bool SQLiteDatabase::executeScript(const std::string& sql, const RowCallback& row, std::string* errorMessage) {
    struct Context {
        const RowCallback* row;
    } context{&row};
    // SQLite takes a plain function pointer, so the lambda captures nothing and reaches the row
    // callback through the opaque pointer. Values arrive as text, with a null pointer for NULL;
    // returning 0 lets the script go on.
    auto callback = [](void* opaque, int count, char** values, char**) -> int {
        auto* c = static_cast<Context*>(opaque);
        std::vector<std::optional<std::string>> columns;
        columns.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            columns.push_back(values[i] ? std::optional<std::string>(values[i]) : std::nullopt);
        (*c->row)(columns);
        return 0;
    };
    char* message = nullptr;
    // Runs the statements in turn and stops at the first failure. Earlier ones stay in effect
    // unless the script opened a transaction around them.
    const int rc = sqlite().sqlite3_exec(database_, sql.c_str(), row ? +callback : nullptr, &context, &message);
    if (message) {
        if (errorMessage) *errorMessage = message;
        sqlite().sqlite3_free(message);
    } else if (rc != SQLITE_OK && errorMessage) {
        *errorMessage = sqlite().sqlite3_errmsg(database_);
    }
    return rc == SQLITE_OK;
}

int SQLiteDatabase::close() {
    closeStatementPool();
    // Plain close refuses with a busy code while statements remain. That code is returned even
    // though close_v2 then takes over, so the caller learns that something was still in use.
    const int rc = sqlite().sqlite3_close(database_);
    if (rc != SQLITE_OK) sqlite().sqlite3_close_v2(database_);  // closes once the last statement goes
    database_ = nullptr;
    return rc;
}

// Reads the connection's most recent result, so call it straight after the failing call, before
// another one replaces the code.
ns::ErrorPtr SQLiteDatabase::lastError(const char* action) const {
    int rc = sqlite().sqlite3_errcode(database_);
    // Extended codes keep the basic code in their low byte: 267 & 0xff is 11, SQLITE_CORRUPT, so
    // every variety of corruption is reported as a corrupt file.
    ns::Integer code = (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT ? NSFileReadCorruptFileError : NSSQLiteError;
    return storeError(code, ns::stringWithFormat("%s failed with SQLite error %d: %s", action, rc, sqlite().sqlite3_errmsg(database_)));
}

// The SQL text itself is the pool's key, so keep values in parameters: text with values written
// into it would seldom match an idle statement.
std::unique_ptr<SQLiteStatement> SQLiteDatabase::prepare(const std::string& sql, ns::ErrorPtr* error) {
    // A schema change since the statement was compiled is SQLite's to handle:
    // it compiles a v2 statement again on its next step.
    if (statementPool_)
        if (sqlite3_stmt* idle = statementPool_->take(sql))
            return std::make_unique<SQLiteStatement>(idle, database_, statementPool_);
    sqlite3_stmt* statement = nullptr;
    // Compiles only the first statement in the text; several at once go through executeScript.
    if (sqlite().sqlite3_prepare_v2(database_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        if (error) *error = lastError("Preparing a statement");
        return nullptr;
    }
    return std::make_unique<SQLiteStatement>(statement, database_, statementPool_);
}

bool SQLiteDatabase::execute(const std::string& sql, ns::ErrorPtr* error) { return execute(sql, {}, error); }

bool SQLiteDatabase::execute(const std::string& sql, const std::vector<ns::Id>& values, ns::ErrorPtr* error) {
    auto statement = prepare(sql, error);
    if (!statement) return false;
    // SQLite numbers parameters from 1, so values[0] goes to position 1.
    for (size_t i = 0; i < values.size(); ++i) statement->bind(static_cast<int>(i + 1), values[i]);
    // A local error lets a failure be noticed even when the caller passed no place for one. The
    // loop discards any rows and runs the statement to its end.
    ns::ErrorPtr stepError;
    while (statement->step(&stepError)) {
    }
    if (stepError && error) *error = stepError;
    return !stepError;
}

void SQLiteDatabase::keepJournalFiles() {
    int keep = 1;
    // SQLite normally deletes the WAL companions when the last connection closes. This setting
    // belongs to the connection, so it has to be made again after each open.
    sqlite().sqlite3_file_control(database_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
}

// Leaving scope without a successful commit undoes the work. The database must therefore outlive
// the transaction.
SQLiteTransaction::~SQLiteTransaction() {
    if (open_) database_.execute("ROLLBACK", nullptr);
}

bool SQLiteTransaction::begin(ns::ErrorPtr* error) {
    // IMMEDIATE takes the write lock now instead of at the first write, so what is read inside
    // cannot be changed by another writer before commit. Waiting for the lock is bounded by the
    // busy timeout.
    open_ = database_.execute("BEGIN IMMEDIATE", error);
    return open_;
}

bool SQLiteTransaction::commit(ns::ErrorPtr* error) {
    // After a failed commit the transaction still counts as open, so the destructor rolls it back.
    if (!database_.execute("COMMIT", error)) return false;
    open_ = false;
    return true;
}

}  // namespace cd
