// Work a lookup begins early on a worker: its answer is the work's, the work
// is done once, by the worker or, when the worker has not begun, by the
// lookup itself; dropped before it begins, it is never done.
#include "Dictionary/Facade/VLNLookAhead.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

class LookAheadTests : public ::testing::Test {
protected:
    void TearDown() override { ns::DispatchQueue::global().resetForTesting(); }
};

TEST_F(LookAheadTests, TheAnswerIsTheWorksDoneOnce) {
    std::atomic<int> runs{0};
    for (int i = 0; i < 50; ++i) {
        VLNLookAhead<int> twice([&runs, i] {
            ++runs;
            return 2 * i;
        });
        if (i % 2) std::this_thread::sleep_for(std::chrono::microseconds(200));  // the worker first, often
        EXPECT_EQ(twice.take(), 2 * i);
    }
    EXPECT_EQ(runs.load(), 50);
}

TEST_F(LookAheadTests, WorkTheQueueHoldsBackIsDoneByTheOneWhoAsks) {
    ns::DispatchQueue::global().setStepMode(true);
    std::thread::id doneOn;
    VLNLookAhead<int> held([&doneOn] {
        doneOn = std::this_thread::get_id();
        return 7;
    });
    EXPECT_EQ(held.take(), 7);
    EXPECT_EQ(doneOn, std::this_thread::get_id());
    ns::DispatchQueue::global().drain();  // the queued turn finds the work done
}

TEST_F(LookAheadTests, WorkDroppedBeforeItBeginsIsNeverDone) {
    ns::DispatchQueue::global().setStepMode(true);
    bool done = false;
    { VLNLookAhead<int> dropped([&done] { return done = true, 1; }); }
    ns::DispatchQueue::global().drain();
    EXPECT_FALSE(done);
}

TEST_F(LookAheadTests, WhatTheWorkThrowsReachesTheOneWhoAsks) {
    for (bool onTheWorker : {false, true}) {
        ns::DispatchQueue::global().setStepMode(!onTheWorker);
        VLNLookAhead<int> failing([]() -> int { throw std::runtime_error("no rows"); });
        if (onTheWorker) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_THROW(failing.take(), std::runtime_error);
        ns::DispatchQueue::global().resetForTesting();
    }
}

}  // namespace
