/*
 * Checks how the run loop schedules, runs and cancels delayed calls, and how long it keeps their
 * targets alive. A page records the time and argument of each call it receives, and the tests move
 * time with advanceBy and compare those records. The page schedules on the main loop while the
 * tests ask runLoop(), so the pending counts hold only if both are the same loop.
 */
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A page that debounces its saves the way the editor does: every change
// cancels the pending save and schedules a new one.
class Page final : public ns::Object {
public:
    std::vector<double> savedAt;
    std::vector<ns::Id> arguments;

    // Needs a page owned by a shared_ptr, since it takes shared ownership of itself to pass as the
    // target.
    void textDidChange() {
        auto self = std::static_pointer_cast<Page>(shared_from_this());
        auto& loop = ns::RunLoop::main();
        // Cancelling must come first, or it would remove the new call too. Selector and argument
        // must equal those used for scheduling, or the old call stays pending.
        loop.cancelPreviousPerformRequestsWithTarget_selector_object(self, "quickSave:", nullptr);
        // The member pointer is what runs; the string is the name that cancelling matches.
        loop.performSelector_withObject_afterDelay(self, &Page::quickSave, "quickSave:", nullptr, 2.0);
    }
    void quickSave(const ns::Id& argument) {
        savedAt.push_back(ns::Clock::current().monotonicNow());
        arguments.push_back(argument);
    }
};

class DelayedCallTest : public ns::testing::PlatformTest {};

TEST_F(DelayedCallTest, DebouncedCallFiresOnceTwoSecondsAfterTheLastReschedule) {
    auto page = std::make_shared<Page>();
    page->textDidChange();
    advanceBy(0.5);
    page->textDidChange();
    advanceBy(0.5);
    page->textDidChange();  // at 1.0: the save is due at 3.0
    // Time is now 2.999, past the cancelled due times 2.0 and 2.5 but just short of 3.0.
    advanceBy(1.999);
    EXPECT_TRUE(page->savedAt.empty());
    advanceBy(0.001);
    ASSERT_EQ(page->savedAt.size(), 1u);
    EXPECT_DOUBLE_EQ(page->savedAt[0], 3.0);
    advanceBy(10.0);
    EXPECT_EQ(page->savedAt.size(), 1u);
}

TEST_F(DelayedCallTest, PendingCallKeepsItsTargetAliveUntilItRuns) {
    auto page = std::make_shared<Page>();
    std::weak_ptr<Page> watch = page;
    page->textDidChange();
    page.reset();
    ASSERT_FALSE(watch.expired());
    // The locked pointer is a temporary that ends with this statement, so it does not keep the
    // page alive for the last check.
    EXPECT_EQ(runLoop().pendingPerformRequestCount(watch.lock()), 1);
    advanceBy(2.0);
    EXPECT_TRUE(watch.expired());  // ran, then let go
}

TEST_F(DelayedCallTest, CancellingReleasesTheTargetAndTheCallNeverRuns) {
    auto page = std::make_shared<Page>();
    std::weak_ptr<Page> watch = page;
    page->textDidChange();
    runLoop().cancelPreviousPerformRequestsWithTarget(page);
    EXPECT_EQ(runLoop().pendingPerformRequestCount(page), 0);
    // Drops the only reference left, which shows that cancelling released the loop's own at once,
    // not at the due time.
    page.reset();
    EXPECT_TRUE(watch.expired());
    advanceBy(5.0);  // nothing left to run (and nothing to crash on)
}

TEST_F(DelayedCallTest, CancellationMatchesTargetSelectorAndArgument) {
    struct Case {
        const char* name;
        const char* selector;
        ns::Id argument;
        std::vector<ns::Id> expectedRuns;  // arguments of the calls that still run
    };
    // Each row cancels against the same four calls. The third removes nothing, because the only
    // "finishEditing" call carries "x", not "a".
    const std::vector<Case> cases = {
        {"same selector and argument", "quickSave:", "a", {"b", "x"}},
        {"same selector, other argument", "quickSave:", "z", {"a", "b", "x"}},
        {"other selector", "finishEditing", "a", {"a", "b", "x"}},
        {"argument compared by value", "quickSave:", ns::Id(ns::String("b")), {"a", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh pages keep the records of one row out of the next.
        auto page = std::make_shared<Page>();
        auto other = std::make_shared<Page>();
        auto& loop = runLoop();
        loop.performSelector_withObject_afterDelay(page, &Page::quickSave, "quickSave:", "a", 1.0);
        loop.performSelector_withObject_afterDelay(page, &Page::quickSave, "quickSave:", "b", 1.0);
        loop.performSelector_withObject_afterDelay(page, &Page::quickSave, "finishEditing", "x", 1.0);
        loop.performSelector_withObject_afterDelay(other, &Page::quickSave, "quickSave:", "a", 1.0);
        loop.cancelPreviousPerformRequestsWithTarget_selector_object(page, c.selector, c.argument);
        advanceBy(1.0);
        // All calls are due together, so this also fixes that they run in the order they were
        // scheduled.
        EXPECT_EQ(page->arguments, c.expectedRuns);
        EXPECT_EQ(other->arguments, std::vector<ns::Id>{"a"});  // another target is never touched
    }
}

}  // namespace
