// The index's write of a batch of items, inside the caller's transaction.
//
// A batch leaves the index as deleting and inserting each item in turn
// would: every item holds the values given, and the rows of the batch follow
// every other row, in batch order (the full-text ranking answers ties in row
// order, so this order is part of what a search answers). Tokenising is what
// costs, so the writer keeps the full-text entries of items whose searched
// text (title, description, text, keywords) is unchanged and already in that
// order, changing only their other columns: an app that offers the same
// documents at every run writes them again almost for free. The few other
// rows that stand in the way are moved below them instead.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Services/SearchableIndex/SearchableItem.hpp"

#include <vector>

namespace cd {
class SQLiteDatabase;
}

namespace svc {

// The columns of an item row, in the order items are read and written.
inline constexpr const char* cSearchableItemColumns =
    "identifier, domain, content_type, title, description, text_content, keywords, creator, file_size, "
    "related_identifier, thumbnail, content_modified, metadata_modified";

class SearchableItemWriter {
public:
    explicit SearchableItemWriter(cd::SQLiteDatabase& database) : database_(database) {}

    // False with the store's error in `error` (never null); the caller's
    // transaction then rolls back. The items' values move into the rows.
    bool write(std::vector<SearchableItem> items, ns::ErrorPtr* error);

private:
    using RowID = long long;
    // Each item's column values, in the order of cSearchableItemColumns.
    using Rows = std::vector<std::vector<ns::Id>>;
    // Rows of the batch's first items, kept where they are; empty when none
    // can be. `movedBelow`: the other rows that have to go below them.
    std::vector<RowID> keptRows(const Rows& values, std::vector<RowID>* movedBelow, ns::ErrorPtr* error);
    bool updateKept(const std::vector<ns::Id>& values, ns::ErrorPtr* error);
    bool replace(const std::vector<ns::Id>& values, ns::ErrorPtr* error);
    bool move(RowID from, RowID to, ns::ErrorPtr* error);

    cd::SQLiteDatabase& database_;
};

}  // namespace svc
