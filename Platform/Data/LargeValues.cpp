// Large values in pieces: writing them as they are made, finding the ones a
// row holds, reading them back whole.
#include "Platform/Data/LargeValues.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/ManagedObjectModel.hpp"
#include "Platform/Data/SQLiteDatabase.hpp"
#include "Platform/Data/StoreSchema.hpp"
#include "Platform/Data/ValueTransformer.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>
#include <atomic>

namespace cd {

namespace {

// Stores binary and transformable values either in their row or, past the inline limit, as
// numbered pieces in Z_LARGEVALUE. The store overloads hand back in bound what belongs in the
// column: the bytes themselves, or the integer that all pieces of the value share. The column's
// SQLite type thus tells the two forms apart, and numbersInRow, storedValue and removeUnused
// depend on that. A Writer makes the choice while bytes arrive, and read joins the pieces again in
// the order of their Z_PK.
constexpr std::size_t kMiB = 1024 * 1024;
std::atomic<std::size_t> inlineLimit{8 * kMiB};
std::atomic<std::size_t> pieceSize{kMiB};

}  // namespace

// Only in these columns does an integer mean a value number; in other columns it is ordinary data
// and must not be looked up in Z_LARGEVALUE.
bool isLargeColumn(const PropertyDescription& p) {
    return !p.isRelationship && (p.attributeType == AttributeType::Binary || p.attributeType == AttributeType::Transformable);
}

LargeValueSizes largeValueSizes() { return {inlineLimit.load(), pieceSize.load()}; }

LargeValueSizes testing::setLargeValueSizes(LargeValueSizes sizes) {
    LargeValueSizes before = largeValueSizes();
    inlineLimit = sizes.inlineLimit;
    // At least 1, because with a piece size of 0 the loop in append would write empty pieces
    // without end.
    pieceSize = std::max<std::size_t>(sizes.pieceSize, 1);
    return before;
}

bool PendingTransformedValue::writeTo(const ns::KeyedArchiver::ByteSink& sink) const {
    return transformer_ && transformer_->writeTransformedValue(value_, sink);
}

// One value: bytes up to the inline limit gather in memory; past it they go
// out a piece at a time under a fresh number.
class LargeValueTable::Writer {
public:
    // The sizes are copied once per value, so a change of the settings cannot alter the piece size
    // halfway through.
    Writer(LargeValueTable& table, ns::ErrorPtr* error) : table_(table), sizes_(largeValueSizes()), error_(error) {}

    bool append(const std::uint8_t* bytes, std::size_t length) {
        // Number 0 means that everything still fits in memory. With a limit of 8 MiB and pieces of
        // 1 MiB, a value of exactly 8 MiB stays inline. One more byte calls begin, eight full
        // pieces are written, and the last byte waits in the buffer for finish.
        if (number_ == 0) {
            if (buffer_.size() + length <= sizes_.inlineLimit) {
                buffer_.insert(buffer_.end(), bytes, bytes + length);
                return true;
            }
            if (!begin()) return false;
        }
        while (length > 0) {
            // Only with an empty buffer: bytes gathered earlier must go out first, or the value
            // would be read back in the wrong order.
            if (buffer_.empty() && length >= sizes_.pieceSize) {
                // A whole piece of the caller's bytes goes as it is.
                if (!writePiece(bytes, sizes_.pieceSize)) return false;
                bytes += sizes_.pieceSize;
                length -= sizes_.pieceSize;
                continue;
            }
            // At least 1, since the buffer is emptied in begin and again whenever it reaches a
            // full piece.
            const std::size_t take = std::min(length, sizes_.pieceSize - buffer_.size());
            buffer_.insert(buffer_.end(), bytes, bytes + take);
            bytes += take;
            length -= take;
            if (buffer_.size() == sizes_.pieceSize) {
                if (!writePiece(buffer_.data(), buffer_.size())) return false;
                buffer_.clear();
            }
        }
        return true;
    }

    // Writes the last, shorter piece if there is one. *bound gets the plain column value, while
    // the result is the data or a reference that carries the number and the storage passed in.
    // Call it once, after the last append, as it moves the buffer away.
    std::optional<ns::Id> finish(ns::Id* bound, ns::Data::Storage written = {}) {
        if (number_ == 0) {
            ns::Data inline_(std::move(buffer_));
            *bound = ns::Id(inline_);
            return ns::Id(std::move(inline_));
        }
        if (!buffer_.empty() && !writePiece(buffer_.data(), buffer_.size())) return std::nullopt;
        *bound = ns::Id(number_);
        return ns::Id(std::make_shared<LargeValueReference>(number_, std::move(written)));
    }

private:
    bool begin() {
        if (!table_.exists() && !table_.create(error_)) return false;
        // An empty table gives 0, so numbers start at 1 and 0 stays free for "not begun". The
        // number of a removed highest value is given out again: after 3 of 1, 2, 3 is deleted, the
        // next is 3. Two writers must not overlap, as both could read the same maximum before
        // either inserts.
        auto highest = table_.database_.prepare("SELECT coalesce(max(Z_VALUE), 0) FROM Z_LARGEVALUE", error_);
        if (!highest || !highest->step(error_)) return false;
        number_ = highest->integerAt(0) + 1;
        insert_ = table_.database_.prepare("INSERT INTO Z_LARGEVALUE (Z_VALUE, Z_BYTES) VALUES (?, ?)", error_);
        if (!insert_) return false;
        // What gathered so far goes out in pieces first.
        std::vector<std::uint8_t> gathered;
        // Swapped out because append fills buffer_ again. number_ is already set, so that call
        // goes straight to the pieces and does not return here.
        gathered.swap(buffer_);
        return append(gathered.data(), gathered.size());
    }

    bool writePiece(const std::uint8_t* bytes, std::size_t length) {
        // One statement serves all pieces, and SQLite refuses new bindings on a stepped statement
        // until it is reset.
        insert_->reset();
        insert_->bind(1, ns::Id(number_));
        insert_->bindBorrowedBlob(2, bytes, length);
        // An INSERT yields no row, so the result of step says nothing here; the error alone
        // decides.
        ns::ErrorPtr stepError;
        insert_->step(&stepError);
        if (!stepError) return true;
        if (error_) *error_ = storeError(NSPersistentStoreSaveError, stepError->localizedDescription());
        return false;
    }

    LargeValueTable& table_;
    const LargeValueSizes sizes_;
    ns::ErrorPtr* error_;
    std::vector<std::uint8_t> buffer_;
    ns::Integer number_ = 0;
    std::unique_ptr<SQLiteStatement> insert_;
};

// Refreshes the cached exists_. A query that fails counts as a missing table.
bool LargeValueTable::lookUp() {
    auto statement = database_.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Z_LARGEVALUE'", nullptr);
    exists_ = statement && statement->step(nullptr);
    return exists_;
}

bool LargeValueTable::create(ns::ErrorPtr* error) {
    // Z_PK is SQLite's row id and rises as the pieces of a value are inserted, which gives read
    // their order. The index serves the lookups by number.
    exists_ = database_.execute(
                  "CREATE TABLE IF NOT EXISTS Z_LARGEVALUE (Z_PK INTEGER PRIMARY KEY, Z_VALUE INTEGER NOT NULL, Z_BYTES BLOB NOT NULL)",
                  error) &&
              database_.execute("CREATE INDEX IF NOT EXISTS Z_LARGEVALUE_VALUE ON Z_LARGEVALUE (Z_VALUE)", error);
    return exists_;
}

std::optional<ns::Id> LargeValueTable::store(const ns::Data& data, ns::Id* bound, ns::ErrorPtr* error) {
    // Short data is bound directly; a Writer would first copy it into its buffer.
    if (static_cast<std::size_t>(data.length()) <= largeValueSizes().inlineLimit) {
        *bound = ns::Id(data);
        return ns::Id(data);
    }
    Writer writer(*this, error);
    if (!writer.append(data.bytes(), static_cast<std::size_t>(data.length()))) return std::nullopt;
    return writer.finish(bound, data.storage());
}

std::optional<ns::Id> LargeValueTable::store(const PendingTransformedValue& value, ns::Id* bound, ns::ErrorPtr* error) {
    // Kept apart from the caller's error to tell two failures: a database error is passed on,
    // while a transformer that fails leaves this null and gets the general message below.
    ns::ErrorPtr writeError;
    Writer writer(*this, &writeError);
    const bool written = value.writeTo([&writer](const std::uint8_t* bytes, std::size_t length) { return writer.append(bytes, length); });
    std::optional<ns::Id> stored = written ? writer.finish(bound) : std::nullopt;
    if (stored) return stored;
    if (error)
        *error = writeError ? writeError
                            : storeError(NSPersistentStoreSaveError, ns::stringWithFormat("The value of %@ could not be stored.", value.name()));
    return std::nullopt;
}

std::vector<std::optional<ns::Integer>> LargeValueTable::numbersInRow(const EntityDescription& entity, ns::Integer primaryKey,
                                                                      ns::ErrorPtr* error) {
    // One slot per property, by its index. A slot stays empty for NULL, for inline bytes and for a
    // missing row, and also when the query fails, so the caller must look at the error to tell
    // these apart.
    std::vector<std::optional<ns::Integer>> numbers(entity.properties.size());
    std::string columns;
    std::vector<std::size_t> indexes;
    for (const auto* p : columnProperties(entity)) {
        if (!isLargeColumn(*p)) continue;
        indexes.push_back(p->index);
        // typeof() reads the column's type without its bytes: an inline blob of
        // many megabytes is not loaded to be told apart from a number.
        const std::string column = quoteIdentifier(p->name);
        columns += (columns.empty() ? "" : ", ") + ("CASE WHEN typeof(" + column + ") = 'integer' THEN " + column + " END");
    }
    if (columns.empty()) return numbers;
    auto statement = database_.prepare("SELECT " + columns + " FROM " + quoteIdentifier(entity.name) + " WHERE Z_PK = ?", error);
    if (!statement) return numbers;
    statement->bind(1, ns::Id(primaryKey));
    if (!statement->step(error)) return numbers;
    // Result columns count only the large properties. If these have the indexes 2 and 5, column 1
    // fills numbers[5].
    for (int c = 0; c < statement->columnCount(); ++c)
        if (!statement->isNull(c)) numbers[indexes[static_cast<std::size_t>(c)]] = statement->integerAt(c);
    return numbers;
}

std::optional<ns::Id> LargeValueTable::storedValue(const EntityDescription& entity, const PropertyDescription& property,
                                                   ns::Integer primaryKey, ns::ErrorPtr* error) {
    auto statement = database_.prepare("SELECT " + quoteIdentifier(property.name) + " FROM " + quoteIdentifier(entity.name) +
                                           " WHERE Z_PK = ?",
                                       error);
    if (!statement) return std::nullopt;
    statement->bind(1, ns::Id(primaryKey));
    ns::ErrorPtr stepError;
    if (!statement->step(&stepError)) {
        if (!stepError) return ns::Id();  // the row is gone: the update changes nothing
        if (error) *error = stepError;
        return std::nullopt;
    }
    if (statement->isNull(0)) return ns::Id();
    // Only the number is read; the pieces stay in the database until the reference is resolved.
    if (statement->isInteger(0)) return ns::Id(std::make_shared<LargeValueReference>(statement->integerAt(0)));
    return ns::Id(statement->dataAt(0));
}

bool LargeValueTable::remove(ns::Integer number, ns::ErrorPtr* error) {
    return database_.execute("DELETE FROM Z_LARGEVALUE WHERE Z_VALUE = ?", {ns::Id(number)}, error);
}

// Gathers the numbers that rows still hold and deletes the pieces of all others: with 2 and 5
// held, a stored 3 goes. The model must match the tables in the database, since its entities and
// columns are named in the query.
bool LargeValueTable::removeUnused(const ManagedObjectModel& model, ns::ErrorPtr* error) {
    if (!lookUp()) return true;
    std::string held;
    for (const auto& entity : model.entities()) {
        for (const auto* p : columnProperties(*entity)) {
            if (!isLargeColumn(*p)) continue;
            const std::string column = quoteIdentifier(p->name);
            // The type test also keeps NULL out of the list. In SQL, NOT IN over a list with a
            // NULL is never true, so a single empty column would stop every deletion.
            held += (held.empty() ? "" : " UNION ALL ") + ("SELECT " + column + " FROM " + quoteIdentifier(entity->name) +
                                                          " WHERE typeof(" + column + ") = 'integer'");
        }
    }
    // A model without large columns can hold no number, so the whole table is cleared.
    return database_.execute(held.empty() ? "DELETE FROM Z_LARGEVALUE" : "DELETE FROM Z_LARGEVALUE WHERE Z_VALUE NOT IN (" + held + ")",
                             error);
}

std::optional<ns::Data> LargeValueTable::read(ns::Integer number) {
    if (!exists() && !lookUp()) return std::nullopt;
    auto size = database_.prepare("SELECT sum(length(Z_BYTES)) FROM Z_LARGEVALUE WHERE Z_VALUE = ?", nullptr);
    if (!size) return std::nullopt;
    size->bind(1, ns::Id(number));
    // sum over no rows still returns one row, holding NULL, so a number without pieces shows up
    // here and not as a missing row.
    if (!size->step(nullptr) || size->isNull(0)) {
        ns::Log("The stored value %ld has no bytes; it reads as nil.", number);
        return std::nullopt;
    }
    const auto total = static_cast<std::size_t>(size->integerAt(0));
    size.reset();
    // Sized once and filled piece by piece: the value is held once, never
    // beside a copy SQLite made of it.
    std::vector<std::uint8_t> bytes;
    ns::reserveLargeBuffer(bytes, total);
    auto pieces = database_.prepare("SELECT Z_BYTES FROM Z_LARGEVALUE WHERE Z_VALUE = ? ORDER BY Z_PK", nullptr);
    if (!pieces) return std::nullopt;
    pieces->bind(1, ns::Id(number));
    // step returns false at the end and on failure alike, so the error is checked after the loop.
    // Comparing the length with the total keeps a partly read value from being returned as whole.
    ns::ErrorPtr readError;
    while (pieces->step(&readError)) pieces->appendBlobTo(0, bytes);
    if (readError || bytes.size() != total) {
        ns::Log("The stored value %ld could not be read; it reads as nil.", number);
        return std::nullopt;
    }
    return ns::Data(std::move(bytes));
}

}  // namespace cd
