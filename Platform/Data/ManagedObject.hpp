// Objects of an object store. Each belongs to one context, stands for one row
// of its entity, and is a fault until a property is first read or written:
// a fault holds the row as fetched (predicates and sorts read it without
// firing the fault) and loads it into its values when it fires.
//
// Entity classes derive from ManagedObject, register themselves with
// CD_ENTITY (EntityRegistry.hpp) and read their properties through the typed
// accessors, e.g.
//   std::optional<ns::Integer> pIndex() const { return integerForKey(u"pIndex"); }
#pragma once

#include "Platform/Data/EntityDescription.hpp"
#include "Platform/Data/ObjectList.hpp"
#include "Platform/Data/StoreSchema.hpp"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace cd {

class ManagedObjectContext;
class ManagedObjectModel;

// Identifies an object: its entity and row, or a temporary number until its
// first save gives it a row.
struct ManagedObjectID {
    const EntityDescription* entity = nullptr;
    ns::Integer primaryKey = 0;    // 0 while temporary
    ns::UInteger temporaryNumber = 0;
    bool isTemporaryID() const { return primaryKey == 0; }
    friend bool operator==(const ManagedObjectID&, const ManagedObjectID&) = default;
};

class ManagedObject : public ns::Object {
public:
    ManagedObject();
    ~ManagedObject() override;

    const EntityDescription& entity() const { return *entity_; }
    ManagedObjectID objectID() const { return {entity_, primaryKey_, temporaryNumber_}; }
    std::shared_ptr<ManagedObjectContext> managedObjectContext() const { return context_.lock(); }

    bool isInserted() const { return inserted_; }
    bool isUpdated() const { return updated_; }
    bool isDeleted() const { return deleted_; }
    bool isFault() const { return fault_; }
    bool hasChanges() const { return inserted_ || updated_ || deleted_; }
    // Properties whose value differs from the last saved row (all set ones for a new object).
    ns::Dictionary changedValues() const;

    // Key-value access by property name; fires the fault. To-one
    // relationships answer the object, to-many ones an array of objects.
    // Unknown keys raise NSUnknownKeyException; a value of the wrong kind
    // raises NSInvalidArgumentException. Setting a relationship keeps its
    // inverse in step.
    ns::Id valueForKey(const ns::String& key) const override;
    void setValue_forKey(const ns::Id& value, const ns::String& key) override;

    // The value without firing the fault: what predicates and sorts read.
    ns::Id peekValueForKey(const ns::String& key) const;
    // Whether the stored value of the key could not be read: its row holds
    // one, but its bytes kept in pieces are gone or unreadable, or its
    // archive gives no object; the key then reads as nil. False once the key
    // is set again. Fires the fault and reads the value.
    bool isStoredValueUnreadableForKey(const ns::String& key) const;

    // --- typed accessors for entity classes
    std::optional<ns::Integer> integerForKey(const ns::String& key) const;
    std::optional<ns::UInteger> unsignedIntegerForKey(const ns::String& key) const;
    std::optional<double> doubleForKey(const ns::String& key) const;
    std::optional<bool> boolForKey(const ns::String& key) const;
    std::optional<ns::String> stringForKey(const ns::String& key) const;
    std::optional<ns::Date> dateForKey(const ns::String& key) const;
    std::optional<ns::Data> dataForKey(const ns::String& key) const;
    template <class T> std::shared_ptr<T> objectForKey(const ns::String& key) const {
        return std::dynamic_pointer_cast<T>(valueForKey(key).object());
    }
    template <class T> std::vector<std::shared_ptr<T>> objectsForKey(const ns::String& key) const {
        std::vector<std::shared_ptr<T>> out;
        if (auto items = valueForKey(key).array())
            for (const auto& item : *items)
                if (auto object = item.objectAs<T>()) out.push_back(object);
        return out;
    }

    // --- hooks for entity classes
    virtual void awakeFromInsert() {}
    virtual void awakeFromFetch() {}
    virtual void willSave() {}
    virtual void prepareForDeletion() {}

    ns::String description() const override;

private:
    friend class ManagedObjectContext;
    friend class ObjectGraph;

    const PropertyDescription& property(const ns::String& key) const;
    void fireFault() const;
    ns::Id currentValue(const PropertyDescription& property) const;
    void storeValue(const PropertyDescription& property, ns::Id value);
    // The to-many relationship as a list being edited item by item (made
    // from its array), and its array again once it is read.
    ObjectList& toManyList(const PropertyDescription& property);
    void settleToMany(const PropertyDescription& property) const;

    std::shared_ptr<const ManagedObjectModel> model_;  // keeps entity_ alive
    const EntityDescription* entity_ = nullptr;
    std::weak_ptr<ManagedObjectContext> context_;
    ns::Integer primaryKey_ = 0;
    ns::UInteger temporaryNumber_ = 0;

    mutable bool fault_ = false;
    mutable bool rowLoaded_ = false;           // a fault may be waiting for its row too
    mutable StoredRow row_;                    // the row as last read or saved
    // Current values when not a fault: attributes in memory form (transformable
    // ones decoded), to-one relationships as objects, to-many ones as arrays
    // (nil until first computed).
    mutable std::vector<ns::Id> values_;
    mutable std::vector<bool> toManyLoaded_;
    // To-many relationships with items added or removed since last read, by
    // property index: their values_ entry is stale until settled, so that a
    // bulk insert or delete does not copy the array once per item.
    mutable std::unordered_map<size_t, ObjectList> toManyEdits_;
    // Transformable attributes still in their stored bytes (row_), and values
    // kept in pieces (LargeValues.hpp) not read yet: decoded on first read. Firing a fault for one plain attribute must not unarchive
    // every object the row holds, and an attribute never read is saved back
    // as the bytes it was read from.
    mutable std::vector<bool> undecoded_;
    // Values of the row that were there but read as nil (see isStoredValueUnreadableForKey).
    mutable std::vector<bool> unreadable_;
    bool inserted_ = false;
    bool updated_ = false;
    bool deleted_ = false;
};

using ManagedObjectPtr = std::shared_ptr<ManagedObject>;

}  // namespace cd
