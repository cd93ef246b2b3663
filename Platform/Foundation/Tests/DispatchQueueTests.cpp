/*
 * Checks when and where queued blocks run and how their results come back to the main thread. A
 * serial queue in step mode holds its blocks until the test calls runNext, drain or sync, which
 * makes the order repeatable; the global queue and the last test run without stepping. Results
 * posted with dispatchMain wait for a turn of the run loop, while dispatchMainSync blocks its
 * caller until the main thread has run the block.
 */
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

class DispatchQueueTest : public ns::testing::PlatformTest {};

TEST_F(DispatchQueueTest, SerialQueueInStepModeRunsInOrderOffMainAndResultsWaitForTheLoop) {
    auto queue = ns::DispatchQueue::serial("import");
    // Step mode is set before the first async, so no block can start early.
    queue->setStepMode(true);
    std::vector<int> ranOnWorker;   // written by the worker, read after each step
    std::vector<int> arrivedOnMain;
    std::atomic<bool> anyOnMain{false};
    for (int i = 1; i <= 3; ++i) {
        // i is copied because the loop is over when the block runs; the vectors are shared by
        // reference.
        queue->async([&, i] {
            if (ns::Thread::isMainThread()) anyOnMain = true;
            ranOnWorker.push_back(i);
            ns::dispatchMain([&, i] { arrivedOnMain.push_back(i); });
        });
    }
    runUntilIdle();
    EXPECT_TRUE(ranOnWorker.empty()) << "step mode runs nothing until stepped";

    ASSERT_TRUE(queue->runNext());
    EXPECT_EQ(ranOnWorker, std::vector<int>{1});
    EXPECT_TRUE(arrivedOnMain.empty()) << "the result waits for a turn of the loop";

    queue->drain();
    EXPECT_EQ(ranOnWorker, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue->runNext());
    EXPECT_TRUE(arrivedOnMain.empty());
    // One turn delivers all three waiting results, in the order the worker posted them.
    runLoop().runOnce();
    EXPECT_EQ(arrivedOnMain, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(anyOnMain.load());
}

TEST_F(DispatchQueueTest, DispatchMainSyncFromAWorkerDuringDrainDoesNotDeadlock) {
    auto queue = ns::DispatchQueue::serial("lookup");
    queue->setStepMode(true);
    std::vector<std::string> order;  // touched on main only, and by the worker while main waits for it
    queue->async([&] {
        ns::dispatchMain([&] { order.push_back("async result"); });
        ns::dispatchMainSync([&] { order.push_back("sync on main, main thread: " + std::to_string(ns::Thread::isMainThread())); });
        order.push_back("worker continues");
    });
    // The main thread is inside drain here, so drain itself has to run blocks sent to main;
    // otherwise the worker would wait for main and main for the worker.
    queue->drain();
    // The async result was queued first, so it ran first, in the same turn.
    EXPECT_EQ(order, (std::vector<std::string>{"async result", "sync on main, main thread: 1", "worker continues"}));
}

TEST_F(DispatchQueueTest, DispatchMainSyncOnTheMainThreadRunsAtOnce) {
    bool ran = false;
    ns::dispatchMainSync([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(DispatchQueueTest, GlobalQueueRunsOnRealThreadsAndResultsArriveThroughTheLoop) {
    // Several threads may add at once, so sum is atomic; results changes on the main thread only
    // and can be a plain int.
    std::atomic<int> sum{0};
    int results = 0;
    for (int i = 1; i <= 8; ++i) {
        ns::DispatchQueue::global().async([&, i] {
            sum += i;
            ns::dispatchMain([&] { ++results; });
        });
    }
    // Background work takes no virtual time: runUntil waits for it before moving the clock.
    EXPECT_TRUE(runUntil([&] { return results == 8; }, 1.0));
    // Each block adds before it posts its result, so eight results mean the sum is complete: 1 + 2
    // + ... + 8 = 36.
    EXPECT_EQ(sum.load(), 36);
    EXPECT_DOUBLE_EQ(clock().monotonicNow(), 0.0);
}

TEST_F(DispatchQueueTest, SyncOnASteppedQueueRunsWhatIsAheadOfIt) {
    auto queue = ns::DispatchQueue::serial("state");
    queue->setStepMode(true);
    std::vector<int> order;
    queue->async([&] { order.push_back(1); });
    // The queue is never stepped by hand, so sync has to run block 1 itself before its own block.
    queue->sync([&] { order.push_back(2); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(DispatchQueueTest, DestroyingASerialQueueFinishesItsQueuedBlocks) {
    std::atomic<int> ran{0};
    {
        auto queue = ns::DispatchQueue::serial("short-lived");
        for (int i = 0; i < 5; ++i) queue->async([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 5);
}

}  // namespace
