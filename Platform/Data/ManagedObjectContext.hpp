// A context on the main thread: the objects the app works with, their
// unsaved changes, fetches that see those changes, and saves that write them
// in one transaction. One object per row per context (identity map).
//
// Notifications on the default centre: objects-did-change at the end of the
// main run-loop turn in which objects changed, will-save and did-save, each
// with the context as sender and the changed objects under
// NSInsertedObjectsKey, NSUpdatedObjectsKey and NSDeletedObjectsKey.
#pragma once

#include "Platform/Data/FetchRequest.hpp"
#include "Platform/Data/ManagedObject.hpp"
#include "Platform/Data/ObjectList.hpp"
#include "Platform/Data/PersistentStoreCoordinator.hpp"

#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace cd {

class ManagedObjectContext final : public ns::Object {
public:
    enum ConcurrencyType { MainQueueConcurrencyType, PrivateQueueConcurrencyType };

    explicit ManagedObjectContext(ConcurrencyType type = MainQueueConcurrencyType) : concurrencyType_(type) {}
    static std::shared_ptr<ManagedObjectContext> initWithConcurrencyType(ConcurrencyType type) {
        return std::make_shared<ManagedObjectContext>(type);
    }
    ~ManagedObjectContext() override;

    void setPersistentStoreCoordinator(PersistentStoreCoordinatorPtr coordinator) { coordinator_ = std::move(coordinator); }
    const PersistentStoreCoordinatorPtr& persistentStoreCoordinator() const { return coordinator_; }
    ConcurrencyType concurrencyType() const { return concurrencyType_; }

    // --- changes
    // Objects are created with EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext.
    void deleteObject(const ManagedObjectPtr& object);
    bool hasChanges() const { return !inserted_.empty() || !updated_.empty() || !deleted_.empty(); }
    const std::vector<ManagedObjectPtr>& insertedObjects() const { return inserted_.objects(); }
    const std::vector<ManagedObjectPtr>& updatedObjects() const { return updated_.objects(); }
    const std::vector<ManagedObjectPtr>& deletedObjects() const { return deleted_.objects(); }
    std::vector<ManagedObjectPtr> registeredObjects() const;

    // Writes every change in one transaction. False and an error when there is
    // no store, an object is invalid, or the store refuses; nothing is written then
    // and the changes stay pending.
    bool save(ns::ErrorPtr* error);
    // Forgets unsaved changes: new objects leave the context, deleted ones come
    // back, changed ones get their saved values again.
    void rollback();
    // Forgets every object of the context.
    void reset();
    // Posts objects-did-change for the changes since the last call.
    void processPendingChanges();

    // --- fetching
    // Nil and an error when the store cannot be read. An unknown entity raises
    // NSInvalidArgumentException. Without a store the result is empty.
    std::optional<std::vector<ManagedObjectPtr>> executeFetchRequest_error(const FetchRequest& request, ns::ErrorPtr* error);
    // ns::NotFound (as unsigned) on failure.
    ns::UInteger countForFetchRequest_error(const FetchRequest& request, ns::ErrorPtr* error);
    // The registered object for the id, or the object of that saved row (a
    // fault); nil and an error when the row does not exist.
    ManagedObjectPtr existingObjectWithID_error(const ManagedObjectID& objectID, ns::ErrorPtr* error);

    ns::String className() const override { return u"NSManagedObjectContext"; }

private:
    // Deletes one object; answers the partners its cascade rules delete next.
    std::vector<ManagedObjectPtr> deleteOneObject(const ManagedObjectPtr& object);
    friend class ManagedObject;
    friend class EntityDescription;
    friend class ObjectGraph;

    ManagedObjectModelPtr model() const { return coordinator_ ? coordinator_->managedObjectModel() : nullptr; }
    PersistentStorePtr store() const;
    // Main-queue contexts belong to the main thread; a call from elsewhere raises.
    void checkThread() const;
    ManagedObjectPtr insertNewObject(const EntityDescription& entity);
    // The registered object of the row, or a new fault for it (its row is read when needed).
    ManagedObjectPtr objectForRow(const EntityDescription& entity, ns::Integer primaryKey);
    void loadRow(const ManagedObject& object);
    ns::Array computeToMany(const ManagedObject& object, const PropertyDescription& relationship);
    std::vector<ManagedObjectPtr> candidates(const EntityDescription& entity, const FetchRequest& request, ns::ErrorPtr* error);
    void markUpdated(ManagedObject& object);
    enum class Change { Inserted, Updated, Deleted };
    void noteChange(Change change, const ManagedObjectPtr& object);
    void detach(ManagedObject& object);
    void forgetChanges();
    bool validate(ns::ErrorPtr* error) const;
    std::optional<StoredRow> rowForSave(const ManagedObject& object, ns::ErrorPtr* error) const;

    ConcurrencyType concurrencyType_;
    PersistentStoreCoordinatorPtr coordinator_;
    std::map<const EntityDescription*, std::unordered_map<ns::Integer, ManagedObjectPtr>> registered_;
    ObjectList inserted_, updated_, deleted_;
    ObjectList changedInserted_, changedUpdated_;
    ns::Array changedDeleted_;
    bool endOfTurnScheduled_ = false;
    ns::UInteger nextTemporaryNumber_ = 1;
};

using ContextPtr = std::shared_ptr<ManagedObjectContext>;

}  // namespace cd
