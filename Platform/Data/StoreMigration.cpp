// Planning of inferred migrations as table rebuilds.
#include "Platform/Data/StoreMigration.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/SQLiteDatabase.hpp"
#include "Platform/Data/StoreSchema.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <set>

namespace cd {

namespace {

// Tables are rebuilt under this name; model names cannot start with "Z_".
const ns::String kMigrationTable = u"Z_MIGRATION";

// Boolean and UnsignedInteger64 are left out on purpose of the rule in compatible: Integer16 to
// Integer64 can be migrated, Integer64 to UnsignedInteger64 cannot.
bool isSignedInteger(AttributeType t) {
    return t == AttributeType::Integer16 || t == AttributeType::Integer32 || t == AttributeType::Integer64;
}

// An equal name wins over the renaming identifier, which is consulted only when the old model has
// no entity of the new name. Null means the entity is new.
const EntityDescription* sourceEntity(const ManagedObjectModel& from, const EntityDescription& entity) {
    if (auto same = from.entityNamed(entity.name)) return same;
    if (!entity.renamingIdentifier.isEmpty()) return from.entityNamed(entity.renamingIdentifier);
    return nullptr;
}

const PropertyDescription* sourceProperty(const EntityDescription& source, const PropertyDescription& property) {
    if (auto same = source.propertyNamed(property.name)) return same;
    if (!property.renamingIdentifier.isEmpty()) return source.propertyNamed(property.renamingIdentifier);
    return nullptr;
}

// Attributes must keep their type, except that signed integers may change width, since they share
// the INTEGER column type and their values copy over as they are. Relationships need only agree on
// whether they have a column.
bool compatible(const PropertyDescription& from, const PropertyDescription& to) {
    if (from.isRelationship != to.isRelationship) return false;
    if (to.isRelationship) return from.hasColumn() == to.hasColumn();
    return from.attributeType == to.attributeType ||
           (isSignedInteger(from.attributeType) && isSignedInteger(to.attributeType));
}

}  // namespace

std::optional<std::vector<MigrationStep>> inferMigration(const ManagedObjectModel& from, const ManagedObjectModel& to,
                                                         ns::ErrorPtr* error) {
    auto fail = [&](const ns::String& message) -> std::optional<std::vector<MigrationStep>> {
        if (error) *error = storeError(NSMigrationError, message);
        return std::nullopt;
    };
    std::vector<MigrationStep> steps;
    // Old entities that some new entity continues; the loop at the end drops the tables of the
    // others.
    std::set<const EntityDescription*> mappedSources;
    for (const auto& entityPtr : to.entities()) {
        const EntityDescription& entity = *entityPtr;
        const EntityDescription* source = sourceEntity(from, entity);
        if (!source) {
            steps.push_back({createTableSQL(entity, entity.name), {}});
            continue;
        }
        mappedSources.insert(source);
        std::string targetColumns = "Z_PK, Z_OPT", sourceColumns = "Z_PK, Z_OPT";
        std::vector<MigrationStep> defaults;
        // Stays true only if table name, column count, column names and column order all match, in
        // which case the table is left alone. Old columns (a, b) against new ones (b, a) already
        // force a rebuild.
        bool unchanged = source->name == entity.name;
        auto sourceColumnsList = columnProperties(*source);
        auto targetColumnsList = columnProperties(entity);
        unchanged = unchanged && sourceColumnsList.size() == targetColumnsList.size();
        for (size_t i = 0; i < targetColumnsList.size(); ++i) {
            const PropertyDescription& property = *targetColumnsList[i];
            const PropertyDescription* old = sourceProperty(*source, property);
            if (old && !compatible(*old, property))
                return fail(ns::stringWithFormat("The property %@.%@ changed its kind; it cannot be migrated.", entity.name,
                                                 property.name));
            if (!old) {
                unchanged = false;
                // Rows already in the table would have no value for such a property, so the whole
                // plan is given up.
                if (!property.optional && property.defaultValue.isNil())
                    return fail(ns::stringWithFormat("The new property %@.%@ is mandatory and has no default value.",
                                                     entity.name, property.name));
                // Runs after the rows are copied and has no WHERE, so every copied row gets the
                // default. A new optional property without one is simply missing from the INSERT
                // and stays NULL.
                if (!property.defaultValue.isNil())
                    defaults.push_back({"UPDATE " + quoteIdentifier(kMigrationTable) + " SET " +
                                            quoteIdentifier(property.name) + " = ?",
                                        {property.defaultValue}});
                continue;
            }
            // The index is in range because of the short circuit: when the two lists differ in
            // length, unchanged is already false and sourceColumnsList[i] is not evaluated.
            unchanged = unchanged && old->name == property.name && sourceColumnsList[i] == old;
            // Both lists grow together, so positions pair up: a property "name" renamed from
            // "title" adds "name" to the target columns and "title" to the source columns.
            targetColumns += ", " + quoteIdentifier(property.name);
            sourceColumns += ", " + quoteIdentifier(old->name);
        }
        if (unchanged) continue;
        // The order of the steps is fixed: create the new table, copy the rows, fill in defaults,
        // drop the old table, rename. An entity that keeps its name can take it over only once the
        // old table is gone, and the working name must be free again for the next entity.
        steps.push_back({createTableSQL(entity, kMigrationTable), {}});
        steps.push_back({"INSERT INTO " + quoteIdentifier(kMigrationTable) + " (" + targetColumns + ") SELECT " +
                             sourceColumns + " FROM " + quoteIdentifier(source->name),
                         {}});
        for (auto& step : defaults) steps.push_back(std::move(step));
        steps.push_back({"DROP TABLE " + quoteIdentifier(source->name), {}});
        steps.push_back({"ALTER TABLE " + quoteIdentifier(kMigrationTable) + " RENAME TO " + quoteIdentifier(entity.name), {}});
    }
    // Old entities without a successor lose their table and its rows. This comes last, after every
    // copy has read its source.
    for (const auto& source : from.entities())
        if (!mappedSources.count(source.get())) steps.push_back({"DROP TABLE " + quoteIdentifier(source->name), {}});
    return steps;
}

}  // namespace cd
