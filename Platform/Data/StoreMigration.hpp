// Inferred (lightweight) migration between two versions of a model: entities
// and properties are matched by name or renaming identifier; new entities get
// tables, new optional attributes (or ones with a default) get columns,
// removed ones are dropped, renamed ones are copied. Anything else (a changed
// type, a new mandatory attribute without a default) cannot be inferred.
#pragma once

#include "Platform/Data/ManagedObjectModel.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cd {

struct MigrationStep {
    std::string sql;
    std::vector<ns::Id> values;  // bound in order
};

// The statements that turn tables of `from` into tables of `to`; nil and an
// NSMigrationError when the change cannot be inferred. Nothing is run here.
std::optional<std::vector<MigrationStep>> inferMigration(const ManagedObjectModel& from, const ManagedObjectModel& to,
                                                         ns::ErrorPtr* error);

}  // namespace cd
