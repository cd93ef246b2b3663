// The facade's side of lookup operations: the serial lookup queue, the list
// of operations waiting for their delay, and the checker's completions and
// guesses handed to a lookup from the main thread.
#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Dictionary/Operation/VLNDictionaryOperation.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/OperationQueue.hpp"
#include "Platform/Foundation/Values/Thread.hpp"

#include <algorithm>

void VLNDictionary::executeOperation(const std::shared_ptr<VLNDictionaryOperation>& operation) {
    pLookupQueue_->addOperation(operation);
}

void VLNDictionary::cancelAllLookups() {
    for (const auto& waiting : pOperationsWaiting()) waiting->cancelExecutionDelay();
    // A lookup that has already finished and sits in the cache may still be
    // ending its run on the queue; cancelling it would throw away a result
    // that the very next request for its word is about to reuse.
    for (const auto& queued : pLookupQueue_->operations()) {
        auto lookup = std::dynamic_pointer_cast<VLNDictionaryOperation>(queued);
        if (lookup && lookup->pOperationState() == VLNDictionaryOperationState::Done) continue;
        queued->cancel();
    }
}

std::vector<std::shared_ptr<VLNDictionaryOperation>> VLNDictionary::pOperationsWaiting() const {
    std::lock_guard lock(waitingMutex_);
    return pOperationsWaiting_;
}

void VLNDictionary::addWaitingOperation(const std::shared_ptr<VLNDictionaryOperation>& operation) {
    std::lock_guard lock(waitingMutex_);
    if (std::find(pOperationsWaiting_.begin(), pOperationsWaiting_.end(), operation) == pOperationsWaiting_.end())
        pOperationsWaiting_.push_back(operation);
}

void VLNDictionary::removeWaitingOperation(const VLNDictionaryOperation& operation) {
    std::shared_ptr<VLNDictionaryOperation> removed;  // released outside the lock
    std::lock_guard lock(waitingMutex_);
    auto at = std::find_if(pOperationsWaiting_.begin(), pOperationsWaiting_.end(),
                           [&](const auto& waiting) { return waiting.get() == &operation; });
    if (at == pOperationsWaiting_.end()) return;
    removed = std::move(*at);
    pOperationsWaiting_.erase(at);
}

void VLNDictionary::appleDicGetCompletionsThreadSafe(VLNDictionaryOperation& operation) {
    auto search = operation.pSearch();
    if (!search || !search->pWord()) return;
    // The platform checker answers from any thread (it locks its own
    // dictionaries): the lookup queue asks it itself, so typing on the main
    // thread never waits for a lookup.
    operation.setPRawCompletions(appleDicGetCompletions(*search->pWord()));
}

void VLNDictionary::appleDicGetSuggestionsThreadSafe(VLNDictionaryOperation& operation) {
    auto search = operation.pSearch();
    if (!search || !search->pWord()) return;
    operation.setPRawSuggestions(appleDicGetSuggestions(*search->pWord()));
}
