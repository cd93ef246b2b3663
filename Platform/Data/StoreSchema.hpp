// How entities map to SQLite tables: one table per entity named like it,
// Z_PK and Z_OPT, then one column per attribute and per to-one relationship
// (the partner's Z_PK). Rows travel between the store and the context as
// StoredRow values indexed like the entity's properties.
#pragma once

#include "Platform/Data/EntityDescription.hpp"

#include <string>
#include <vector>

namespace cd {

class SQLiteStatement;

struct StoredRow {
    ns::Integer primaryKey = 0;
    // One value per property of the entity: attributes as stored (transformable
    // ones as their archived bytes; a value kept in pieces as its
    // LargeValueReference, LargeValues.hpp), to-one relationships as the
    // partner's primary key, to-many relationships nil.
    std::vector<ns::Id> values;
};

// The properties that have a column, in column order.
std::vector<const PropertyDescription*> columnProperties(const EntityDescription& entity);
std::string createTableSQL(const EntityDescription& entity, const ns::String& tableName);
// "SELECT Z_PK, <columns> FROM <table>" followed by `suffix`.
std::string selectRowsSQL(const EntityDescription& entity, const std::string& suffix = {});
// Reads a row selected by selectRowsSQL.
StoredRow readRow(const EntityDescription& entity, const SQLiteStatement& statement);

}  // namespace cd
