/*
 * Takes an operation through its states at most once: the exchange in start() lets one caller win,
 * and the others return without waiting for it.
 */
#include "Platform/Foundation/Runtime/Operation.hpp"

#include "Platform/Foundation/Values/Exception.hpp"

namespace ns {

void Operation::start() {
    State expected = State::Ready;
    if (!state_.compare_exchange_strong(expected, State::Executing)) return;
    if (!isCancelled()) main();
    Block<void()> completion;
    {
        // State and notification share the waiter's lock, so no wake-up is lost; the completion
        // block is moved out to run unlocked.
        std::lock_guard lock(mutex_);
        state_.store(State::Finished);
        completion = std::move(completion_);
        completion_ = nullptr;
        finished_.notify_all();
    }
    if (completion) completion();
}

void Operation::setCompletionBlock(Block<void()> block) {
    std::lock_guard lock(mutex_);
    completion_ = std::move(block);
}

void Operation::waitUntilFinished() {
    NS_ASSERT(!Thread::isMainThread(), "waitUntilFinished on the main thread could deadlock; turn the run loop instead");
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return isFinished(); });
}

}  // namespace ns
