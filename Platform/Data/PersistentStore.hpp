// One SQLite store file: opened (created, or migrated) for a model, it reads
// the rows of an entity and writes a context's changes in one transaction.
// The file runs in WAL mode and keeps its "-wal" and "-shm" companions.
#pragma once

#include "Platform/Data/ManagedObjectModel.hpp"
#include "Platform/Data/StoreSchema.hpp"

#include <map>
#include <memory>
#include <optional>

namespace cd {

class SQLiteDatabase;
class SQLiteTransaction;
class SQLiteStatement;
class LargeValueTable;

class PersistentStore final : public ns::Object {
public:
    // Opens the store at `path` with the options of addPersistentStore
    // (migration, inferred mapping, file protection). Nil and an error when the
    // file cannot be opened, is protected while protected data is unavailable,
    // holds an incompatible model, or cannot be migrated; the file is then
    // left as it was.
    static std::shared_ptr<PersistentStore> open(const ns::String& path, ManagedObjectModelPtr model,
                                                 const ns::Dictionary& options, ns::ErrorPtr* error);
    ~PersistentStore() override;

    const ns::String& path() const { return path_; }
    const ns::Dictionary& options() const { return options_; }
    ns::String type() const;
    ns::String className() const override { return u"NSSQLiteStore"; }

    // Every row of the entity; nil and an error when the read fails.
    std::optional<std::vector<StoredRow>> fetchRows(const EntityDescription& entity, ns::ErrorPtr* error);
    // One row; nil when it does not exist or cannot be read.
    std::optional<StoredRow> fetchRow(const EntityDescription& entity, ns::Integer primaryKey);
    // Primary keys of the rows whose to-one `relationship` points at `primaryKey`.
    std::vector<ns::Integer> primaryKeysReferencing(const EntityDescription& entity, const PropertyDescription& relationship,
                                                    ns::Integer primaryKey);
    // Primary keys for the new rows of one save. beginAllocation opens the
    // save's write transaction first, so the highest key of each entity is
    // read under the write lock: another process saving at the same moment
    // waits, and never takes the same key. applyChanges commits it;
    // abandonAllocation rolls it back when the save stops before that.
    bool beginAllocation(ns::ErrorPtr* error);
    void abandonAllocation();
    ns::Integer allocatePrimaryKey(const EntityDescription& entity);

    struct Change {
        enum class Kind { Insert, Update, Delete };
        Kind kind;
        const EntityDescription* entity;
        StoredRow row;
    };
    // All changes in one transaction (the allocation's, when open): all of
    // them are written, or none. Each row's values become what the store
    // holds: a pending transformed value its bytes or, past the inline
    // limit, a LargeValueReference (LargeValues.hpp).
    bool applyChanges(std::vector<Change>& changes, ns::ErrorPtr* error);
    // The bytes of a value kept in pieces; nil when they cannot be read.
    std::optional<ns::Data> readLargeValue(ns::Integer number);

private:
    PersistentStore() = default;
    bool prepareFile(ns::ErrorPtr* error);
    bool openDatabase(ns::ErrorPtr* error);
    void protectFiles() const;

    ns::String path_;
    ns::Dictionary options_;
    ManagedObjectModelPtr model_;
    bool writeRow(Change& change, SQLiteStatement& statement, ns::ErrorPtr* error);

    std::unique_ptr<SQLiteDatabase> database_;
    std::unique_ptr<LargeValueTable> largeValues_;
    std::map<const EntityDescription*, ns::Integer> nextPrimaryKey_;
    std::unique_ptr<SQLiteTransaction> saveTransaction_;
};

using PersistentStorePtr = std::shared_ptr<PersistentStore>;

}  // namespace cd
