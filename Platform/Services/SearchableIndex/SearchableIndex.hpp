// The system's searchable index: what apps offer to the system search. It
// lives outside the app's own data, in one SQLite file of the device
// (System/SearchIndex.sqlite beside the home's folders), with a full-text
// index (FTS5, diacritics folded) over the title, description, text and
// keywords of each item. Apps add, replace and delete items; the system
// search (here: the host) queries it, ranked by relevance with the title
// weighted most.
//
// Completions are called before the call returns, with nil or the error.
//
// Example:
//   auto& index = svc::SearchableIndex::defaultSearchableIndex();
//   index.indexSearchableItems({item}, [](const ns::ErrorPtr& error) { ... });
//   auto hits = index.search(u"letter", 20, &error);
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Services/SearchableIndex/SearchableItem.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace cd {
class SQLiteDatabase;
}

namespace svc {

// Error domain of the index; codes below.
inline const ns::String SearchableIndexErrorDomain = u"SearchableIndexErrorDomain";
enum SearchableIndexErrorCode : ns::Integer {
    SearchableIndexErrorUnavailable = -1000,
    SearchableIndexErrorStore = -1001,
    SearchableIndexErrorEmptyQuery = -1002,
    SearchableIndexErrorQueryTooLong = -1003,
};

class SearchableIndex {
public:
    using Completion = ns::Block<void(const ns::ErrorPtr& error)>;

    // The device's index, over the file of the current home; reopened when
    // the home changes.
    static SearchableIndex& defaultSearchableIndex();
    // Whether the device can index (a test switches it off); YES by default.
    static bool isIndexingAvailable();
    static void setIndexingAvailable(bool available);
    // home/System/SearchIndex.sqlite.
    static ns::String defaultIndexPath();

    // An index over its own file (benchmarks, tests).
    explicit SearchableIndex(ns::String path);
    ~SearchableIndex();
    SearchableIndex(const SearchableIndex&) = delete;
    SearchableIndex& operator=(const SearchableIndex&) = delete;

    // Adds the items, replacing items of the same id. Items handed over
    // (moved in) give their texts to the index's rows instead of a copy.
    void indexSearchableItems(std::vector<SearchableItem> items, const Completion& completion = nullptr);
    void deleteSearchableItemsWithIdentifiers(const std::vector<ns::String>& identifiers, const Completion& completion = nullptr);
    void deleteSearchableItemsWithDomainIdentifiers(const std::vector<ns::String>& domains,
                                                    const Completion& completion = nullptr);
    void deleteAllSearchableItems(const Completion& completion = nullptr);

    // ---- the system search's side
    // The query is plain words (SearchQuery); at most `limit` hits, best first.
    // Empty with an error for an empty or too long query or a store failure.
    std::vector<SearchableIndexHit> search(const ns::String& query, int limit, ns::ErrorPtr* error);
    // Every item, by domain and id.
    std::vector<SearchableItem> allItems(ns::ErrorPtr* error);
    std::optional<SearchableItem> itemWithIdentifier(const ns::String& identifier, ns::ErrorPtr* error);

    const ns::String& path() const { return path_; }

private:
    cd::SQLiteDatabase* database(ns::ErrorPtr* error);
    bool deleteWhere(const std::string& column, const std::vector<ns::String>& values, ns::ErrorPtr* error);
    void finish(const Completion& completion, const ns::ErrorPtr& error);

    ns::String path_;
    std::unique_ptr<cd::SQLiteDatabase> database_;
    std::recursive_mutex mutex_;
};

}  // namespace svc
