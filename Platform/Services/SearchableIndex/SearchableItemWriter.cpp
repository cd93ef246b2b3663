// Kept rows, replaced rows and moved rows of a batch write.
#include "Platform/Services/SearchableIndex/SearchableItemWriter.hpp"

#include "Platform/Data/SQLiteDatabase.hpp"

#include <climits>
#include <set>

namespace svc {

namespace {

ns::Id optionalDate(const std::optional<ns::Date>& date) { return date ? ns::Id(*date) : ns::Id(); }

// The item's values in the order of cSearchableItemColumns; the searched ones are 3 to 6.
// The text moves into its row: a document's whole text is not held twice.
std::vector<ns::Id> rowValues(SearchableItem& item) {
    auto& set = item.attributeSet;
    std::vector<ns::Id> row;
    row.reserve(13);
    row.emplace_back(item.uniqueIdentifier);
    row.emplace_back(item.domainIdentifier);
    row.emplace_back(set.contentType);
    row.emplace_back(set.title);
    row.emplace_back(set.contentDescription);
    row.push_back(set.textContent ? ns::Id(std::move(*set.textContent)) : ns::Id());
    set.textContent.reset();
    row.emplace_back(ns::String::componentsJoinedByString(set.keywords, u"\n"));
    row.emplace_back(set.creator);
    row.emplace_back(set.fileSize);
    row.emplace_back(set.relatedUniqueIdentifier);
    row.emplace_back(set.thumbnailData);
    row.push_back(optionalDate(set.contentModificationDate));
    row.push_back(optionalDate(set.metadataModificationDate));
    return row;
}

// Binds the values at `columns` of `values` to ?1, ?2 and on.
void bindColumns(cd::SQLiteStatement& statement, const std::vector<ns::Id>& values, std::initializer_list<std::size_t> columns) {
    int position = 1;
    for (std::size_t column : columns) statement.bind(position++, values[column]);
}

}  // namespace

std::vector<SearchableItemWriter::RowID> SearchableItemWriter::keptRows(const Rows& values, std::vector<RowID>* movedBelow,
                                                                        ns::ErrorPtr* error) {
    std::vector<RowID> kept;
    // The row of the item's id when its searched columns hold exactly the
    // item's (IS: NULL equals NULL only, text compares byte for byte).
    auto same = database_.prepare("SELECT rowid FROM items WHERE identifier = ?1 AND title IS ?2 AND description IS ?3 "
                                  "AND text_content IS ?4 AND keywords IS ?5",
                                  error);
    if (!same) return {};
    for (const auto& row : values) {
        same->reset();
        bindColumns(*same, row, {0, 3, 4, 5, 6});
        if (!same->step(error)) break;
        const RowID found = same->integerAt(0);
        // Rows out of batch order (or an id given twice) end the kept run.
        if (!kept.empty() && found <= kept.back()) break;
        kept.push_back(found);
    }
    if (kept.empty() || *error) return {};

    // Every other row above the first kept one has to go below it, which is
    // worth it only while they are fewer than the rows kept.
    std::set<ns::String> batch;
    for (const auto& row : values) batch.insert(*row[0].string());
    auto others = [&](const char* sql, std::size_t most, std::vector<RowID>* rows) {
        auto statement = database_.prepare(sql, error);
        if (!statement) return false;
        statement->bind(1, ns::Id(static_cast<ns::Integer>(kept.front())));
        while (rows->size() < most && statement->step(error))
            if (!batch.contains(statement->stringAt(1))) rows->push_back(statement->integerAt(0));
        return !*error;
    };
    if (!others("SELECT rowid, identifier FROM items WHERE rowid > ?1 ORDER BY rowid", kept.size(), movedBelow)) return {};
    if (movedBelow->size() >= kept.size()) {
        movedBelow->clear();
        return {};
    }
    // They go just below it, above the highest other row there; the rows of
    // the batch between the two are replaced before the move, so free.
    std::vector<RowID> floor;
    if (!others("SELECT rowid, identifier FROM items WHERE rowid < ?1 ORDER BY rowid DESC", 1, &floor)) return {};
    const RowID lowest = floor.empty() ? LLONG_MIN : floor.front();
    const auto room = static_cast<unsigned long long>(kept.front()) - static_cast<unsigned long long>(lowest) - 1;
    if (room < movedBelow->size()) {
        movedBelow->clear();
        return {};
    }
    return kept;
}

bool SearchableItemWriter::updateKept(const std::vector<ns::Id>& values, ns::ErrorPtr* error) {
    auto update = database_.prepare("UPDATE items SET domain = ?2, content_type = ?3, creator = ?4, file_size = ?5, "
                                    "related_identifier = ?6, thumbnail = ?7, content_modified = ?8, metadata_modified = ?9 "
                                    "WHERE identifier = ?1",
                                    error);
    if (!update) return false;
    bindColumns(*update, values, {0, 1, 2, 7, 8, 9, 10, 11, 12});
    update->step(error);
    return !*error;
}

bool SearchableItemWriter::replace(const std::vector<ns::Id>& values, ns::ErrorPtr* error) {
    if (!database_.execute("DELETE FROM items WHERE identifier = ?1", {values[0]}, error)) return false;
    return database_.execute(std::string("INSERT INTO items(") + cSearchableItemColumns +
                                 ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                             values, error);
}

// No trigger follows a change of rowid, so the full-text entry is taken out
// and put back by hand around it.
bool SearchableItemWriter::move(RowID from, RowID to, ns::ErrorPtr* error) {
    const ns::Id source(static_cast<ns::Integer>(from));
    const ns::Id target(static_cast<ns::Integer>(to));
    return database_.execute("INSERT INTO items_fts(items_fts, rowid, title, description, text_content, keywords) "
                             "SELECT 'delete', rowid, title, description, text_content, keywords FROM items WHERE rowid = ?1",
                             {source}, error) &&
           database_.execute("UPDATE items SET rowid = ?2 WHERE rowid = ?1", {source, target}, error) &&
           database_.execute("INSERT INTO items_fts(rowid, title, description, text_content, keywords) "
                             "SELECT rowid, title, description, text_content, keywords FROM items WHERE rowid = ?1",
                             {target}, error);
}

bool SearchableItemWriter::write(std::vector<SearchableItem> items, ns::ErrorPtr* error) {
    Rows values;
    values.reserve(items.size());
    for (SearchableItem& item : items) values.push_back(rowValues(item));
    std::vector<RowID> moved;
    const std::vector<RowID> kept = keptRows(values, &moved, error);
    if (*error) return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool done = i < kept.size() ? updateKept(values[i], error) : replace(values[i], error);
        if (!done) return false;
    }
    RowID to = kept.empty() ? 0 : kept.front() - static_cast<RowID>(moved.size());
    for (RowID from : moved)
        if (!move(from, to++, error)) return false;
    return true;
}

}  // namespace svc
