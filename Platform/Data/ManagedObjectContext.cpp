// The context's objects and their changes: insertion, deletion with delete
// rules, rollback, reset and the objects-did-change notification.
#include "Platform/Data/ManagedObjectContext.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/EntityRegistry.hpp"
#include "Platform/Data/StoreEnvironment.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>
#include <utility>

namespace cd {

// Objects held elsewhere outlive the context; reset detaches them, and they then read as nil.
ManagedObjectContext::~ManagedObjectContext() { reset(); }

void ManagedObjectContext::checkThread() const {
    if (concurrencyType_ == MainQueueConcurrencyType) NS_ASSERT_MAIN_THREAD();
}

PersistentStorePtr ManagedObjectContext::store() const {
    // Just the first store of the coordinator is used; a context without one works, but has no
    // rows to load.
    if (!coordinator_ || coordinator_->persistentStores().empty()) return nullptr;
    return coordinator_->persistentStores().front();
}

std::vector<ManagedObjectPtr> ManagedObjectContext::registeredObjects() const {
    // Unsaved objects come first, then those with a row, faults included. Objects marked deleted
    // are not filtered out.
    std::vector<ManagedObjectPtr> out(inserted_.objects());
    for (const auto& [entity, rows] : registered_)
        for (const auto& [key, object] : rows) out.push_back(object);
    return out;
}

const EntityDescription* EntityDescription::entityForName_inManagedObjectContext(const ns::String& entityName,
                                                                                 const std::shared_ptr<ManagedObjectContext>& context) {
    auto model = context ? context->model() : nullptr;
    return model ? model->entityNamed(entityName) : nullptr;
}

std::shared_ptr<ManagedObject> EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext(
    const ns::String& entityName, const std::shared_ptr<ManagedObjectContext>& context) {
    const EntityDescription* entity = entityForName_inManagedObjectContext(entityName, context);
    // A null context or one without a model ends here too, so context is not null at the insert
    // below.
    if (!entity)
        ns::Exception::raise(ns::NSInternalInconsistencyException,
                             ns::stringWithFormat("+entityForName: could not locate an entity named '%@' in this model.",
                                                  entityName));
    return context->insertNewObject(*entity);
}

ManagedObjectPtr ManagedObjectContext::insertNewObject(const EntityDescription& entity) {
    checkThread();
    ManagedObjectPtr object = makeManagedObject(entity.managedObjectClassName);
    object->model_ = model();
    object->entity_ = &entity;
    object->context_ = std::static_pointer_cast<ManagedObjectContext>(shared_from_this());
    // Tells new objects apart in their ManagedObjectID while their primary key is still 0.
    object->temporaryNumber_ = nextTemporaryNumber_++;
    object->values_.assign(entity.properties.size(), ns::Id());
    object->toManyLoaded_.assign(entity.properties.size(), false);
    object->undecoded_.assign(entity.properties.size(), false);
    object->unreadable_.assign(entity.properties.size(), false);
    for (const auto& p : entity.properties) {
        // Defaults are written straight into values_, without storeValue, as the object is still
        // being set up. A to-many relationship starts loaded and empty because no object can point
        // at this one yet.
        if (!p.isRelationship) object->values_[p.index] = p.defaultValue;
        else if (p.toMany) {
            object->values_[p.index] = ns::Id(ns::Array());
            object->toManyLoaded_[p.index] = true;
        }
    }
    // Set before the hook, so that properties assigned in awakeFromInsert do not also list the
    // object as updated: markUpdated returns at once for an inserted one.
    object->inserted_ = true;
    inserted_.add(object);
    object->awakeFromInsert();
    noteChange(Change::Inserted, object);
    return object;
}

ManagedObjectPtr ManagedObjectContext::objectForRow(const EntityDescription& entity, ns::Integer primaryKey) {
    auto& rows = registered_[&entity];
    auto found = rows.find(primaryKey);
    // One row has one object per context, so pointers can be compared to tell whether two links
    // lead to the same row.
    if (found != rows.end()) return found->second;
    ManagedObjectPtr object = makeManagedObject(entity.managedObjectClassName);
    object->model_ = model();
    object->entity_ = &entity;
    object->context_ = std::static_pointer_cast<ManagedObjectContext>(shared_from_this());
    object->primaryKey_ = primaryKey;
    // The store is not asked here, so an object can be made for a key whose row does not exist;
    // loadRow then finds nothing.
    object->fault_ = true;
    rows.emplace(primaryKey, object);
    return object;
}

void ManagedObjectContext::loadRow(const ManagedObject& object) {
    auto s = store();
    std::optional<StoredRow> row = s && object.primaryKey_ ? s->fetchRow(*object.entity_, object.primaryKey_) : std::nullopt;
    // With no store, no key or no such row, the object gets an empty row, widened below to one nil
    // per property. Its attributes then read as nil instead of failing.
    object.row_ = row ? std::move(*row) : StoredRow{object.primaryKey_, {}};
    object.row_.values.resize(object.entity_->properties.size());
    // Set even when nothing was found, so the store is asked once.
    object.rowLoaded_ = true;
}

ns::Array ManagedObjectContext::computeToMany(const ManagedObject& owner, const PropertyDescription& relationship) {
    const PropertyDescription& inverse = *relationship.inverse;
    const EntityDescription& destination = *relationship.destination;
    // Must not be asked of a fault, whose values_ may be empty or stale; the callers below test
    // fault_ first, and inserted objects are filled when made.
    auto pointsAtOwner = [&](const ManagedObject& o) { return o.values_[inverse.index].object().get() == &owner; };
    ns::Array result;
    auto add = [&](const ManagedObjectPtr& o) {
        // A deleted object's row can remain in the store until a save, so it is skipped by its
        // flag. The look-up in result is needed because a loaded saved object can be met in both
        // passes.
        if (!o->deleted_ && !result.containsObject(ns::Id(o))) result.push_back(ns::Id(o));
    };
    // Saved rows that point at the owner, unless a loaded object now says otherwise ...
    if (auto s = store(); s && owner.primaryKey_) {
        // Suppose rows 1, 2 and 3 point at the owner in the store, 2 is loaded and was moved
        // elsewhere, and loaded 8 was moved here. This pass adds 1 and 3, the next one 8. A fault
        // has no edits in memory, so the store's word is taken for it.
        for (ns::Integer key : s->primaryKeysReferencing(destination, inverse, owner.primaryKey_)) {
            ManagedObjectPtr o = objectForRow(destination, key);
            if (o->fault_ || pointsAtOwner(*o)) add(o);
        }
    }
    // ... and loaded or new objects that point at it now.
    for (const auto& [key, o] : registered_[&destination])
        if (!o->fault_ && pointsAtOwner(*o)) add(o);
    for (const auto& o : inserted_)
        if (o->entity_ == &destination && pointsAtOwner(*o)) add(o);
    return result;
}

void ManagedObjectContext::markUpdated(ManagedObject& object) {
    // An object already inserted or deleted is in a list of its own and must not be in updated_ as
    // well. For an updated one the work is done.
    if (object.inserted_ || object.deleted_ || object.updated_) return;
    object.updated_ = true;
    auto pointer = std::static_pointer_cast<ManagedObject>(object.shared_from_this());
    updated_.add(pointer);
    noteChange(Change::Updated, pointer);
}

void ManagedObjectContext::noteChange(Change change, const ManagedObjectPtr& object) {
    if (change == Change::Deleted) {
        // An object is deleted once (until a save or rollback forgets it), so
        // the list needs no look-ups and is kept as the array the notification
        // carries, filled while the object is at hand; one inserted in this
        // turn is no longer reported as inserted.
        changedInserted_.remove(object.get());
        changedDeleted_.push_back(ns::Id(object));
    } else {
        (change == Change::Inserted ? changedInserted_ : changedUpdated_).add(object);
    }
    // The first change of a turn schedules the notification, and later ones join its lists.
    if (endOfTurnScheduled_) return;
    // Held weakly, so a scheduled call does not keep the context alive; if it is gone by then,
    // nothing happens.
    std::weak_ptr<ManagedObjectContext> weak = std::static_pointer_cast<ManagedObjectContext>(shared_from_this());
    endOfTurnScheduled_ = true;
    scheduleAtEndOfTurn([weak] {
        if (auto context = weak.lock()) context->processPendingChanges();
    });
}

void ManagedObjectContext::processPendingChanges() {
    // Cleared first, so that a change made by an observer of the notification schedules a turn of
    // its own.
    endOfTurnScheduled_ = false;
    if (changedInserted_.empty() && changedUpdated_.empty() && changedDeleted_.empty()) return;
    ns::Dictionary userInfo;
    if (!changedInserted_.empty()) userInfo.setObject_forKey(changedInserted_.asArray(), NSInsertedObjectsKey);
    if (!changedUpdated_.empty()) userInfo.setObject_forKey(changedUpdated_.asArray(), NSUpdatedObjectsKey);
    if (!changedDeleted_.empty()) userInfo.setObject_forKey(std::exchange(changedDeleted_, {}), NSDeletedObjectsKey);
    // The lists are emptied before posting: changes that observers make then go into the next
    // notification instead of being wiped.
    changedInserted_.clear();
    changedUpdated_.clear();
    changedDeleted_.clear();
    postNotification(NSManagedObjectContextObjectsDidChangeNotification, shared_from_this(), userInfo);
}

void ManagedObjectContext::deleteObject(const ManagedObjectPtr& object) {
    checkThread();
    // Cascades are walked with a stack of our own: a chain of a million
    // linked objects must not exhaust the thread's stack. Partners are
    // deleted depth first, in the order of their relationships.
    std::vector<ManagedObjectPtr> pending{object};
    while (!pending.empty()) {
        ManagedObjectPtr next = std::move(pending.back());
        pending.pop_back();
        std::vector<ManagedObjectPtr> cascade = deleteOneObject(next);
        // Pushed in reverse because the stack gives back the last one first. For partners [A, B],
        // B goes in before A, so A and everything A cascades to are deleted before B.
        pending.insert(pending.end(), cascade.rbegin(), cascade.rend());
    }
}

std::vector<ManagedObjectPtr> ManagedObjectContext::deleteOneObject(const ManagedObjectPtr& object) {
    // The deleted_ test is what ends cascades that run in a ring or reach an object twice. Objects
    // of another context, and detached ones, are left alone.
    if (!object || object->deleted_ || object->managedObjectContext().get() != this) return {};
    object->fireFault();
    object->prepareForDeletion();
    std::vector<ManagedObjectPtr> cascade;
    for (const auto& p : object->entity_->properties) {
        if (!p.isRelationship || p.deleteRule == DeleteRule::NoAction || p.deleteRule == DeleteRule::Deny) continue;
        ns::Id current = object->currentValue(p);
        // Partners are noted before the link is cleared below, since afterwards they could not be
        // found from here. They are returned to the caller, not deleted here.
        if (p.deleteRule == DeleteRule::Cascade) {
            if (auto items = current.array())
                for (const auto& item : *items) cascade.push_back(item.objectAs<ManagedObject>());
            else if (auto partner = current.objectAs<ManagedObject>())
                cascade.push_back(partner);
        }
        // Goes through the setter so that the other ends of the links let go of this object too.
        object->setValue_forKey(p.toMany ? ns::Id(ns::Array()) : ns::Id(), p.name);
    }
    // Clearing the links above may have marked the object updated; it must end up in the deleted
    // list alone.
    updated_.remove(object.get());
    object->updated_ = false;
    object->deleted_ = true;
    if (object->inserted_) {
        // Never saved: it simply leaves the context.
        object->inserted_ = false;
        inserted_.remove(object.get());
    } else {
        deleted_.add(object);
    }
    noteChange(Change::Deleted, object);
    return cascade;
}

void ManagedObjectContext::detach(ManagedObject& object) {
    object.context_.reset();
    object.values_.clear();
    object.toManyEdits_.clear();
    object.toManyLoaded_.clear();
    object.undecoded_.clear();
    object.unreadable_.clear();
    object.row_.values.clear();
    object.fault_ = true;
    // An empty row that counts as loaded keeps a later read from looking for one, and the
    // properties come out nil. The entity stays usable, because model_ is not released.
    object.rowLoaded_ = true;
    object.inserted_ = object.updated_ = false;
}

void ManagedObjectContext::forgetChanges() {
    // Empties the lists but not the flags on the objects, which the callers reset first. A
    // notification already scheduled still runs, finds the lists empty and posts nothing.
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    changedInserted_.clear();
    changedUpdated_.clear();
    changedDeleted_.clear();
}

void ManagedObjectContext::rollback() {
    // New objects have no saved row to return to, so they leave the context.
    for (const auto& o : inserted_) detach(*o);
    for (const auto& [entity, rows] : registered_) {
        for (const auto& [key, o] : rows) {
            o->updated_ = o->deleted_ = false;
            // A fault holds no edited values, so there is nothing to restore.
            if (o->fault_) continue;
            // Saved values come back; the object stays loaded.
            o->fault_ = true;
            // Decodes the row already in memory, calls awakeFromFetch again, and leaves to-many
            // relationships to be computed at their next read.
            o->fireFault();
        }
    }
    forgetChanges();
}

void ManagedObjectContext::reset() {
    // Detached before the lists are cleared, since callers may still hold these objects. Unsaved
    // changes are lost, and a later fetch of the same row makes a new object.
    for (const auto& o : inserted_) detach(*o);
    for (const auto& [entity, rows] : registered_)
        for (const auto& [key, o] : rows) detach(*o);
    registered_.clear();
    forgetChanges();
}

}  // namespace cd
