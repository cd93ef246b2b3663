/*
 * Checks the order, cancelling, completion and counting of queued operations. Lookup appends its
 * id to a shared log, so the log shows which work ran and in what order. In step mode added
 * operations stay queued until the test asks for them with runNext, drain or a wait, which makes
 * the states in between observable; the last test uses real concurrency instead.
 */
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/Operation.hpp"
#include "Platform/Foundation/Runtime/OperationQueue.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// A lookup that checks its cancel flag between steps, as long work does.
class Lookup final : public ns::Operation {
public:
    explicit Lookup(std::vector<int>* log, int id) : log_(log), id_(id) {}
    std::atomic<bool> ranOffMain{false};

protected:
    void main() override {
        // Stored before the cancel check, so it tells where main ran even if the id is never
        // logged.
        ranOffMain = !ns::Thread::isMainThread();
        if (isCancelled()) return;
        log_->push_back(id_);
    }

private:
    std::vector<int>* log_;
    int id_;
};

class OperationQueueTest : public ns::testing::PlatformTest {};

TEST_F(OperationQueueTest, SerialQueueRunsOperationsInOrderAndCompletesEachOnce) {
    ns::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    queue.setStepMode(true);
    // A plain vector is enough because the queue runs one operation at a time and the test reads
    // it only after drain.
    std::vector<int> ran;
    std::vector<std::shared_ptr<Lookup>> lookups;
    std::atomic<int> completions{0};
    for (int i = 1; i <= 3; ++i) {
        auto lookup = std::make_shared<Lookup>(&ran, i);
        lookup->setCompletionBlock([&] { ++completions; });
        lookups.push_back(lookup);
        queue.addOperation(lookup);
    }
    EXPECT_EQ(queue.operationCount(), 3);
    EXPECT_TRUE(lookups[0]->isReady());

    ASSERT_TRUE(queue.runNext());
    // One step finishes exactly one operation: the count falls from 3 to 2 and the next one is
    // ready.
    EXPECT_TRUE(lookups[0]->isFinished());
    EXPECT_TRUE(lookups[1]->isReady());
    EXPECT_EQ(queue.operationCount(), 2);

    queue.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(completions.load(), 3);
    EXPECT_EQ(queue.operationCount(), 0);
    for (auto& lookup : lookups) EXPECT_TRUE(lookup->ranOffMain.load());
}

TEST_F(OperationQueueTest, CancelledBeforeStartFinishesWithoutRunningItsWork) {
    ns::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    queue.setStepMode(true);
    std::vector<int> ran;
    auto first = std::make_shared<Lookup>(&ran, 1);
    auto second = std::make_shared<Lookup>(&ran, 2);
    std::atomic<int> secondCompleted{0};
    // A cancelled operation still completes, once. Its block posts to the main queue while the
    // main thread is in the wait below, and that wait must return all the same.
    second->setCompletionBlock([&] {
        ++secondCompleted;
        ns::dispatchMain([] {});
    });
    queue.addOperation(first);
    queue.addOperation(second);
    queue.cancelAllOperations();
    queue.addOperationWithBlock([&] { ran.push_back(3); });  // added after the cancel: runs
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_EQ(ran, std::vector<int>{3});
    EXPECT_TRUE(first->isCancelled());
    EXPECT_TRUE(second->isFinished());
    EXPECT_EQ(secondCompleted.load(), 1);
}

TEST_F(OperationQueueTest, StartingTwiceRunsTheWorkOnce) {
    int runs = 0;
    auto operation = ns::BlockOperation::blockOperationWithBlock([&] { ++runs; });
    // Called without a queue: the work is done when start returns, so a plain int can be checked
    // at once.
    operation->start();
    operation->start();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(operation->isFinished());
}

TEST_F(OperationQueueTest, ConcurrentQueueRunsEverythingOnRealThreads) {
    ns::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(3);
    std::atomic<int> sum{0};
    // i is captured by value because the loop changes it before the block may run; 1 + 2 + ... +
    // 10 = 55.
    for (int i = 1; i <= 10; ++i) queue.addOperationWithBlock([&, i] { sum += i; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(sum.load(), 55);
    EXPECT_EQ(queue.operationCount(), 0);
}

}  // namespace
