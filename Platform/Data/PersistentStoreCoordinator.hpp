// The coordinator joins a model to its store. A coordinator whose store
// failed to be added still exists; contexts over it fetch nothing and fail to
// save.
#pragma once

#include "Platform/Data/ManagedObjectModel.hpp"
#include "Platform/Data/PersistentStore.hpp"

#include <optional>
#include <vector>

namespace cd {

class PersistentStoreCoordinator final : public ns::Object {
public:
    explicit PersistentStoreCoordinator(ManagedObjectModelPtr model) : model_(std::move(model)) {}
    static std::shared_ptr<PersistentStoreCoordinator> initWithManagedObjectModel(ManagedObjectModelPtr model) {
        return std::make_shared<PersistentStoreCoordinator>(std::move(model));
    }

    const ManagedObjectModelPtr& managedObjectModel() const { return model_; }

    // Opens the store file at `path` (type NSSQLiteStoreType; no configurations)
    // with the options NSMigratePersistentStoresAutomaticallyOption,
    // NSInferMappingModelAutomaticallyOption and NSPersistentStoreFileProtectionKey.
    // Nil and an error when it cannot be added; the coordinator stays usable.
    PersistentStorePtr addPersistentStoreWithType_configuration_URL_options_error(
        const ns::String& type, const std::optional<ns::String>& configuration, const ns::String& path,
        const ns::Dictionary& options, ns::ErrorPtr* error);
    bool removePersistentStore_error(const PersistentStorePtr& store, ns::ErrorPtr* error);
    const std::vector<PersistentStorePtr>& persistentStores() const { return stores_; }

    ns::String className() const override { return u"NSPersistentStoreCoordinator"; }

private:
    ManagedObjectModelPtr model_;
    std::vector<PersistentStorePtr> stores_;
};

using PersistentStoreCoordinatorPtr = std::shared_ptr<PersistentStoreCoordinator>;

}  // namespace cd
