/*
 * Pins the order and timing of the run loop by turning it by hand and moving a virtual clock, so
 * that no test waits for real time. Work goes in as events, main-queue blocks, delayed performs or
 * timers; the closures leave labels or times behind, and the tests compare these with what is
 * expected. runOnce shows what a single turn does, while advanceBy and runUntil show how turns and
 * the clock move together. The last tests look at what the loop still holds and when it lets go.
 */
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RunLoopTest : public ns::testing::PlatformTest {
protected:
    // Labels in the order the closures ran. It is kept across turns, so a test that wants one turn
    // alone clears it first.
    std::vector<std::string> trace;
    // The closure owns a copy of the label but only points to the fixture, so it must not run
    // after the test has ended.
    ns::Block<void()> note(std::string what) {
        return [this, what] { trace.push_back(what); };
    }
};

TEST_F(RunLoopTest, TurnRunsTimersThenQueuedBlocksThenOneEventThenObservers) {
    auto& loop = runLoop();
    loop.postEvent(note("event 1"));
    loop.postEvent(note("event 2"));
    ns::dispatchMain(note("block"));
    // Due at once yet scheduled last, so its first place in the trace comes from the phases of a
    // turn, not from the order of the calls. The block it queues waits for the next turn.
    auto timer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(0, false, [this](ns::Timer&) {
        trace.push_back("timer");
        ns::dispatchMain(note("block queued by the timer"));
    });
    int token = loop.addEndOfTurnObserver(note("end of turn"));

    loop.runOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"timer", "block", "event 1", "end of turn"}));

    trace.clear();
    loop.runOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"block queued by the timer", "event 2", "end of turn"}));

    loop.removeEndOfTurnObserver(token);
    trace.clear();
    loop.runOnce();
    EXPECT_TRUE(trace.empty());
}

TEST_F(RunLoopTest, DelayZeroRunsOnTheNextTurnNeverInsideTheCaller) {
    auto& loop = runLoop();
    ns::dispatchMain([&] {
        trace.push_back("outer start");
        loop.performAfterDelay(nullptr, "hop", nullptr, 0, note("hop"));
        ns::dispatchMain(note("nested block"));
        trace.push_back("outer end");
    });
    loop.runOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer start", "outer end"}));
    loop.runOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer start", "outer end", "hop", "nested block"}));
}

TEST_F(RunLoopTest, TimersDueTogetherFireInSchedulingOrderAndByDueTime) {
    auto& loop = runLoop();
    // The three entries due at 1.0 mix delayed performs with a Timer, so ties must be settled
    // across both kinds.
    loop.performAfterDelay(nullptr, "c", nullptr, 1.0, note("c at 1.0"));
    loop.performAfterDelay(nullptr, "a", nullptr, 0.5, note("a at 0.5"));
    auto timer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(1.0, false, [this](ns::Timer&) { trace.push_back("timer at 1.0"); });
    loop.performAfterDelay(nullptr, "d", nullptr, 1.0, note("d at 1.0"));

    // Jump past all of them at once: due order, ties in scheduling order.
    clock().advance(5.0);
    loop.runOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"a at 0.5", "c at 1.0", "timer at 1.0", "d at 1.0"}));
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, AdvanceByFiresEachTimerAtItsOwnVirtualTime) {
    std::vector<double> firedAt;
    auto stamp = [&] { firedAt.push_back(clock().monotonicNow()); };
    runLoop().performAfterDelay(nullptr, "late", nullptr, 0.7, stamp);
    runLoop().performAfterDelay(nullptr, "early", nullptr, 0.2, [&] {
        stamp();
        // A follow-up scheduled while time is moving is measured from its own firing.
        runLoop().performAfterDelay(nullptr, "follow-up", nullptr, 0.3, stamp);
    });

    // Time has to stop at each due moment: the follow-up is due at 0.2 + 0.3 = 0.5 and so
    // overtakes "late" at 0.7.
    advanceBy(1.0);
    ASSERT_EQ(firedAt.size(), 3u);
    EXPECT_DOUBLE_EQ(firedAt[0], 0.2);
    EXPECT_DOUBLE_EQ(firedAt[1], 0.5);
    EXPECT_DOUBLE_EQ(firedAt[2], 0.7);
    EXPECT_DOUBLE_EQ(clock().monotonicNow(), 1.0);
}

TEST_F(RunLoopTest, SmallStepsReachATimerExactlyOnTime) {
    bool fired = false;
    runLoop().performAfterDelay(nullptr, "tick", nullptr, 1.0, [&] { fired = true; });
    for (int i = 0; i < 9; ++i) advanceBy(0.1);
    EXPECT_FALSE(fired);
    // Adding 0.1 ten times in doubles gives 0.9999999999999999, which would leave the timer
    // pending.
    advanceBy(0.1);  // ten binary-inexact tenths still make exactly one second
    EXPECT_TRUE(fired);
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsRhythmUntilInvalidated) {
    std::vector<double> ticks;
    std::shared_ptr<ns::Timer> timer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(0.04, true, [&](ns::Timer& t) {
        ticks.push_back(clock().monotonicNow());
        // Invalidated from inside its own block at 0.04, 0.08, then 0.12; otherwise it would go on
        // ticking through the full second.
        if (ticks.size() == 3) t.invalidate();
    });
    advanceBy(1.0);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_DOUBLE_EQ(ticks[2], 0.12);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(timer->fireDate(), ns::Date::distantFuture());
}

TEST_F(RunLoopTest, SetFireDateMovesAPendingTimer) {
    int fired = 0;
    auto timer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(5.0, false, [&](ns::Timer&) { ++fired; });
    EXPECT_DOUBLE_EQ(timer->fireDate().timeIntervalSinceNow(), 5.0);
    timer->setFireDate(ns::Date::dateWithTimeIntervalSinceNow(1.0));
    advanceBy(1.0);
    EXPECT_EQ(fired, 1);
    // Passes the first due time of 5.0 as well, to show that the timer was moved and not doubled.
    advanceBy(10.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, InvalidatedTimerReleasesWhatItsBlockHolds) {
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    auto timer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(1.0, true, [held](ns::Timer&) {});
    held.reset();
    EXPECT_FALSE(watch.expired());
    // The timer itself is still alive here, so it is invalidate that drops the block and its
    // reference.
    timer->invalidate();
    EXPECT_TRUE(watch.expired());
}

TEST_F(RunLoopTest, RunUntilStopsWhenTheConditionHoldsOrTimeRunsOut) {
    bool done = false;
    runLoop().performAfterDelay(nullptr, "finish", nullptr, 3.0, [&] { done = true; });
    EXPECT_FALSE(runUntil([&] { return done; }, 2.0));
    EXPECT_DOUBLE_EQ(clock().monotonicNow(), 2.0);
    // Ends as soon as the work due at 3.0 has run, not at the limit of 12.0.
    EXPECT_TRUE(runUntil([&] { return done; }, 10.0));
    EXPECT_DOUBLE_EQ(clock().monotonicNow(), 3.0);
}

TEST_F(RunLoopTest, RunUntilIdleGivesUpOnWorkThatReschedulesItselfForever) {
    std::function<void()> again;
    int turns = 0;
    again = [&] {
        ++turns;
        ns::dispatchMain(again);
    };
    ns::dispatchMain(again);
    EXPECT_FALSE(runUntilIdle());
    EXPECT_GT(turns, 1000);
    // A copy of the block is still queued and refers to locals of this test, so it must go before
    // they do.
    runLoop().reset();
}

TEST_F(RunLoopTest, ResetDropsEverythingAndReleasesTargets) {
    auto target = std::make_shared<ns::Object>();
    std::weak_ptr<ns::Object> watch = target;
    bool ran = false;
    runLoop().performAfterDelay(target, "later", nullptr, 1.0, [&] { ran = true; });
    ns::dispatchMain([&] { ran = true; });
    // From here the pending perform holds the only reference to the target.
    target.reset();
    runLoop().reset();
    EXPECT_TRUE(watch.expired());
    advanceBy(2.0);
    EXPECT_FALSE(ran);
}

}  // namespace
