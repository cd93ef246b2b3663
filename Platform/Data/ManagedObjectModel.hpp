// Object models loaded at run time from a model resource: a "Name.momd"
// folder with "VersionInfo.json" ({"current": "Name 2"}) and one JSON file per
// model version ("Name 2.json"), or a single version file.
//
// A version file:
//   {"entities": [{"name": "VLNPage", "renamingIdentifier": "Page",
//     "attributes": [{"name": "pIndex", "type": "int64", "optional": true, "default": 0}],
//     "relationships": [{"name": "pDocument", "destination": "VLNDocument",
//                        "inverse": "pPage", "toMany": false, "deleteRule": "nullify"}]}]}
// Attribute types: int16 int32 int64 uint64 bool double string date binary
// transformable (stored as a keyed archive that decodes only the classes of
// "allowedClasses", or through a "valueTransformerName"). Delete rules:
// nullify cascade deny noAction. Names are plain identifiers (they become
// table and column names); many-to-many relationships are not offered.
#pragma once

#include "Platform/Data/EntityDescription.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <memory>
#include <string>
#include <vector>

namespace cd {

class ManagedObjectModel final : public ns::Object {
public:
    // Nil and an error (NSCocoaErrorDomain 260 missing, 259 unreadable) when
    // the resource cannot be loaded.
    static std::shared_ptr<ManagedObjectModel> initWithContentsOfURL(const ns::String& path, ns::ErrorPtr* error = nullptr);
    // One model version from its JSON text.
    static std::shared_ptr<ManagedObjectModel> modelWithJSON(std::string_view json, ns::ErrorPtr* error = nullptr);

    const std::vector<std::unique_ptr<EntityDescription>>& entities() const { return entities_; }
    // Null when the model has no such entity.
    const EntityDescription* entityNamed(const ns::String& name) const;

    // The tables the model needs, as canonical JSON; stores keep it to
    // recognise their model (and as the source of a migration).
    const std::string& canonicalJSON() const { return canonicalJSON_; }
    bool isCompatibleWithStoreModel(const ManagedObjectModel& other) const { return canonicalJSON_ == other.canonicalJSON_; }

    ns::String className() const override { return u"NSManagedObjectModel"; }

private:
    std::vector<std::unique_ptr<EntityDescription>> entities_;
    std::string canonicalJSON_;
};

using ManagedObjectModelPtr = std::shared_ptr<const ManagedObjectModel>;

}  // namespace cd
