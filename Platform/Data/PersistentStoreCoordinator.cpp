// Adding and removing stores.
#include "Platform/Data/PersistentStoreCoordinator.hpp"

#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>

namespace cd {

// Keeps the stores opened for one model in a list. Adding turns away an unsupported type or a
// configuration, then returns the store already listed under the same path, and only then opens
// the file. Removing drops the entry from the list. Failures return nil or false and fill the
// error where the caller gave one.
PersistentStorePtr PersistentStoreCoordinator::addPersistentStoreWithType_configuration_URL_options_error(
    const ns::String& type, const std::optional<ns::String>& configuration, const ns::String& path,
    const ns::Dictionary& options, ns::ErrorPtr* error) {
    if (type != NSSQLiteStoreType || configuration) {
        if (error)
            *error = storeError(NSPersistentStoreInvalidTypeError,
                                ns::stringWithFormat("Unsupported store type %@ or configuration.", type));
        return nullptr;
    }
    // One file is opened by one store only: a second connection would break
    // the primary keys the first one hands out.
    for (const auto& store : stores_)
        if (store->path() == path) return store;
    auto store = PersistentStore::open(path, model_, options, error);
    if (store) stores_.push_back(store);
    return store;
}

bool PersistentStoreCoordinator::removePersistentStore_error(const PersistentStorePtr& store, ns::ErrorPtr* error) {
    auto found = std::find(stores_.begin(), stores_.end(), store);
    if (found == stores_.end()) {
        if (error) *error = storeError(NSPersistentStoreInvalidTypeError, u"The store does not belong to this coordinator.");
        return false;
    }
    // Only the coordinator's reference goes; the database stays open while another shared pointer
    // holds the store.
    stores_.erase(found);
    return true;
}

}  // namespace cd
