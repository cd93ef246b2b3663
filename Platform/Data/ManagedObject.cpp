// Property access of stored objects: faults, value kinds, and relationships
// whose inverses follow every change.
#include "Platform/Data/ManagedObject.hpp"

#include "Platform/Data/LargeValues.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Data/PersistentStore.hpp"
#include "Platform/Data/ValueTransformer.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>

namespace cd {

namespace {

// Marked noreturn because raise throws, which lets coerce end with a call to it and no return.
// Callers reach it before they store anything, so the object keeps its old value.
[[noreturn]] void wrongKind(const EntityDescription& entity, const PropertyDescription& p, const ns::Id& value) {
    ns::Exception::raise(ns::NSInvalidArgumentException,
                         ns::stringWithFormat("Unacceptable type of value for property: property = \"%@\"; entity = %@; "
                                              "value = %@",
                                              p.name, entity.name, value));
}

// The value in the form the property keeps; raises for a value of the wrong kind.
ns::Id coerce(const EntityDescription& entity, const PropertyDescription& p, const ns::Id& value) {
    // Nil clears an attribute of whatever type, so it passes before the type is looked at.
    if (value.isNil()) return value;
    switch (p.attributeType) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        // The number is rebuilt in the attribute's own type, so 1 set on a Double attribute is
        // held as 1.0. A value that is no number breaks out of the switch to wrongKind.
        if (value.isNumber()) return ns::Id(value.integerValue());
        break;
    case AttributeType::UnsignedInteger64:
        // Kept apart from the signed types because numbers from 2^63 up do not fit a signed 64-bit
        // integer.
        if (value.isNumber()) return ns::Id(value.unsignedIntegerValue());
        break;
    case AttributeType::Boolean:
        if (value.isNumber()) return ns::Id(value.boolValue());
        break;
    case AttributeType::Double:
        if (value.isNumber()) return ns::Id(value.doubleValue());
        break;
    case AttributeType::String:
        if (value.string()) return value;
        break;
    case AttributeType::Date:
        if (value.date()) return value;
        break;
    case AttributeType::Binary:
        if (value.data()) return value;
        break;
    // No kind is refused here; whether the value can be turned into bytes shows when it is written
    // to the store.
    case AttributeType::Transformable: return value;
    }
    wrongKind(entity, p, value);
}

}  // namespace

ManagedObject::ManagedObject() = default;
ManagedObject::~ManagedObject() = default;

const PropertyDescription& ManagedObject::property(const ns::String& key) const {
    const PropertyDescription* p = entity_ ? entity_->propertyNamed(key) : nullptr;
    // An object without an entity takes this path too. The raise is what keeps the dereference
    // below from meeting a null pointer.
    if (!p) ns::Object::valueForKey(key);  // raises NSUnknownKeyException
    return *p;
}

ns::String ManagedObject::description() const {
    // Looks at the flags without firing the fault, so printing an object does not load its row.
    return ns::stringWithFormat("<%@: #%lu> (entity: %@; %@)", className(), hash(), entity_ ? entity_->name : ns::String(),
                                fault_ ? "fault" : (deleted_ ? "deleted" : "data"));
}

// Friend of ManagedObject and of its context: stored values and the two-sided
// updates of relationships.
class ObjectGraph {
public:
    // Raw stored value of a property as an in-memory value (no firing).
    static ns::Id decodeStored(const std::shared_ptr<ManagedObjectContext>& context, const PropertyDescription& p,
                           const ns::Id& raw) {
    if (raw.isNil()) return raw;
    if (p.isRelationship) {
        // A to-many relationship is worked out by computeToMany from the rows that point here, so
        // it has no raw value to decode.
        if (!context || p.toMany) return ns::Id();
        // The partner comes back registered but usually still a fault. Its own row is not loaded
        // here, so objects that point at each other in a ring do not load one another endlessly.
        return ns::Id(context->objectForRow(*p.destination, raw.integerValue()));
    }
    if (auto reference = raw.objectAs<LargeValueReference>()) {
        auto store = context ? context->store() : nullptr;
        // Bytes still in memory are preferred to a read of the pieces. Either way they go through
        // this function once more as plain data: a binary value then falls through to the last
        // return, a transformable one is unarchived. Without bytes the value is nil, which
        // currentValue takes as unreadable.
        std::optional<ns::Data> bytes = reference->heldBytes();
        if (!bytes && store) bytes = store->readLargeValue(reference->number());
        return bytes ? decodeStored(context, p, ns::Id(std::move(*bytes))) : ns::Id();
    }
    if (p.attributeType == AttributeType::Transformable) {
        auto transformer = transformerForAttribute(p);
        return transformer && raw.data() ? transformer->reverseTransformedValue(*raw.data()) : ns::Id();
    }
    return raw;
    }

    static void setToOne(ManagedObject& self, const PropertyDescription& p, const ManagedObjectPtr& target);
    static void setToMany(ManagedObject& self, const PropertyDescription& p, const ns::Array& targets);

private:
    static void removeFromToMany(ManagedObject& owner, const PropertyDescription& p, const ManagedObjectPtr& item);
    static void addToToMany(ManagedObject& owner, const PropertyDescription& p, const ManagedObjectPtr& item);
};

void ManagedObject::fireFault() const {
    // Const because plain reads fire faults, which is why the fields filled here are mutable.
    // Whatever values_ held is replaced by the row's values, unsaved edits included; rollback
    // relies on that.
    if (!fault_) return;
    auto context = context_.lock();
    // peekValueForKey may have loaded the row already, in which case the store is not asked again.
    if (!rowLoaded_ && context) context->loadRow(*this);
    values_.assign(entity_->properties.size(), ns::Id());
    toManyEdits_.clear();
    toManyLoaded_.assign(entity_->properties.size(), false);
    undecoded_.assign(entity_->properties.size(), false);
    unreadable_.assign(entity_->properties.size(), false);
    for (const auto& p : entity_->properties) {
        // A detached object has an empty row, so its properties stay nil.
        if (p.index >= row_.values.size()) continue;
        // Archived values, and bytes kept in pieces, are read when first used.
        const ns::Id& raw = row_.values[p.index];
        if (!p.isRelationship && !raw.isNil() &&
            (p.attributeType == AttributeType::Transformable || raw.objectAs<LargeValueReference>()))
            undecoded_[p.index] = true;
        else
            values_[p.index] = ObjectGraph::decodeStored(context, p, row_.values[p.index]);
    }
    // Cleared before the hook runs: an awakeFromFetch that reads a property comes back to
    // fireFault and would otherwise recurse without end.
    fault_ = false;
    const_cast<ManagedObject*>(this)->awakeFromFetch();
}

ObjectList& ManagedObject::toManyList(const PropertyDescription& p) {
    // The list is made from the array on the first edit and reused until settleToMany or
    // storeValue drops it. The relationship must be loaded already, since a list started from a
    // nil entry would hold the edited items alone.
    auto [edit, made] = toManyEdits_.try_emplace(p.index);
    if (made) {
        if (auto items = values_[p.index].array())
            for (const auto& item : *items) edit->second.add(item.objectAs<ManagedObject>());
    }
    return edit->second;
}

void ManagedObject::settleToMany(const PropertyDescription& p) const {
    // After a thousand items are added one by one, the next read builds the array once, here.
    // Erasing the edit makes the array the current form again, and a later edit starts a new list
    // from it.
    auto edit = toManyEdits_.find(p.index);
    if (edit == toManyEdits_.end()) return;
    values_[p.index] = ns::Id(edit->second.asArray());
    toManyEdits_.erase(edit);
}

// The object must not be a fault. Pending to-many edits are settled first, then a value left in
// its stored form is decoded, and an unloaded to-many relationship is computed; the result is kept
// in values_ for later reads.
ns::Id ManagedObject::currentValue(const PropertyDescription& p) const {
    if (p.toMany) settleToMany(p);
    if (p.index < undecoded_.size() && undecoded_[p.index]) {
        ns::Id& raw = row_.values[p.index];
        values_[p.index] = ObjectGraph::decodeStored(context_.lock(), p, raw);
        undecoded_[p.index] = false;
        // fireFault sets undecoded_ just for values the row really holds, so nil after decoding
        // means that the value was there but could not be read.
        if (values_[p.index].isNil() && p.index < unreadable_.size()) unreadable_[p.index] = true;
        // The row remembers the bytes read, so that a save while they are
        // unchanged binds their number instead of writing them again.
        auto reference = raw.objectAs<LargeValueReference>();
        // Binary only: a transformable value is held as its decoded object, not as the stored
        // bytes, so there is no storage to remember.
        if (reference && p.attributeType == AttributeType::Binary && values_[p.index].data())
            raw = ns::Id(std::make_shared<LargeValueReference>(reference->number(), values_[p.index].data()->storage()));
    }
    if (p.isRelationship && p.toMany && !toManyLoaded_[p.index]) {
        auto context = context_.lock();
        // Without a context there is nothing to search, and the relationship reads as empty.
        values_[p.index] = context ? ns::Id(context->computeToMany(*this, p)) : ns::Id(ns::Array());
        toManyLoaded_[p.index] = true;
    }
    return values_[p.index];
}

void ManagedObject::storeValue(const PropertyDescription& p, ns::Id value) {
    // The fault must fire before the value is set; fired later, it would overwrite the new value
    // with the row's. This method neither checks the kind nor touches the inverse, which is left
    // to its callers.
    fireFault();
    // A list left here would be settled over the new array at the next read.
    toManyEdits_.erase(p.index);
    values_[p.index] = std::move(value);
    // Otherwise the next read would decode the row's old value over the new one.
    undecoded_[p.index] = false;
    if (p.index < unreadable_.size()) unreadable_[p.index] = false;
    // Marks the given array as the answer, so that currentValue does not compute it afresh.
    if (p.toMany) toManyLoaded_[p.index] = true;
    if (auto context = context_.lock()) context->markUpdated(*this);
}

ns::Id ManagedObject::peekValueForKey(const ns::String& key) const {
    const PropertyDescription& p = property(key);
    if (!fault_) return currentValue(p);
    auto context = context_.lock();
    // Loads the row but leaves the object a fault: values_ stays unfilled and awakeFromFetch is
    // not called. What is decoded below is not kept, so each peek at an archived attribute
    // unarchives it again.
    if (!rowLoaded_ && context) context->loadRow(*this);
    if (p.toMany) return context ? ns::Id(context->computeToMany(*this, p)) : ns::Id(ns::Array());
    return p.index < row_.values.size() ? ObjectGraph::decodeStored(context, p, row_.values[p.index]) : ns::Id();
}

bool ManagedObject::isStoredValueUnreadableForKey(const ns::String& key) const {
    const PropertyDescription& p = property(key);
    fireFault();
    // The mark is set while decoding, so the value has to be read before the mark means anything.
    currentValue(p);
    return p.index < unreadable_.size() && unreadable_[p.index];
}

ns::Id ManagedObject::valueForKey(const ns::String& key) const {
    const PropertyDescription& p = property(key);
    fireFault();
    return currentValue(p);
}

ns::Dictionary ManagedObject::changedValues() const {
    ns::Dictionary changes;
    if (fault_) return changes;
    auto context = context_.lock();
    for (const auto& p : entity_->properties) {
        // To-many relationships are left out because a change to one is stored in the to-one
        // column of its items.
        if (p.toMany || undecoded_[p.index]) continue;  // never read, so unchanged
        ns::Id now = values_[p.index];
        // A new object is compared with nil, so a default value it still holds is reported as a
        // change. For a saved object, a value set and then set back is not reported, though
        // isUpdated stays true.
        ns::Id saved = inserted_ || p.index >= row_.values.size() ? ns::Id() : ObjectGraph::decodeStored(context, p, row_.values[p.index]);
        if (!now.isEqual(saved)) changes.insert_or_assign(p.name, now);
    }
    return changes;
}

// --- relationships ---------------------------------------------------------

namespace {

ManagedObjectPtr asObject(const ns::Id& value) { return value.objectAs<ManagedObject>(); }

}  // namespace

// Links self to target and repairs up to three other ends. With one-to-one links A-X and B-Y,
// setting A to Y stores Y in A, clears X, clears B, and stores A in Y. The other ends are written
// with storeValue, not setToOne, so the repair does not call itself.
void ObjectGraph::setToOne(ManagedObject& self, const PropertyDescription& p, const ManagedObjectPtr& target) {
    self.fireFault();
    ManagedObjectPtr old = asObject(self.currentValue(p));
    // Setting the same partner again marks nothing as updated.
    if (old == target) return;
    self.storeValue(p, ns::Id(target));
    const PropertyDescription* inverse = p.inverse;
    if (!inverse) return;
    auto me = std::static_pointer_cast<ManagedObject>(self.shared_from_this());
    if (old) {
        if (inverse->toMany) removeFromToMany(*old, *inverse, me);
        else old->storeValue(*inverse, ns::Id());
    }
    if (target) {
        if (inverse->toMany) {
            addToToMany(*target, *inverse, me);
        } else {
            target->fireFault();
            ManagedObjectPtr previous = asObject(target->currentValue(*inverse));
            // Had previous been me, clearing it would undo the link stored above.
            if (previous && previous != me) previous->storeValue(p, ns::Id());
            target->storeValue(*inverse, ns::Id(me));
        }
    }
}

void ObjectGraph::setToMany(ManagedObject& self, const PropertyDescription& p, const ns::Array& targets) {
    self.fireFault();
    // A copy, because each setToOne below edits this same relationship through the inverse. From
    // [A, B] to [B, C], A's link is cleared, B is left alone and C is pointed at self. The
    // relationship needs an inverse, as the links are changed through it.
    ns::Array current = *self.currentValue(p).array();
    auto me = std::static_pointer_cast<ManagedObject>(self.shared_from_this());
    for (const ns::Id& item : current)
        if (!targets.containsObject(item)) setToOne(*asObject(item), *p.inverse, nullptr);
    for (const ns::Id& item : targets)
        if (!current.containsObject(item)) setToOne(*asObject(item), *p.inverse, me);
    // Stored last so that the result has the order of targets, and so that the edits gathered by
    // the loops are dropped.
    self.storeValue(p, ns::Id(targets));
}

void ObjectGraph::removeFromToMany(ManagedObject& owner, const PropertyDescription& p, const ManagedObjectPtr& item) {
    owner.fireFault();
    // If the list was never computed there is nothing to edit: the item's own link has already
    // changed, and computeToMany will go by that. The owner is marked updated in both cases.
    if (owner.toManyLoaded_[p.index]) {
        owner.toManyList(p).remove(item.get());
        if (auto context = owner.context_.lock()) context->markUpdated(owner);
    } else if (auto context = owner.context_.lock()) {
        context->markUpdated(owner);
    }
}
void ObjectGraph::addToToMany(ManagedObject& owner, const PropertyDescription& p, const ManagedObjectPtr& item) {
    owner.fireFault();
    if (owner.toManyLoaded_[p.index]) {
        owner.toManyList(p).add(item);
        if (auto context = owner.context_.lock()) context->markUpdated(owner);
    } else if (auto context = owner.context_.lock()) {
        context->markUpdated(owner);
    }
}

void ManagedObject::setValue_forKey(const ns::Id& value, const ns::String& key) {
    const PropertyDescription& p = property(key);
    if (!p.isRelationship) {
        storeValue(p, coerce(*entity_, p, value));
        return;
    }
    auto context = context_.lock();
    auto checkMember = [&](const ns::Id& item) {
        auto object = asObject(item);
        // Entities are compared by address, so a member must be of exactly the destination entity
        // and must live in this object's context.
        if (!object || object->managedObjectContext() != context || &object->entity() != p.destination) wrongKind(*entity_, p, item);
        return object;
    };
    if (!p.toMany) {
        ObjectGraph::setToOne(*this, p, value.isNil() ? nullptr : checkMember(value));
        return;
    }
    ns::Array targets;
    if (auto items = value.array()) {
        // The whole array is checked before setToMany changes a link, so one wrong member leaves
        // the relationship as it was. Nil counts as an empty array.
        for (const auto& item : *items) checkMember(item);
        targets = *items;
    } else if (!value.isNil()) {
        wrongKind(*entity_, p, value);
    }
    ObjectGraph::setToMany(*this, p, targets);
}

// --- typed accessors -------------------------------------------------------

std::optional<ns::Integer> ManagedObject::integerForKey(const ns::String& key) const {
    // Nil and values of another kind both answer nullopt, so a caller can tell a missing number
    // from 0. The accessors below follow the same pattern.
    ns::Id v = valueForKey(key);
    return v.isNumber() ? std::optional(v.integerValue()) : std::nullopt;
}
std::optional<ns::UInteger> ManagedObject::unsignedIntegerForKey(const ns::String& key) const {
    ns::Id v = valueForKey(key);
    return v.isNumber() ? std::optional(v.unsignedIntegerValue()) : std::nullopt;
}
std::optional<double> ManagedObject::doubleForKey(const ns::String& key) const {
    ns::Id v = valueForKey(key);
    return v.isNumber() ? std::optional(v.doubleValue()) : std::nullopt;
}
std::optional<bool> ManagedObject::boolForKey(const ns::String& key) const {
    ns::Id v = valueForKey(key);
    return v.isNumber() ? std::optional(v.boolValue()) : std::nullopt;
}
std::optional<ns::String> ManagedObject::stringForKey(const ns::String& key) const { return valueForKey(key).stringValue(); }
std::optional<ns::Date> ManagedObject::dateForKey(const ns::String& key) const {
    ns::Id v = valueForKey(key);
    return v.date() ? std::optional(*v.date()) : std::nullopt;
}
std::optional<ns::Data> ManagedObject::dataForKey(const ns::String& key) const {
    ns::Id v = valueForKey(key);
    return v.data() ? std::optional(*v.data()) : std::nullopt;
}

}  // namespace cd
