// The index file: a table of items and an external-content FTS5 table over
// four of its columns, kept in step by triggers on insert and delete (an
// update of other columns leaves the full-text entry alone). Writes of
// items: SearchableItemWriter.
#include "Platform/Services/SearchableIndex/SearchableIndex.hpp"

#include "Platform/Data/SQLiteDatabase.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Services/SearchableIndex/SearchQuery.hpp"
#include "Platform/Services/SearchableIndex/SearchableItemWriter.hpp"

#include <atomic>

namespace svc {

namespace {

// One switch for all indexes in the process. It is atomic because setting it takes no index lock.
std::atomic<bool> gIndexingAvailable{true};

// Each statement has IF NOT EXISTS, so the script can run every time the file is opened. An
// external-content table keeps no copy of the text, so the delete trigger must hand it the old
// values to remove their terms. No trigger covers updates: the four indexed columns may change
// only by deleting and inserting the row. An INSERT OR REPLACE fires the delete trigger only when
// recursive_triggers is on.
constexpr const char* cSchema = R"sql(
CREATE TABLE IF NOT EXISTS items(
  rowid INTEGER PRIMARY KEY,
  identifier TEXT NOT NULL UNIQUE,
  domain TEXT NOT NULL,
  content_type TEXT,
  title TEXT,
  description TEXT,
  text_content TEXT,
  keywords TEXT,
  creator TEXT,
  file_size REAL,
  related_identifier TEXT,
  thumbnail BLOB,
  content_modified REAL,
  metadata_modified REAL);
CREATE INDEX IF NOT EXISTS items_domain ON items(domain);
CREATE VIRTUAL TABLE IF NOT EXISTS items_fts USING fts5(
  title, description, text_content, keywords,
  content='items', content_rowid='rowid', tokenize='unicode61 remove_diacritics 2');
CREATE TRIGGER IF NOT EXISTS items_after_insert AFTER INSERT ON items BEGIN
  INSERT INTO items_fts(rowid, title, description, text_content, keywords)
  VALUES (new.rowid, new.title, new.description, new.text_content, new.keywords);
END;
CREATE TRIGGER IF NOT EXISTS items_after_delete AFTER DELETE ON items BEGIN
  INSERT INTO items_fts(items_fts, rowid, title, description, text_content, keywords)
  VALUES ('delete', old.rowid, old.title, old.description, old.text_content, old.keywords);
END;
)sql";

ns::ErrorPtr indexError(SearchableIndexErrorCode code, const ns::String& message) {
    return ns::Error::errorWithDomain_code_message(SearchableIndexErrorDomain, code, message);
}

// Puts any failure under the one store code and keeps only the cause's text; a null cause gets a
// fixed message.
ns::ErrorPtr storeError(const ns::ErrorPtr& cause) {
    return indexError(SearchableIndexErrorStore, cause ? cause->localizedDescription() : ns::String(u"index store failure"));
}

// NULL becomes nil, so a missing date is not taken for the reference date, which is stored as 0.
std::optional<ns::Date> dateAt(cd::SQLiteStatement& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    return ns::Date::dateWithTimeIntervalSinceReferenceDate(row.doubleAt(column));
}

std::optional<ns::String> stringAt(cd::SQLiteStatement& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    return row.stringAt(column);
}

// Reads columns by position, so cSearchableItemColumns must list them in just this order; a column
// added in the middle shifts every number after it.
SearchableItem itemAt(cd::SQLiteStatement& row) {
    SearchableItem item;
    item.uniqueIdentifier = row.stringAt(0);
    item.domainIdentifier = row.stringAt(1);
    auto& set = item.attributeSet;
    set.contentType = row.stringAt(2);
    set.title = stringAt(row, 3);
    set.contentDescription = stringAt(row, 4);
    set.textContent = stringAt(row, 5);
    // Keywords share one column, separated by newlines: "tea\ncake" becomes two. Empty text is
    // skipped so that it does not turn into a single empty keyword.
    if (auto keywords = stringAt(row, 6); keywords && !keywords->isEmpty()) set.keywords = keywords->componentsSeparatedByString(u"\n");
    set.creator = stringAt(row, 7);
    if (!row.isNull(8)) set.fileSize = row.doubleAt(8);
    set.relatedUniqueIdentifier = stringAt(row, 9);
    if (!row.isNull(10)) set.thumbnailData = row.dataAt(10);
    set.contentModificationDate = dateAt(row, 11);
    set.metadataModificationDate = dateAt(row, 12);
    return item;
}

}  // namespace

bool SearchableIndex::isIndexingAvailable() { return gIndexingAvailable.load(); }
void SearchableIndex::setIndexingAvailable(bool available) { gIndexingAvailable.store(available); }

ns::String SearchableIndex::defaultIndexPath() {
    return ns::Sandbox::home().stringByAppendingPathComponent(u"System").stringByAppendingPathComponent(u"SearchIndex.sqlite");
}

// The path is worked out on every call, so a change of the sandbox home brings a new index at the
// new place. The former one is destroyed then, so a reference must not be kept across such a
// change.
SearchableIndex& SearchableIndex::defaultSearchableIndex() {
    static std::mutex guard;
    static std::unique_ptr<SearchableIndex> shared;
    std::lock_guard lock(guard);
    const ns::String path = defaultIndexPath();
    if (!shared || !shared->path().isEqualToString(path)) shared = std::make_unique<SearchableIndex>(path);
    return *shared;
}

// Only the path is stored; the file is opened by the first operation that needs it.
SearchableIndex::SearchableIndex(ns::String path) : path_(std::move(path)) {}
SearchableIndex::~SearchableIndex() = default;

// Opens the file on first use and returns the same connection afterwards. Callers hold mutex_,
// since database_ is tested and set here without a lock.
cd::SQLiteDatabase* SearchableIndex::database(ns::ErrorPtr* error) {
    if (database_) return database_.get();
    auto& files = ns::FileManager::defaultManager();
    const ns::String folder = path_.stringByDeletingLastPathComponent();
    // A failure to create the folder is not reported here; opening the file then fails and
    // supplies the error.
    if (!files.fileExistsAtPath(folder)) files.createDirectoryAtPath_withIntermediateDirectories_error(folder, true, nullptr);
    ns::ErrorPtr cause;
    auto opened = cd::SQLiteDatabase::open(path_.UTF8String(), true, &cause);
    std::string problem;
    if (opened && !opened->executeScript(cSchema, nullptr, &problem))
        cause = indexError(SearchableIndexErrorStore, ns::String(problem));
    if (!opened || !problem.empty()) {
        if (error) *error = storeError(cause);
        return nullptr;
    }
    // Stored only after the schema script, so when an error is returned above, the next call
    // starts again with opening the file.
    database_ = std::move(opened);
    return database_.get();
}

// The completion runs before the public method returns, on the same thread and with mutex_ still
// held, so it should be short and leave further index calls for later.
void SearchableIndex::finish(const Completion& completion, const ns::ErrorPtr& error) {
    if (completion) completion(error);
}

void SearchableIndex::indexSearchableItems(std::vector<SearchableItem> items, const Completion& completion) {
    std::lock_guard lock(mutex_);
    ns::ErrorPtr error;
    // Tested before the file is opened, so an unavailable index does not create one.
    if (!isIndexingAvailable()) return finish(completion, indexError(SearchableIndexErrorUnavailable, u"indexing is not available"));
    auto* db = database(&error);
    if (!db) return finish(completion, error);
    cd::SQLiteTransaction transaction(*db);
    // The steps are chained so that the first failure skips the rest: the commit is reached only
    // when the whole batch was written.
    if (!transaction.begin(&error) || !SearchableItemWriter(*db).write(std::move(items), &error) || !transaction.commit(&error))
        return finish(completion, storeError(error));
    finish(completion, nullptr);
}

// Deletes all rows whose column equals one of the values, in one transaction. The column name is
// pasted into the SQL, so it must be a literal from the code, as both callers pass; the values are
// bound. A value without a row is no error, and an empty list simply commits.
bool SearchableIndex::deleteWhere(const std::string& column, const std::vector<ns::String>& values, ns::ErrorPtr* error) {
    auto* db = database(error);
    if (!db) return false;
    ns::ErrorPtr cause;
    cd::SQLiteTransaction transaction(*db);
    // When the transaction cannot begin, the statement stays null, which skips the loop and leads
    // to the error branch.
    auto statement = transaction.begin(&cause) ? db->prepare("DELETE FROM items WHERE " + column + " = ?1", &cause) : nullptr;
    for (const ns::String& value : values) {
        if (!statement) break;
        // One prepared statement serves all values. SQLite rejects new bindings on a statement
        // that was stepped and not reset, so the reset comes first.
        statement->reset();
        statement->bind(1, value);
        // A DELETE yields no row, so the step's result does not tell success from failure; only
        // cause does.
        statement->step(&cause);
        if (cause) break;
    }
    if (!statement || cause || !transaction.commit(&cause)) {
        if (error) *error = storeError(cause);
        return false;
    }
    return true;
}

// The result of deleteWhere can be ignored because error stays null on success, and that is what
// the completion receives.
void SearchableIndex::deleteSearchableItemsWithIdentifiers(const std::vector<ns::String>& identifiers, const Completion& completion) {
    std::lock_guard lock(mutex_);
    ns::ErrorPtr error;
    if (!isIndexingAvailable()) error = indexError(SearchableIndexErrorUnavailable, u"indexing is not available");
    else deleteWhere("identifier", identifiers, &error);
    finish(completion, error);
}

// Domains are compared as whole text: deleting "mail" leaves items of "mail.inbox" in place.
void SearchableIndex::deleteSearchableItemsWithDomainIdentifiers(const std::vector<ns::String>& domains, const Completion& completion) {
    std::lock_guard lock(mutex_);
    ns::ErrorPtr error;
    if (!isIndexingAvailable()) error = indexError(SearchableIndexErrorUnavailable, u"indexing is not available");
    else deleteWhere("domain", domains, &error);
    finish(completion, error);
}

// Availability is not asked for, so the index can be emptied while indexing is off. As the table
// has a delete trigger, SQLite removes the rows one by one and the full-text entries go with them.
void SearchableIndex::deleteAllSearchableItems(const Completion& completion) {
    std::lock_guard lock(mutex_);
    ns::ErrorPtr error;
    // Without a database the error already comes wrapped from database(), so only a failed DELETE
    // is wrapped here.
    if (auto* db = database(&error); db && !db->execute("DELETE FROM items", &error)) error = storeError(error);
    finish(completion, error);
}

std::vector<SearchableIndexHit> SearchableIndex::search(const ns::String& query, int limit, ns::ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    SearchQuery::Problem problem = SearchQuery::Problem::None;
    const auto expression = SearchQuery::matchExpression(query, &problem);
    if (!expression) {
        if (error)
            *error = problem == SearchQuery::Problem::TooLong
                         ? indexError(SearchableIndexErrorQueryTooLong, u"query too long")
                         : indexError(SearchableIndexErrorEmptyQuery, u"empty query");
        return {};
    }
    ns::ErrorPtr cause;
    auto* db = database(error);
    if (!db) return {};
    // In SQLite, CROSS JOIN fixes the order of the loops: the full-text table is searched first
    // and items is then looked up by rowid for each hit. The snippet is cut from column 2,
    // text_content, with at most 12 tokens and brackets around the matched words.
    auto statement = db->prepare(
        "SELECT i.identifier, i.domain, i.title, i.description, "
        "snippet(items_fts, 2, '[', ']', '...', 12), i.content_modified "
        "FROM items_fts CROSS JOIN items i ON i.rowid = items_fts.rowid "
        "WHERE items_fts MATCH ?1 AND items_fts.rank MATCH 'bm25(10.0, 2.0, 1.0, 5.0)' ORDER BY items_fts.rank LIMIT ?2",
        &cause);
    // Ranked inside the full-text table (title, description, text and
    // keywords weighted 10, 2, 1, 5), so the limit stops the scan and the
    // snippets are made for the hits shown only.
    std::vector<SearchableIndexHit> hits;
    if (statement) {
        statement->bind(1, ns::String(*expression));
        // SQLite takes a negative LIMIT as no limit at all, so a negative value is turned into 0,
        // which gives no hits.
        statement->bind(2, ns::Id(static_cast<ns::Integer>(limit < 0 ? 0 : limit)));
        while (statement->step(&cause)) {
            hits.push_back({statement->stringAt(0), statement->stringAt(1), statement->stringAt(2), statement->stringAt(3),
                            statement->stringAt(4), dateAt(*statement, 5)});
        }
    }
    // An error midway discards the hits read so far, so a caller gets either the full list or an
    // empty one with the error.
    if (!statement || cause) {
        if (error) *error = storeError(cause);
        return {};
    }
    return hits;
}

std::vector<SearchableItem> SearchableIndex::allItems(ns::ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    auto* db = database(error);
    if (!db) return {};
    ns::ErrorPtr cause;
    // Identifiers are unique, so sorting by domain and then identifier gives the same order each
    // time. Full rows are loaded, thumbnails included.
    auto statement = db->prepare(std::string("SELECT ") + cSearchableItemColumns + " FROM items ORDER BY domain, identifier", &cause);
    std::vector<SearchableItem> items;
    while (statement && statement->step(&cause)) items.push_back(itemAt(*statement));
    if (!statement || cause) {
        if (error) *error = storeError(cause);
        return {};
    }
    return items;
}

// Nil has two meanings: with error set the store failed, while with error untouched no such item
// exists. A caller that needs the difference must pass in a null error.
std::optional<SearchableItem> SearchableIndex::itemWithIdentifier(const ns::String& identifier, ns::ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    auto* db = database(error);
    if (!db) return std::nullopt;
    ns::ErrorPtr cause;
    auto statement = db->prepare(std::string("SELECT ") + cSearchableItemColumns + " FROM items WHERE identifier = ?1", &cause);
    if (!statement) {
        if (error) *error = storeError(cause);
        return std::nullopt;
    }
    statement->bind(1, identifier);
    // The identifier column is UNIQUE, so one step finds the only possible row.
    if (statement->step(&cause)) return itemAt(*statement);
    if (cause && error) *error = storeError(cause);
    return std::nullopt;
}

}  // namespace svc
