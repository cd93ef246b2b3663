/*
 * Runs safeDismissAnimated_completion against a controller in each state it distinguishes: not
 * presented, settled, being dismissed, being presented, and presenting another. Tests other than
 * the first put a sheet on the fixture's root, then step time forward with advanceBy, so that a
 * counter shows when the completion ran. The log lines tell which branch was taken, so a capture
 * is opened only after the setup whose lines should stay out of it.
 */
#include "Platform/Testing/LogCapture.hpp"
#include "Toolkit/Testing/AlertRecorder.hpp"
#include "Toolkit/Alerts/UIViewController+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {

using UIViewController_NYXAdditions::safeDismissAnimated_completion;

class SafeDismissTests : public alerts_testing::AlertFixture {
protected:
    // With settle false the sheet is returned while its animated presentation is still running,
    // the state PresentationUnderWayIsWaitedFor needs.
    std::shared_ptr<ui::ViewController> presentSheet(bool settle = true) {
        auto sheet = std::make_shared<ui::ViewController>();
        root->presentViewController_animated_completion(sheet, true, nullptr);
        if (settle) advanceBy(ui::cTransitionDuration);
        return sheet;
    }
    // The block keeps a reference to the counter, so the counter must outlive every pending retry
    // or dismissal.
    ns::Block<void()> countInto(int& calls) {
        return [&calls] { ++calls; };
    }
    std::string line(const char* format, const std::shared_ptr<ui::ViewController>& controller) {
        return ns::stringWithFormat(ns::String(format), controller->description()).UTF8String();
    }
};

TEST_F(SafeDismissTests, ControllerNotPresentedCallsTheOutstandingCompletionAtOnce) {
    ns::testing::LogCapture log;
    auto loose = std::make_shared<ui::ViewController>();
    int calls = 0;
    safeDismissAnimated_completion(loose, true, countInto(calls));
    // No time is advanced first: the completion has to run inside the call.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               line("%@ is NOT PRESENTED. Cancelling this dismiss!", loose),
                               "There may have been multiple dismiss calls. We are triggering the outstanding completion!!!"}));
}

TEST_F(SafeDismissTests, SettledPresentationIsDismissedWithTheCompletionAfterwards) {
    auto sheet = presentSheet();
    ns::testing::LogCapture log;
    int calls = 0;
    safeDismissAnimated_completion(sheet, true, countInto(calls));
    // An animated dismissal holds the completion back until the transition ends, hence 0 here and
    // 1 after the full duration.
    EXPECT_EQ(calls, 0);
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(log.lines(), std::vector<std::string>{line("%@ is now DISMISSED", sheet)});
}

TEST_F(SafeDismissTests, SecondCallWaitsForTheFirstDismissalThenCompletes) {
    auto sheet = presentSheet();
    int first = 0, second = 0;
    safeDismissAnimated_completion(sheet, true, countInto(first));
    // Opened after the first call, so that the line logged by that call is not captured.
    ns::testing::LogCapture log;
    safeDismissAnimated_completion(sheet, true, countInto(second));
    EXPECT_EQ(log.lines(), std::vector<std::string>{line("%@ is currently being DISMISSED.", sheet)});
    // Retries come 0.1 s apart, so the first one after the transition ends is at most 0.1 s late;
    // the extra time covers it.
    advanceBy(ui::cTransitionDuration + 0.1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1) << "the retry finds it no longer presented and completes";
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(SafeDismissTests, PresentationUnderWayIsWaitedFor) {
    auto sheet = presentSheet(false);
    ASSERT_TRUE(sheet->isBeingPresented());
    ns::testing::LogCapture log;
    int calls = 0;
    // Not animated, so once a retry finds the presentation settled no second transition has to be
    // waited for.
    safeDismissAnimated_completion(sheet, false, countInto(calls));
    EXPECT_EQ(log.lines(), std::vector<std::string>{line("%@ is currently being PRESENTED. Postponing dismiss!", sheet)});
    EXPECT_TRUE(root->presentedViewController());
    advanceBy(ui::cTransitionDuration + 0.1);
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(root->presentedViewController());
}

// Two dismissals are needed here, first the upper controller without animation and then the sheet
// with it. Only the first log line is compared, because the second attempt logs a line of its own.
TEST_F(SafeDismissTests, ControllerThatPresentsAnotherDismissesThatFirst) {
    auto sheet = presentSheet();
    auto over = std::make_shared<ui::ViewController>();
    sheet->presentViewController_animated_completion(over, false, nullptr);
    runUntilIdle();
    ns::testing::LogCapture log;
    int calls = 0;
    safeDismissAnimated_completion(sheet, true, countInto(calls));
    advanceBy(ui::cTransitionDuration);
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(root->presentedViewController());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front(),
              ns::stringWithFormat(u"Dismissing %@ with modal presentation %@. Waiting for modal to dismiss!",
                                   sheet->description(), over->description()).UTF8String());
}

}  // namespace
