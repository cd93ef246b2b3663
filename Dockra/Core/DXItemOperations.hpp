// The machinery every item operation shares: finding and opening the item's
// storage, the keep-alive lists that hold a request until one run-loop turn
// after its completion, and running one request whose completion is taken
// only while the item's field still holds it (a cancelled or replaced
// request completes silently).
#pragma once

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

inline const ns::String DXDidOpenStorageNotification = u"DXDidOpenStorageNotification";
inline const ns::String DXDidOpenStorageNotificationKeyStorage = u"DXDidOpenStorageNotificationKeyStorage";

namespace dockra_detail {

enum class KeepAliveList { Files, Folders };
void retainRequest(KeepAliveList list, const DXStorageRequestPtr& request);
// Removes the request on the next turn of the main run loop, after the completion that is running.
void releaseRequest(KeepAliveList list, const DXStorageRequest* request);
std::vector<DXStorageRequestPtr> keptRequests(KeepAliveList list);

// The error for an item whose storage type has no storage in this build.
ns::ErrorPtr storageNotAvailableError(const std::optional<DXStorageType>& type);

// Opens the item's storage when it is closed, then calls success (at once
// when it is open). An open that opened posts DXDidOpenStorageNotification.
void openStorageIfNeeded(const std::shared_ptr<DXItem>& item, ns::Block<void(const ns::ErrorPtr&)> failure,
                         ns::Block<void()> success);

using Start = ns::Block<void(DXStorageRequest& request, DXStorageRequest::Completion completion)>;
using Finish = ns::Block<void(const ns::Id& output, const ns::ErrorPtr& error)>;

// Makes a request of the item's storage, keeps it in the list and in the
// field, and starts it. At its completion a current request logs a failure
// with `failureLog`, calls finish, is released and leaves the field.
template <class Item>
void startRequest(const std::shared_ptr<Item>& item, DXStorageRequestPtr Item::*field, KeepAliveList list,
                  const char* failureLog, const Start& start, Finish finish) {
    const auto type = item->pStorageType();
    auto storage = DXDockra::sharedKit()->storageForType(type);
    DXStorageRequestPtr request = storage ? storage->createStorageRequest() : nullptr;
    if (!request) {
        ns::ErrorPtr error = storageNotAvailableError(type);
        ns::dispatchMain([finish = std::move(finish), error] { finish({}, error); });
        return;
    }
    (*item).*field = request;
    retainRequest(list, request);
    std::weak_ptr<Item> weak = item;
    const DXStorageRequest* mine = request.get();
    start(*request, [weak, field, list, failureLog, type, mine, finish = std::move(finish)](
                        const DXStorageRequestPtr&, const ns::Id& output, const ns::ErrorPtr& error) {
        auto strong = weak.lock();
        // A request the item no longer holds was cancelled or replaced: its
        // answer is stale. An item that went away replaced nothing, so its
        // caller still gets the answer (the item itself is not touched).
        if (!strong || ((*strong).*field).get() == mine) {
            if (error) DXLogStorageError(type, failureLog, error->localizedDescription());
            finish(output, error);
        }
        releaseRequest(list, mine);
        if (strong && ((*strong).*field).get() == mine) (*strong).*field = nullptr;
    });
}

// The finish of an operation that reports success() or failure(error).
inline Finish successOrFailure(DXItem::Success success, DXItem::Failure failure) {
    return [success = std::move(success), failure = std::move(failure)](const ns::Id&, const ns::ErrorPtr& error) {
        if (error) {
            if (failure) failure(error);
        } else if (success) {
            success();
        }
    };
}

// Cancels the request in the field, if any, and logs that it was cancelled.
template <class Item>
void cancelRequest(Item& item, DXStorageRequestPtr Item::*field, const char* logText) {
    DXStorageRequestPtr request = std::move(item.*field);
    item.*field = nullptr;
    if (!request) return;
    request->cancel();
    DXLogStorageInfo(item.pStorageType(), logText);
}

}  // namespace dockra_detail
