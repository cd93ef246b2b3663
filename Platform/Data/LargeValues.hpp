// Values of binary and transformable attributes past a few megabytes are kept
// out of their rows, in pieces of their own table:
//
//   Z_LARGEVALUE (Z_PK INTEGER PRIMARY KEY, Z_VALUE INTEGER, Z_BYTES BLOB)
//
// one row per piece, the pieces of a value in Z_PK order, and the row's
// column holds the value's number (Z_VALUE) as an integer, which an inline
// value never is (those are blobs). SQLite builds a row's record whole in
// memory, so a document of hundreds of megabytes was built once more as its
// row, its bytes and its archived text together, beside the document itself;
// a piece is a megabyte. Values up to the limit stay in their rows, as stores
// have always held them, and both kinds read back alike. The table is made by
// the first save that needs it, so stores without large values keep their
// layout.
#pragma once

#include "Platform/Foundation/Services/KeyedArchiver.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace cd {

class SQLiteDatabase;
class ValueTransformer;
class EntityDescription;
class ManagedObjectModel;

struct PropertyDescription;

// Binary and transformable attributes: the columns that may hold a value in pieces.
bool isLargeColumn(const PropertyDescription& p);

struct LargeValueSizes {
    std::size_t inlineLimit;  // values of more bytes go to pieces
    std::size_t pieceSize;
};
LargeValueSizes largeValueSizes();

namespace testing {
// Sets the sizes (small ones make tests write many pieces); answers the sizes before.
LargeValueSizes setLargeValueSizes(LargeValueSizes sizes);
}  // namespace testing

// A value kept out of its row, as the row holds it: a fetched row reads the
// bytes only when the value is first used.
// Bytes this process wrote or read for it are remembered weakly: while an
// object still holds them unchanged they are handed out again instead of
// read, and a save binds the number instead of writing them once more.
class LargeValueReference final : public ns::Object {
public:
    explicit LargeValueReference(ns::Integer number, ns::Data::Storage bytes = {}) : number_(number), bytes_(std::move(bytes)) {}
    ns::Integer number() const { return number_; }
    std::optional<ns::Data> heldBytes() const { return ns::Data::withStorage(bytes_); }
    bool isHeldBy(const ns::Data& data) const { return data.holdsStorage(bytes_); }
    ns::String className() const override { return u"LargeValueReference"; }

private:
    ns::Integer number_;
    ns::Data::Storage bytes_;
};

// A transformable value on its way to the store: its bytes are made as they
// are written, so that a long text is never archived whole first.
class PendingTransformedValue final : public ns::Object {
public:
    PendingTransformedValue(ns::Id value, std::shared_ptr<const ValueTransformer> transformer, ns::String name)
        : value_(std::move(value)), transformer_(std::move(transformer)), name_(std::move(name)) {}
    // False when the value cannot be transformed or the sink stops.
    bool writeTo(const ns::KeyedArchiver::ByteSink& sink) const;
    // "Entity.attribute", for the error of a value that cannot be stored.
    const ns::String& name() const { return name_; }
    ns::String className() const override { return u"PendingTransformedValue"; }

private:
    ns::Id value_;
    std::shared_ptr<const ValueTransformer> transformer_;
    ns::String name_;
};

// The large values of one store file. Every call but read runs inside the
// caller's write transaction.
class LargeValueTable {
public:
    explicit LargeValueTable(SQLiteDatabase& database) : database_(database) {}

    // Whether the file holds the table, as last looked up (or made here).
    bool exists() const { return exists_; }
    // Looks again, as every save does first: another process may have made
    // the table, and a save that made it may have been rolled back.
    bool lookUp();

    // The value as the row stores it: a blob up to the inline limit
    // (ns::Data), else its pieces written and a LargeValueReference (which
    // remembers `data`'s bytes); the value to bind in `bound` (the data, or
    // the number). Nil and an error when writing fails or the pending value
    // cannot be transformed.
    std::optional<ns::Id> store(const ns::Data& data, ns::Id* bound, ns::ErrorPtr* error);
    std::optional<ns::Id> store(const PendingTransformedValue& value, ns::Id* bound, ns::ErrorPtr* error);

    // The numbers of the large values the row's columns hold now, by property index.
    std::vector<std::optional<ns::Integer>> numbersInRow(const EntityDescription& entity, ns::Integer primaryKey,
                                                         ns::ErrorPtr* error);
    // The column's value as the row holds it now, as a fetch reads it (nil,
    // bytes, or a LargeValueReference); nullopt when it cannot be read.
    std::optional<ns::Id> storedValue(const EntityDescription& entity, const PropertyDescription& property,
                                      ns::Integer primaryKey, ns::ErrorPtr* error);
    bool remove(ns::Integer number, ns::ErrorPtr* error);
    // Removes the pieces of values no row of `model` holds any more: a
    // migration drops columns and tables, and their values with them.
    bool removeUnused(const ManagedObjectModel& model, ns::ErrorPtr* error);

    // The bytes of a value; nil when its pieces are gone or cannot be read.
    std::optional<ns::Data> read(ns::Integer number);

private:
    class Writer;
    bool create(ns::ErrorPtr* error);

    SQLiteDatabase& database_;
    bool exists_ = false;
    ns::Integer nextNumber_ = 0;  // 0: read it from the table first
};

}  // namespace cd
