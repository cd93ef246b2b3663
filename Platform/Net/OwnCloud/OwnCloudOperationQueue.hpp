// The network operations of an ownCloud client, as a list others can watch.
// An operation joins the list inside the call that starts it (so a caller
// that watches around its call learns which operation is its own) and
// leaves it when the server's answer has been handed on. Cancelling an
// operation stops its transfer and silences its callbacks; clearing them
// silences it and lets the transfer end on its own.
//
// Example:
//   auto token = queue.addObserver([&] { … queue.operations() … });
//   client.readFolder(address, …);      // the observer runs once: the operation was added
//   queue.removeObserver(token);
//   queue.cancelAllOperations();
#pragma once

#include "Platform/Net/WebDAV/WebDAVClient.hpp"

#include <map>
#include <memory>
#include <vector>

namespace ns {

class OwnCloudOperation final {
public:
    void cancel();
    // Success and failure will not be called any more.
    void clearCallbacks() { callbacksCleared_ = true; }
    bool isCancelled() const { return cancelled_; }
    bool callbacksCleared() const { return callbacksCleared_ || cancelled_; }

private:
    friend class OwnCloudClient;
    WebDAVRequestPtr request_;
    bool cancelled_ = false;
    bool callbacksCleared_ = false;
};
using OwnCloudOperationPtr = std::shared_ptr<OwnCloudOperation>;

class OwnCloudOperationQueue final {
public:
    const std::vector<OwnCloudOperationPtr>& operations() const { return operations_; }
    // Called after every change of the list, on the main thread.
    int addObserver(Block<void()> observer);
    void removeObserver(int token);
    void cancelAllOperations();

    void add(const OwnCloudOperationPtr& operation);
    void remove(const OwnCloudOperation& operation);

private:
    void changed();

    std::vector<OwnCloudOperationPtr> operations_;
    std::map<int, Block<void()>> observers_;
    int nextToken_ = 1;
};

}  // namespace ns
