/*
 * Keeps running requests alive in two process-wide lists and opens an item's storage on demand. A
 * request is put into its list when it starts and taken out through the main queue, so that it
 * outlives the completion running on its behalf. One mutex guards both lists. Opening looks the
 * storage up by the item's type and then reports success or failure, or nothing at all when the
 * item is gone by the time its storage has opened.
 */
#include "Dockra/Core/DXItemOperations.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <algorithm>
#include <mutex>

namespace dockra_detail {

namespace {

struct KeepAlive {
    std::mutex mutex;
    std::vector<DXStorageRequestPtr> lists[2];
};

// Both statics are set up once, on first use; the second exists only to register the hook that
// empties the lists when the shared instances are reset.
KeepAlive& keepAlive() {
    static KeepAlive shared;
    static const bool resettable = (ns::SharedInstances::addResetHook([] {
                                        std::lock_guard lock(shared.mutex);
                                        for (auto& list : shared.lists) list.clear();
                                    }),
                                    true);
    (void)resettable;
    return shared;
}

}  // namespace

void retainRequest(KeepAliveList list, const DXStorageRequestPtr& request) {
    std::lock_guard lock(keepAlive().mutex);
    keepAlive().lists[static_cast<int>(list)].push_back(request);
}

void releaseRequest(KeepAliveList list, const DXStorageRequest* request) {
    ns::dispatchMain([list, request] {
        // Declared before the lock guard because locals die in reverse order: the mutex is free
        // again before the request's destructor runs.
        DXStorageRequestPtr last;  // destroyed outside the lock
        std::lock_guard lock(keepAlive().mutex);
        auto& kept = keepAlive().lists[static_cast<int>(list)];
        // Only the address is compared, so the raw pointer is never followed.
        auto found = std::find_if(kept.begin(), kept.end(), [&](const DXStorageRequestPtr& r) { return r.get() == request; });
        // The reset hook may have emptied the list in the meantime.
        if (found == kept.end()) return;
        last = std::move(*found);
        kept.erase(found);
    });
}

// Returns a copy, so the caller can walk it without the lock; the copied pointers keep those
// requests alive meanwhile.
std::vector<DXStorageRequestPtr> keptRequests(KeepAliveList list) {
    std::lock_guard lock(keepAlive().mutex);
    return keepAlive().lists[static_cast<int>(list)];
}

ns::ErrorPtr storageNotAvailableError(const std::optional<DXStorageType>& type) {
    return ns::Error::errorWithDomain_code_userInfo(
        DXDockraErrorDomain, DXErrorCodeOperationNotSupported,
        NSError_Additions::userInfoDictionaryWithDescription(
            ns::stringWithFormat("No storage is available for storage type '%@'", type.value_or("nil"))));
}

void openStorageIfNeeded(const std::shared_ptr<DXItem>& item, ns::Block<void(const ns::ErrorPtr&)> failure,
                         ns::Block<void()> success) {
    const auto type = item->pStorageType();
    auto storage = DXDockra::sharedKit()->storageForType(type);
    if (!storage) {
        // An item of a storage this build does not offer must still get an answer.
        ns::ErrorPtr error = storageNotAvailableError(type);
        ns::dispatchMain([failure = std::move(failure), error] { if (failure) failure(error); });
        return;
    }
    // This success runs before the function returns, unlike the failure above, which is queued.
    if (storage->isOpen()) {
        if (success) success();
        return;
    }
    std::weak_ptr<DXItem> weak = item;
    storage->openWithCompletion([weak, type, failure = std::move(failure), success = std::move(success)](
                                    const DXStoragePtr&, const ns::ErrorPtr& error) {
        // Failure is reported even when the item is gone; only the success path needs the item.
        if (error) {
            DXLogStorageError(type, "Failed to open storage with error: %@", error->localizedDescription());
            if (failure) failure(error);
            return;
        }
        auto strong = weak.lock();
        if (!strong) return;  // the item went away while its storage opened
        // The placeholder path is replaced before success runs, so a request started there already
        // uses the real root.
        if (type == DXStorageTypeOwnCloud && std::dynamic_pointer_cast<DXFolder>(strong) &&
            strong->pPath() == ns::String("/DXOwnCloudUnknownRootFolderPath")) {
            DXLogStorageInfo(type, "Updated path for root folder");
            strong->setPPath(DXDockra::sharedKit()->rootFolderPathForStorageType(*type));
        }
        ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(
            DXDidOpenStorageNotification, ns::Id(strong), ns::Dictionary{{DXDidOpenStorageNotificationKeyStorage, ns::Id(type)}});
        if (success) success();
    });
}

}  // namespace dockra_detail

void DXItem::openStorageIfNeededWithFailureBlock_andSuccessBlock(Failure failure, Success success) {
    dockra_detail::openStorageIfNeeded(std::static_pointer_cast<DXItem>(shared_from_this()), std::move(failure), std::move(success));
}
