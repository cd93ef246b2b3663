// Entities of an object model: their attributes and relationships as the
// model resource describes them, linked to each other once loaded.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <memory>
#include <vector>

namespace cd {

class ManagedObject;
class ManagedObjectContext;

enum class AttributeType { Integer16, Integer32, Integer64, UnsignedInteger64, Boolean, Double, String, Date, Binary,
                           Transformable };

enum class DeleteRule { Nullify, Cascade, Deny, NoAction };

class EntityDescription;

// One attribute or relationship. Relationships point at their destination
// entity and their inverse once the model is linked.
struct PropertyDescription {
    ns::String name;
    bool isRelationship = false;
    bool optional = true;
    ns::String renamingIdentifier;       // earlier name, for inferred migration
    // attributes
    AttributeType attributeType = AttributeType::String;
    ns::Id defaultValue;
    ns::String valueTransformerName;     // transformable only; empty: the keyed-archive transformer
    std::vector<ns::String> allowedClasses;  // classes the keyed-archive transformer may decode
    // relationships
    ns::String destinationEntityName;
    ns::String inverseName;
    bool toMany = false;
    DeleteRule deleteRule = DeleteRule::Nullify;
    const EntityDescription* destination = nullptr;
    const PropertyDescription* inverse = nullptr;

    std::size_t index = 0;               // position in the entity's property list
    // Attributes and to-one relationships have a column; to-many ones are
    // read through their inverse's column.
    bool hasColumn() const { return !isRelationship || !toMany; }
};

class EntityDescription {
public:
    ns::String name;
    ns::String managedObjectClassName;
    ns::String renamingIdentifier;
    std::vector<PropertyDescription> properties;

    // Null when the entity has no such property.
    const PropertyDescription* propertyNamed(const ns::String& propertyName) const;

    // The entity of that name in the context's model; null when there is none
    // or the context has no model.
    static const EntityDescription* entityForName_inManagedObjectContext(const ns::String& entityName,
                                                                          const std::shared_ptr<ManagedObjectContext>& context);
    // A new object of the entity, inserted into the context. An entity the
    // model does not know raises NSInternalInconsistencyException (a
    // programming error, as on the platform).
    static std::shared_ptr<ManagedObject> insertNewObjectForEntityForName_inManagedObjectContext(
        const ns::String& entityName, const std::shared_ptr<ManagedObjectContext>& context);
};

}  // namespace cd
