// Saving: validation, will-save and did-save, and one transaction that writes
// every insert, update and delete.
#include "Platform/Data/ManagedObjectContext.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/LargeValues.hpp"
#include "Platform/Data/StoreEnvironment.hpp"
#include "Platform/Data/ValueTransformer.hpp"
#include "Platform/Foundation/Values/Format.hpp"

namespace cd {

namespace {

// Writes the context's pending changes to the store as one batch. Saving lets the objects react
// first, validates them, gives the new ones their primary keys, builds a row for each insert and
// update, and hands the whole list over; only when that succeeds do the objects take the rows as
// their saved state and the change sets empty. A failure on the way returns false with the sets
// kept, and keys already given are taken back, so the save can be tried again.
bool hasPartner(const ns::Id& value) { return value.array() ? !value.array()->empty() : !value.isNil(); }

}  // namespace

// Stops at the first problem and reports only that one. Inserted and updated objects are checked
// for missing required values; an empty to-many relationship is not one.
bool ManagedObjectContext::validate(ns::ErrorPtr* error) const {
    auto check = [&](const ManagedObjectPtr& o) {
        for (const auto& p : o->entity_->properties) {
            if (p.optional || p.toMany || !o->currentValue(p).isNil()) continue;
            if (error)
                *error = storeError(NSValidationMissingMandatoryPropertyError,
                                    ns::stringWithFormat("%@ is a required value of %@.", p.name, o->entity_->name));
            return false;
        }
        return true;
    };
    for (const auto& o : inserted_)
        if (!check(o)) return false;
    for (const auto& o : updated_)
        if (!check(o)) return false;
    // Deleted objects need no complete values. They are checked only for relationships whose rule
    // forbids the delete while a partner is set.
    for (const auto& o : deleted_) {
        for (const auto& p : o->entity_->properties) {
            if (!p.isRelationship || p.deleteRule != DeleteRule::Deny || !hasPartner(o->currentValue(p))) continue;
            if (error)
                *error = storeError(NSValidationRelationshipDeniedDeleteError,
                                    ns::stringWithFormat("%@ cannot be deleted while %@ is set.", o->entity_->name, p.name));
            return false;
        }
    }
    return true;
}

// Builds the row to write from an object's current values. The keys of new objects must be set
// before, since a relationship is stored as its partner's key.
std::optional<StoredRow> ManagedObjectContext::rowForSave(const ManagedObject& object, ns::ErrorPtr* error) const {
    // One slot for every property, so that a property's index fits directly. Slots that are
    // skipped below stay nil.
    StoredRow row{object.primaryKey_, std::vector<ns::Id>(object.entity_->properties.size())};
    for (const auto& p : object.entity_->properties) {
        if (!p.hasColumn()) continue;
        // The index is checked against both lists first, as they can be shorter than the list of
        // properties.
        if ((p.index < object.undecoded_.size() && object.undecoded_[p.index]) ||
            (p.index < object.unreadable_.size() && object.unreadable_[p.index])) {
            // Never read, or unreadable and not set since: stored as it was,
            // so that a save for another change does not turn a damaged value
            // into none, and the pieces a later repair could read stay.
            row.values[p.index] = object.row_.values[p.index];
            continue;
        }
        const ns::Id& value = object.values_[p.index];
        if (value.isNil()) continue;
        if (p.isRelationship) {
            auto partner = value.objectAs<ManagedObject>();
            // A partner without a key, or one being deleted, leaves the column nil, so no row
            // points at a row that will not be there.
            if (partner && partner->primaryKey_ && !partner->deleted_) row.values[p.index] = partner->primaryKey_;
        } else if (p.attributeType == AttributeType::Transformable) {
            auto transformer = transformerForAttribute(p);
            if (!transformer) {
                if (error)
                    *error = storeError(NSPersistentStoreSaveError,
                                        ns::stringWithFormat("The value of %@.%@ could not be stored.", object.entity_->name,
                                                             p.name));
                return std::nullopt;
            }
            // Made as the store writes it: a long text is never archived whole.
            row.values[p.index] = ns::Id(std::make_shared<PendingTransformedValue>(
                value, std::move(transformer), ns::stringWithFormat("%@.%@", object.entity_->name, p.name)));
        } else {
            // Bytes kept in pieces and still held unchanged stay where they are.
            const ns::Id* stored = p.index < object.row_.values.size() ? &object.row_.values[p.index] : nullptr;
            auto reference = stored ? stored->objectAs<LargeValueReference>() : nullptr;
            row.values[p.index] = reference && value.data() && reference->isHeldBy(*value.data()) ? *stored : value;
        }
    }
    return row;
}

// Returns true at once when there is nothing to save. Pending changes are processed before that
// question, or recent edits could be missed.
bool ManagedObjectContext::save(ns::ErrorPtr* error) {
    checkThread();
    processPendingChanges();
    if (!hasChanges()) return true;
    if (auto failure = testing::takeSaveFailure()) {
        if (error) *error = *failure;
        return false;
    }
    auto s = store();
    if (!s) {
        if (error)
            *error = storeError(NSPersistentStoreSaveError,
                                u"This context's coordinator has no persistent stores. It cannot perform a save operation.");
        return false;
    }
    auto self = shared_from_this();
    postNotification(NSManagedObjectContextWillSaveNotification, self, {});
    for (const auto& o : inserted_) o->willSave();
    for (const auto& o : updated_) o->willSave();
    for (const auto& o : deleted_) o->willSave();
    processPendingChanges();  // changes made by will-save observers
    // Validated only after the will-save calls, so that values set by them are checked too.
    if (!validate(error)) return false;

    // New objects get their rows first so that relationships between them can be written.
    if (!s->beginAllocation(error)) return false;
    // Every new object gets its key before the first row is built. If A and B are both new and A
    // refers to B, A's row needs B's key, whichever of the two comes first.
    for (const auto& o : inserted_) o->primaryKey_ = s->allocatePrimaryKey(*o->entity_);
    // Sets the keys back to 0, which stands for "no row yet", and gives up the allocation, for
    // each failure from here on.
    auto undoKeys = [&] {
        for (const auto& o : inserted_) o->primaryKey_ = 0;
        s->abandonAllocation();
    };
    std::vector<PersistentStore::Change> changes;
    changes.reserve(inserted_.size() + updated_.size() + deleted_.size());
    // Inserts go into the list before updates, and deletes follow; the loops after the write count
    // on this order.
    for (auto [list, kind] : {std::pair{&inserted_, PersistentStore::Change::Kind::Insert},
                              std::pair{&updated_, PersistentStore::Change::Kind::Update}}) {
        for (const auto& o : *list) {
            auto row = rowForSave(*o, error);
            if (!row) {
                undoKeys();
                return false;
            }
            changes.push_back({kind, o->entity_, std::move(*row)});
        }
    }
    // A delete carries only the key, with no values.
    for (const auto& o : deleted_) changes.push_back({PersistentStore::Change::Kind::Delete, o->entity_, {o->primaryKey_, {}}});
    if (!s->applyChanges(changes, error)) {
        undoKeys();
        return false;
    }

    // Written: the rows are now the objects' saved state.
    size_t next = 0;
    for (const auto& o : inserted_) {
        o->row_ = std::move(changes[next++].row);
        o->rowLoaded_ = true;
        o->inserted_ = false;
        // Registered under its new key, so that a lookup by that key finds this same object.
        registered_[o->entity_].emplace(o->primaryKey_, o);
    }
    for (const auto& o : updated_) {
        o->row_ = std::move(changes[next++].row);
        o->updated_ = false;
    }
    for (const auto& o : deleted_) {
        registered_[o->entity_].erase(o->primaryKey_);
        detach(*o);
    }
    // Taken from the sets before they are cleared, as observers are told what was saved.
    ns::Dictionary userInfo;
    userInfo.setObject_forKey(inserted_.asArray(), NSInsertedObjectsKey);
    userInfo.setObject_forKey(updated_.asArray(), NSUpdatedObjectsKey);
    userInfo.setObject_forKey(deleted_.asArray(), NSDeletedObjectsKey);
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    // Posted after the sets are empty, so an observer that asks the context finds these changes no
    // longer pending.
    postNotification(NSManagedObjectContextDidSaveNotification, self, userInfo);
    return true;
}

}  // namespace cd
