// Opening, creating and migrating SQLite store files; reading rows and
// writing changes.
#include "Platform/Data/PersistentStore.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/LargeValues.hpp"
#include "Platform/Data/SQLiteDatabase.hpp"
#include "Platform/Data/StoreEnvironment.hpp"
#include "Platform/Data/StoreMigration.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace cd {

namespace {

// Keeps the rows of a model's entities in one SQLite file. Opening prepares the file, looks at
// what it holds, and then creates the tables, migrates them or leaves them alone. A save that adds
// rows calls beginAllocation, then allocatePrimaryKey for each new row, then applyChanges, which
// commits the transaction that beginAllocation opened; abandonAllocation gives it up instead. The
// key counters and that transaction are the state shared between these calls. Columns that may
// hold large values go through largeValues_, and the row then holds either the value or a number
// that refers to it.
const char* const kJournalSuffixes[] = {"", "-wal", "-shm"};

// Protection has to be asked for: a missing option, or one that is not a string, counts as
// unprotected.
bool isProtected(const ns::Dictionary& options) {
    auto value = options.objectForKey(NSPersistentStoreFileProtectionKey);
    return value.string() && *value.string() != NSFileProtectionNone;
}

bool optionSet(const ns::Dictionary& options, const ns::String& key) { return options.objectForKey(key).boolValue(); }

}  // namespace

PersistentStore::~PersistentStore() = default;

ns::String PersistentStore::type() const { return NSSQLiteStoreType; }

// Answers a store only when every stage has succeeded; otherwise the half-opened object is
// released on return and the caller gets null.
std::shared_ptr<PersistentStore> PersistentStore::open(const ns::String& path, ManagedObjectModelPtr model,
                                                       const ns::Dictionary& options, ns::ErrorPtr* error) {
    std::shared_ptr<PersistentStore> store(new PersistentStore());
    store->path_ = path;
    store->options_ = options;
    store->model_ = std::move(model);
    if (!store->model_) {
        if (error) *error = storeError(NSPersistentStoreInvalidTypeError, u"A store cannot be added without a model.");
        return nullptr;
    }
    // Comes before prepareFile, which would otherwise create an empty file at the path although
    // the store cannot be used yet.
    if (isProtected(options) && !isProtectedDataAvailable()) {
        if (error)
            *error = storeError(NSFileReadNoPermissionError,
                                ns::stringWithFormat("The store at %@ is protected and protected data is not available "
                                                     "until the device is first unlocked.",
                                                     path));
        return nullptr;
    }
    if (!store->prepareFile(error) || !store->openDatabase(error)) return nullptr;
    return store;
}

// A protected store is created with mode 0600 before SQLite opens it, so
// that its "-wal" and "-shm" companions are created with the same mode.
bool PersistentStore::prepareFile(ns::ErrorPtr* error) {
    if (!isProtected(options_)) return true;
    std::string file = path_.UTF8String();
    // There is no O_TRUNC, so an existing store keeps its content. A file created here has length
    // zero, which SQLite takes as an empty database, and openDatabase then fills it.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = ns::Error::posixError(errno, path_);
        return false;
    }
    ::close(fd);
    // The mode given to open counts only when the file is created; this brings a file that already
    // existed to 0600 too.
    protectFiles();
    return true;
}

// Applies to the main file (the empty suffix) and its companions. The companions come and go with
// SQLite's use of the file, so this is repeated after opening and after each save; chmod on one
// that does not exist fails, and the result is ignored.
void PersistentStore::protectFiles() const {
    if (!isProtected(options_)) return;
    for (const char* suffix : kJournalSuffixes) ::chmod((path_.UTF8String() + suffix).c_str(), 0600);
}

// Works in three stages: look at the file, collect the statements that bring it to the model, and
// run them in one transaction. Until the journal mode is set the file is only read, so a foreign
// file or an incompatible store is refused without being changed.
bool PersistentStore::openDatabase(ns::ErrorPtr* error) {
    database_ = SQLiteDatabase::open(path_.UTF8String(), true, error);
    if (!database_) return false;
    largeValues_ = std::make_unique<LargeValueTable>(*database_);
    SQLiteDatabase& db = *database_;

    // Read what the file holds before anything is written to it.
    auto tables = db.prepare("SELECT count(*) FROM sqlite_master", error);
    if (!tables) return false;
    ns::ErrorPtr readError;
    // A count always gives one row, so a false answer here is a failure even when no error was
    // set.
    if (!tables->step(&readError)) {
        if (error) *error = readError ? db.lastError("Reading the store") : storeError(NSSQLiteError, u"empty answer");
        return false;
    }
    bool isEmpty = tables->integerAt(0) == 0;
    // Finishes the query. Left standing on its row it would keep a read open, and SQLite cannot
    // switch the journal mode while one is in progress.
    tables.reset();

    std::shared_ptr<ManagedObjectModel> storedModel;
    if (!isEmpty) {
        // Preparing fails when there is no Z_METADATA table. This is treated like a missing or
        // unreadable model entry: storedModel stays null and the file is refused as foreign.
        auto metadata = db.prepare("SELECT value FROM Z_METADATA WHERE key = ?", nullptr);
        if (metadata) {
            metadata->bind(1, ns::String(u"model"));
            if (metadata->step(nullptr)) storedModel = ManagedObjectModel::modelWithJSON(metadata->dataAt(0).asStringView());
        }
        if (!storedModel) {
            if (error)
                *error = storeError(NSPersistentStoreIncompatibleSchemaError,
                                    ns::stringWithFormat("The file at %@ is not a store of this application.", path_));
            return false;
        }
    }

    // Stays empty when the file already matches the model, and nothing is written then. A new file
    // gets its tables and a uuid; a differing one gets the inferred migration.
    std::vector<MigrationStep> steps;
    if (isEmpty) {
        steps.push_back({"CREATE TABLE Z_METADATA (key TEXT PRIMARY KEY, value BLOB)", {}});
        for (const auto& entity : model_->entities()) steps.push_back({createTableSQL(*entity, entity->name), {}});
        steps.push_back({"INSERT INTO Z_METADATA (key, value) VALUES (?, ?)",
                         {ns::String(u"uuid"), ns::Data::fromString(ns::UUID().UUIDString().UTF8String())}});
    } else if (!storedModel->isCompatibleWithStoreModel(*model_)) {
        // Both options are required; with just one of them a differing store is refused.
        if (!optionSet(options_, NSMigratePersistentStoresAutomaticallyOption) ||
            !optionSet(options_, NSInferMappingModelAutomaticallyOption)) {
            if (error)
                *error = storeError(NSPersistentStoreIncompatibleVersionHashError,
                                    u"The model used to open the store is incompatible with the one used to create the store.");
            return false;
        }
        auto migration = inferMigration(*storedModel, *model_, error);
        if (!migration) return false;
        steps = std::move(*migration);
    }
    if (!isEmpty && steps.empty()) {
        // Same model: nothing to write.
    } else {
        // Goes last in the same transaction as the table changes, so the recorded model and the
        // tables change together. OR REPLACE serves both a new store, which has no model entry
        // yet, and a migrated one, which has the old entry.
        steps.push_back({"INSERT OR REPLACE INTO Z_METADATA (key, value) VALUES (?, ?)",
                         {ns::String(u"model"), ns::Data::fromString(model_->canonicalJSON())}});
    }

    // Has to run before the transaction begins, because SQLite does not change to WAL inside one.
    if (!db.execute("PRAGMA journal_mode=WAL", error)) return false;
    db.keepJournalFiles();
    if (!(!isEmpty && steps.empty())) {
        bool madeElsewhere = false;
        {
            // The inner block makes the transaction end before database_ is destroyed further
            // down. The early returns in it all leave without a commit.
            SQLiteTransaction transaction(db);
            if (!transaction.begin(error)) return false;
            // Another process may have made the store between the look above
            // and this write lock (several commands start on a fresh home at
            // once): it is then opened again as that process left it.
            if (isEmpty) {
                auto count = db.prepare("SELECT count(*) FROM sqlite_master", error);
                if (!count || !count->step(error)) return false;
                madeElsewhere = count->integerAt(0) != 0;
            }
            if (!madeElsewhere) {
                for (const auto& step : steps)
                    if (!db.execute(step.sql, step.values, error)) return false;
                // Runs after the migration steps, against the new model, and before the commit, so
                // a failure here keeps the migration from being committed.
                if (!isEmpty && !largeValues_->removeUnused(*model_, error)) return false;
                if (!transaction.commit(error)) return false;
            }
        }
        if (madeElsewhere) {
            // largeValues_ was built on the database and therefore goes first. The local db refers
            // to a destroyed object from the next line on. The second pass finds tables, so
            // isEmpty is false, madeElsewhere stays false and the call does not repeat itself
            // again.
            largeValues_.reset();
            database_.reset();
            return openDatabase(error);
        }
    }
    protectFiles();
    return true;
}

// Reads the whole table; no condition is applied here. An empty table gives an empty list, while
// nullopt is kept for failures.
std::optional<std::vector<StoredRow>> PersistentStore::fetchRows(const EntityDescription& entity, ns::ErrorPtr* error) {
    auto statement = database_->prepare(selectRowsSQL(entity), error);
    if (!statement) return std::nullopt;
    std::vector<StoredRow> rows;
    ns::ErrorPtr stepError;
    while (statement->step(&stepError)) rows.push_back(readRow(entity, *statement));
    // step answers false at the end of the rows as well as on an error, so the error alone tells
    // them apart. Rows read up to a failure are dropped rather than passed off as the full table.
    if (stepError) {
        if (error) *error = stepError;
        return std::nullopt;
    }
    return rows;
}

// Nullopt covers both a row that is not there and a read that failed; no error is passed on.
std::optional<StoredRow> PersistentStore::fetchRow(const EntityDescription& entity, ns::Integer primaryKey) {
    auto statement = database_->prepare(selectRowsSQL(entity, "WHERE Z_PK = ?"), nullptr);
    if (!statement) return std::nullopt;
    statement->bind(1, primaryKey);
    if (!statement->step(nullptr)) return std::nullopt;
    return readRow(entity, *statement);
}

// Finds the many side of a relationship through the to-one column of the other entity. If pages 4
// and 9 hold 2 in pDocument, asking for 2 gives 4 and 9. Sorting by key makes the order the same
// on each call.
std::vector<ns::Integer> PersistentStore::primaryKeysReferencing(const EntityDescription& entity,
                                                                 const PropertyDescription& relationship,
                                                                 ns::Integer primaryKey) {
    std::vector<ns::Integer> keys;
    auto statement = database_->prepare("SELECT Z_PK FROM " + quoteIdentifier(entity.name) + " WHERE " +
                                            quoteIdentifier(relationship.name) + " = ? ORDER BY Z_PK",
                                        nullptr);
    if (!statement) return keys;
    statement->bind(1, primaryKey);
    while (statement->step(nullptr)) keys.push_back(statement->integerAt(0));
    return keys;
}

// Takes the write lock before any key is chosen, so another process cannot insert rows with the
// same keys before this save commits. The counters are cleared because rows may have been added
// since they were last read.
bool PersistentStore::beginAllocation(ns::ErrorPtr* error) {
    nextPrimaryKey_.clear();
    saveTransaction_ = std::make_unique<SQLiteTransaction>(*database_);
    if (saveTransaction_->begin(error)) return true;
    saveTransaction_.reset();
    return false;
}

// For a save given up after beginAllocation: the transaction is dropped uncommitted. The counters
// may stay, since the next beginAllocation clears them.
void PersistentStore::abandonAllocation() { saveTransaction_.reset(); }

// The table is asked once per entity and the counter serves from then on, because the new rows are
// not in the table until applyChanges writes them. With a highest key of 7 the first call gives 8
// and the next 9.
ns::Integer PersistentStore::allocatePrimaryKey(const EntityDescription& entity) {
    auto found = nextPrimaryKey_.find(&entity);
    if (found == nextPrimaryKey_.end()) {
        ns::Integer highest = 0;
        // In an empty table max is NULL, so highest stays 0 and the first key is 1.
        if (auto statement = database_->prepare("SELECT max(Z_PK) FROM " + quoteIdentifier(entity.name), nullptr))
            if (statement->step(nullptr) && !statement->isNull(0)) highest = statement->integerAt(0);
        found = nextPrimaryKey_.emplace(&entity, highest + 1).first;
    }
    return found->second++;
}

std::optional<ns::Data> PersistentStore::readLargeValue(ns::Integer number) { return largeValues_->read(number); }

// Writes the changes in the order given and stops at the first failure, before the commit. The
// list is not const because writeRow replaces large values in it with the form they have once
// stored.
bool PersistentStore::applyChanges(std::vector<Change>& changes, ns::ErrorPtr* error) {
    SQLiteDatabase& db = *database_;
    // Moving the transaction out means it ends with this call, whether it succeeds or fails.
    // Without a preceding beginAllocation one is started here.
    std::unique_ptr<SQLiteTransaction> transaction = std::move(saveTransaction_);
    if (!transaction) {
        transaction = std::make_unique<SQLiteTransaction>(db);
        if (!transaction->begin(error)) return false;
    }
    largeValues_->lookUp();
    // One prepared statement per entity and kind, reused for every row.
    std::map<std::pair<const EntityDescription*, Change::Kind>, std::unique_ptr<SQLiteStatement>> statements;
    for (Change& change : changes) {
        const EntityDescription& entity = *change.entity;
        auto& statement = statements[{&entity, change.kind}];
        if (!statement) {
            std::string sql;
            std::string table = quoteIdentifier(entity.name);
            switch (change.kind) {
            case Change::Kind::Insert: {
                // For columns a and b this gives (Z_PK, Z_OPT, a, b) VALUES (?, 1, ?, ?). Z_OPT is
                // written as the literal 1, so writeRow binds the key first and the columns right
                // after it.
                sql = "INSERT INTO " + table + " (Z_PK, Z_OPT";
                std::string marks = "?, 1";
                for (const auto* p : columnProperties(entity)) {
                    sql += ", " + quoteIdentifier(p->name);
                    marks += ", ?";
                }
                sql += ") VALUES (" + marks + ")";
                break;
            }
            case Change::Kind::Update:
                // Since the Z_OPT term always comes first, each column can be added with a leading
                // comma, and the statement is valid even for an entity without columns. The key is
                // the last parameter.
                sql = "UPDATE " + table + " SET Z_OPT = Z_OPT + 1";
                for (const auto* p : columnProperties(entity)) sql += ", " + quoteIdentifier(p->name) + " = ?";
                sql += " WHERE Z_PK = ?";
                break;
            case Change::Kind::Delete: sql = "DELETE FROM " + table + " WHERE Z_PK = ?"; break;
            }
            statement = db.prepare(sql, error);
            if (!statement) return false;
        }
        if (!writeRow(change, *statement, error)) return false;
    }
    // The statements borrow values from the rows in changes, so they go while those rows are still
    // there.
    statements.clear();
    if (!transaction->commit(error)) return false;
    protectFiles();
    return true;
}

// Binds and runs one change, then removes the stored pieces the row has stopped using. The order
// of binding must match the SQL built in applyChanges: columnProperties gives the column order in
// both places.
bool PersistentStore::writeRow(Change& change, SQLiteStatement& statement, ns::ErrorPtr* error) {
    const EntityDescription& entity = *change.entity;
    // The values kept in pieces that the row holds before (by property) and
    // after: those it no longer holds go with the change.
    std::vector<std::optional<ns::Integer>> before;
    std::vector<ns::Integer> after;
    // A new row has no earlier pieces. Then before stays empty, and the bounds check further down
    // treats a reference as not current.
    if (change.kind != Change::Kind::Insert && largeValues_->exists()) {
        ns::ErrorPtr readError;
        before = largeValues_->numbersInRow(entity, change.row.primaryKey, &readError);
        if (readError) {
            if (error) *error = storeError(NSPersistentStoreSaveError, readError->localizedDescription());
            return false;
        }
    }
    // The statement may have run for an earlier row, and SQLite refuses new bindings until it is
    // reset.
    statement.reset();
    int position = 1;
    if (change.kind == Change::Kind::Insert) statement.bind(position++, change.row.primaryKey);
    // What is bound, borrowed by the statement until its next reset.
    std::vector<ns::Id> bound;
    if (change.kind != Change::Kind::Delete) {
        const auto columns = columnProperties(entity);
        // Needed for correctness, not just speed: the statement borrows from the elements of
        // bound, and a growing vector would move them.
        bound.reserve(columns.size());
        for (const auto* p : columns) {
            // Indexed by the property's place in the entity, which can differ from its place among
            // the columns.
            ns::Id& value = change.row.values[p->index];
            if (!isLargeColumn(*p)) {
                // The rows stay in `changes` until the statements are gone.
                statement.bind(position++, value, SQLiteStatement::ValueStorage::Borrowed);
                continue;
            }
            // Two results come out of the cases below: toBind goes into the column, and stored is
            // what the change keeps afterwards.
            ns::Id toBind = value;
            std::optional<ns::Id> stored = value;
            if (auto pending = value.objectAs<PendingTransformedValue>()) stored = largeValues_->store(*pending, &toBind, error);
            else if (auto reference = value.objectAs<LargeValueReference>()) {
                // Compares the number the object read with the one in the row now. If both are 12,
                // the row goes on using 12; if the row now holds 15, the reference is out of date
                // and the next cases decide.
                const bool current = p->index < before.size() && before[p->index] == reference->number();
                if (current) toBind = ns::Id(reference->number());
                // Another save replaced the value since this object read its
                // row (its pieces are gone): bytes the object holds are
                // written afresh, and one it never read stays as the row has it.
                else if (auto held = reference->heldBytes()) stored = largeValues_->store(*held, &toBind, error);
                else if ((stored = largeValues_->storedValue(entity, *p, change.row.primaryKey, error))) {
                    auto now = stored->objectAs<LargeValueReference>();
                    toBind = now ? ns::Id(now->number()) : *stored;
                }
            } else if (value.data()) stored = largeValues_->store(*value.data(), &toBind, error);
            // Empty when storing or rereading the value failed; the row is then not written.
            if (!stored) return false;
            value = std::move(*stored);
            // In a large column an integer is the number of a value kept in pieces; anything else
            // is the value itself and leaves nothing to track.
            if (toBind.kind() == ns::Id::Kind::Int64) after.push_back(toBind.integerValue());
            bound.push_back(std::move(toBind));
            statement.bind(position++, bound.back(), SQLiteStatement::ValueStorage::Borrowed);
        }
    }
    // For an update the key follows the columns; for a delete it is the only parameter.
    if (change.kind != Change::Kind::Insert) statement.bind(position++, change.row.primaryKey);
    ns::ErrorPtr stepError;
    statement.step(&stepError);
    // Runs after the row was written, so no piece goes while the row still names it. With 12
    // before and 15 after, 12 is removed; with 12 on both sides it stays. A delete leaves after
    // empty, so all its numbers go. The first error stops further removals.
    for (const std::optional<ns::Integer>& number : before)
        if (number && !stepError && std::find(after.begin(), after.end(), *number) == after.end())
            largeValues_->remove(*number, &stepError);
    if (stepError) {
        if (error) *error = storeError(NSPersistentStoreSaveError, stepError->localizedDescription());
        return false;
    }
    return true;
}

}  // namespace cd
