// Table layout of entities and the conversion of rows.
#include "Platform/Data/StoreSchema.hpp"

#include "Platform/Data/LargeValues.hpp"
#include "Platform/Data/SQLiteDatabase.hpp"

namespace cd {

namespace {

// Integers of each width, booleans and relationships all fall to INTEGER; readRow uses the
// property's type to turn the number back into the right value.
const char* columnType(const PropertyDescription& p) {
    if (p.isRelationship) return "INTEGER";
    switch (p.attributeType) {
    case AttributeType::Double:
    case AttributeType::Date: return "REAL";
    case AttributeType::String: return "TEXT";
    case AttributeType::Binary:
    case AttributeType::Transformable: return "BLOB";
    default: return "INTEGER";
    }
}

}  // namespace

// The order of this list is the column order that createTableSQL, selectRowsSQL and readRow all
// rely on. The pointers refer into the entity, which must outlive them and keep its properties
// unchanged.
std::vector<const PropertyDescription*> columnProperties(const EntityDescription& entity) {
    std::vector<const PropertyDescription*> out;
    for (const auto& p : entity.properties)
        if (p.hasColumn()) out.push_back(&p);
    return out;
}

// The table name is separate from the entity so that a migration can build under a temporary name.
// A String "name" and a Double "size" give: (Z_PK INTEGER PRIMARY KEY, Z_OPT INTEGER, "name" TEXT,
// "size" REAL).
std::string createTableSQL(const EntityDescription& entity, const ns::String& tableName) {
    std::string sql = "CREATE TABLE " + quoteIdentifier(tableName) + " (Z_PK INTEGER PRIMARY KEY, Z_OPT INTEGER";
    for (const auto* p : columnProperties(entity)) sql += ", " + quoteIdentifier(p->name) + " " + columnType(*p);
    return sql + ")";
}

// Z_OPT is not selected, so properties start at result column 1. The suffix is appended as it
// stands, unquoted, and must be valid SQL after the table name.
std::string selectRowsSQL(const EntityDescription& entity, const std::string& suffix) {
    std::string sql = "SELECT Z_PK";
    for (const auto* p : columnProperties(entity)) sql += ", " + quoteIdentifier(p->name);
    sql += " FROM " + quoteIdentifier(entity.name);
    if (!suffix.empty()) sql += " " + suffix;
    return sql;
}

// The statement must stand on a row of selectRowsSQL for the same entity, as columns are read
// purely by position.
StoredRow readRow(const EntityDescription& entity, const SQLiteStatement& statement) {
    StoredRow row;
    row.primaryKey = statement.integerAt(0);
    row.values.resize(entity.properties.size());
    int column = 1;
    for (const auto* p : columnProperties(entity)) {
        int c = column++;
        // The column counter has already moved on, so skipping a NULL leaves the value nil without
        // shifting the columns after it.
        if (statement.isNull(c)) continue;
        // Values are placed by property index, not by column. If the second of three properties
        // has no column, the third is read from column 2 but stored at its own index.
        ns::Id& value = row.values[p->index];
        if (p->isRelationship) {
            value = statement.integerAt(c);
            continue;
        }
        switch (p->attributeType) {
        // SQLite integers are signed, so values in the upper half are stored as negative numbers;
        // the cast turns a stored -1 back into the largest unsigned value.
        case AttributeType::UnsignedInteger64: value = static_cast<ns::UInteger>(statement.integerAt(c)); break;
        case AttributeType::Boolean: value = statement.integerAt(c) != 0; break;
        case AttributeType::Double: value = statement.doubleAt(c); break;
        case AttributeType::Date: value = ns::Date::dateWithTimeIntervalSinceReferenceDate(statement.doubleAt(c)); break;
        case AttributeType::String: value = statement.stringAt(c); break;
        case AttributeType::Binary:
        case AttributeType::Transformable:
            // A number stands for a value kept in pieces, read when first used.
            value = statement.isInteger(c) ? ns::Id(std::make_shared<LargeValueReference>(statement.integerAt(c)))
                                           : ns::Id(statement.dataAt(c));
            break;
        default: value = statement.integerAt(c); break;
        }
    }
    return row;
}

}  // namespace cd
