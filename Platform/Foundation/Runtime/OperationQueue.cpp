/*
 * Pairs a list of operations with a worker queue that runs them. Adding puts the operation in the
 * list and enqueues a task that starts it and then takes it off again. The list is what
 * operations(), the count and cancellation look at, while width, step mode and waiting are passed
 * on to the worker queue.
 */
#include "Platform/Foundation/Runtime/OperationQueue.hpp"

#include "Platform/Foundation/Runtime/Operation.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Foundation/Runtime/WorkQueue.hpp"

#include <algorithm>

namespace ns {

namespace {
// What "as many as the system sees fit" means here.
constexpr int kDefaultWidth = 4;

// A count below 1, the default -1 included, gives a width of 4; 10 gives 10, and 200 is held to
// 64.
int widthFor(Integer count) { return count < 1 ? kDefaultWidth : static_cast<int>(std::min<Integer>(count, 64)); }
}  // namespace

OperationQueue::OperationQueue() : work_(std::make_unique<detail::WorkQueue>("operations", widthFor(maxConcurrent_))) {}

OperationQueue::~OperationQueue() {
    // The workers still hold the queue's operations; joining them here keeps
    // forget() from running on a destroyed queue.
    work_.reset();
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation) {
    if (!operation) return;
    {
        // Listed before it is enqueued: a worker could otherwise finish and forget it first,
        // leaving it in the list for good.
        std::lock_guard lock(mutex_);
        operations_.push_back(operation);
    }
    work_->enqueue([this, operation] {
        // A cancelled operation still comes through here, as start() has to finish it and run its
        // completion block.
        operation->start();
        forget(operation.get());
    });
}

void OperationQueue::addOperationWithBlock(Block<void()> block) {
    addOperation(BlockOperation::blockOperationWithBlock(std::move(block)));
}

void OperationQueue::forget(const Operation* operation) {
    std::lock_guard lock(mutex_);
    std::erase_if(operations_, [operation](const auto& o) { return o.get() == operation; });
}

void OperationQueue::cancelAllOperations() {
    for (auto& operation : operations()) operation->cancel();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::lock_guard lock(mutex_);
    return operations_;
}

Integer OperationQueue::operationCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<Integer>(operations_.size());
}

Integer OperationQueue::maxConcurrentOperationCount() const { return maxConcurrent_; }

void OperationQueue::setMaxConcurrentOperationCount(Integer count) {
    maxConcurrent_ = count;
    work_->setWidth(widthFor(count));
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    if (work_->stepMode() && Thread::isMainThread()) work_->drain();
    work_->waitUntilIdle();
}

void OperationQueue::setStepMode(bool step) { work_->setStepMode(step); }
bool OperationQueue::runNext() { return work_->runNext(); }
void OperationQueue::drain() { work_->drain(); }

}  // namespace ns
