// The watched list of an ownCloud client's operations.
#include "Platform/Net/OwnCloud/OwnCloudOperationQueue.hpp"

#include <algorithm>

namespace ns {

void OwnCloudOperation::cancel() {
    cancelled_ = true;
    if (auto request = std::move(request_)) request->cancel();
}

int OwnCloudOperationQueue::addObserver(Block<void()> observer) {
    observers_.emplace(nextToken_, std::move(observer));
    return nextToken_++;
}

void OwnCloudOperationQueue::removeObserver(int token) { observers_.erase(token); }

void OwnCloudOperationQueue::add(const OwnCloudOperationPtr& operation) {
    operations_.push_back(operation);
    changed();
}

void OwnCloudOperationQueue::remove(const OwnCloudOperation& operation) {
    auto found = std::find_if(operations_.begin(), operations_.end(), [&](const auto& o) { return o.get() == &operation; });
    if (found == operations_.end()) return;
    operations_.erase(found);
    changed();
}

void OwnCloudOperationQueue::cancelAllOperations() {
    // Cancelling may end an operation at once; work on a copy of the list.
    auto operations = operations_;
    for (const auto& operation : operations) operation->cancel();
}

void OwnCloudOperationQueue::changed() {
    // An observer may remove itself (or others) while it runs.
    auto observers = observers_;
    for (auto& [token, observer] : observers) {
        if (observers_.count(token)) observer();
    }
}

}  // namespace ns
