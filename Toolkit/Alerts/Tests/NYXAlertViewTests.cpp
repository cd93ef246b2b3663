/*
 * Drives NYXAlertView through the fixture's alert driver and checks what the user sees and what
 * the caller hears back. A test usually shows an alert with a completion that records the index it
 * receives in a local vector, ends the alert by a simulated tap or a dismissal call, and compares
 * the vector, the posted notifications and the list of shown alerts. Work left on the loop has to
 * run before the results are read, which is why taps settle and dismissals are followed by
 * runUntilIdle. The last test mixes in an NYXAlertController to check that both kinds share one
 * visible list.
 */
#include "Toolkit/Alerts/NYXAlertController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Testing/AlertRecorder.hpp"

#include <gtest/gtest.h>

namespace {

using alerts_testing::AlertNotifications;

class NYXAlertViewTests : public alerts_testing::AlertFixture {};

// One row of the button table. Without a cancel title the first of the others takes index 0. The
// shown and tapped titles are kept apart because padding is for display only: "OK" may be shown
// with eight trailing spaces, yet buttonTitleAtIndex still answers "OK".
struct ButtonCase {
    const char* name;
    std::optional<ns::String> cancel;
    std::vector<ns::String> others;
    std::vector<ns::String> shown;  // as the user reads them, in index order
    ns::Integer tapped;
    ns::String tappedTitle;  // as buttonTitleAtIndex answers
};

TEST_F(NYXAlertViewTests, NumbersButtonsPadsShortTitlesAndReportsTheTappedIndex) {
    // Titles after index 0 are filled with spaces to ten units: "Delete" has six and gains four,
    // "Yes" has three and gains seven. "Remove all" is exactly ten and "Überschreiben" is longer,
    // so both stay as they are. Index 0 is not padded even when it is no cancel button, as "OK" in
    // the last row shows.
    const ButtonCase cases[] = {
        {"short titles padded", ns::String(u"Cancel"), {u"Delete", u"OK"}, {u"Cancel", u"Delete    ", u"OK        "}, 2, u"OK"},
        {"ten units unchanged", ns::String(u"Cancel"), {u"Remove all", u"Überschreiben"}, {u"Cancel", u"Remove all", u"Überschreiben"}, 1, u"Remove all"},
        {"cancel tapped", ns::String(u"No"), {u"Yes"}, {u"No", u"Yes       "}, 0, u"No"},
        {"no cancel: first title is index 0", std::nullopt, {u"OK", u"More"}, {u"OK", u"More      "}, 0, u"OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ns::Integer> calls;
        auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(u"Title", u"Message", c.cancel, c.others);
        alert->showWithCompletion(recordInto(calls));
        auto shown = driver().topAlert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->buttonTitles, c.shown);
        EXPECT_EQ(alert->buttonTitleAtIndex(c.tapped), c.tappedTitle);
        // The size is one past the last index: with three buttons the valid indexes are 0 to 2,
        // and 3 answers no title.
        EXPECT_FALSE(alert->buttonTitleAtIndex(static_cast<ns::Integer>(c.shown.size())));

        ASSERT_TRUE(tapAlertButtonAndSettle(c.tapped));
        EXPECT_EQ(calls, std::vector<ns::Integer>{c.tapped});
        // Once the tap has settled the alert must have let go of its completion and delegate and
        // left the shown list, so the next row starts with an empty list.
        EXPECT_FALSE(alert->pCompletion);
        EXPECT_FALSE(alert->delegate());
        EXPECT_TRUE(NYXAlertView::getShownAlertViewsList().empty());
    }
}

TEST_F(NYXAlertViewTests, TapPostsShowThenUserDismissAndLeavesTheList) {
    // Created before the alert is shown, so that the "show" notification is among its lines.
    AlertNotifications notes;
    std::vector<ns::Integer> calls;
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(u"Save?", std::nullopt, u"Cancel", {u"Save"});
    alert->showWithCompletion(recordInto(calls));
    // An assertion rather than an expectation, because front() on the next line needs a list that
    // is not empty.
    ASSERT_EQ(NYXAlertView::getShownAlertViewsList().size(), 1u);
    EXPECT_EQ(NYXAlertView::getShownAlertViewsList().front(), alert);
    EXPECT_EQ(notes.lines(), std::vector<std::string>{"show"});

    ASSERT_TRUE(tapAlertButtonAndSettle(1));
    EXPECT_EQ(notes.lines(), (std::vector<std::string>{"show", "dismiss user"}));
    EXPECT_EQ(calls, std::vector<ns::Integer>{1});
    // The alert is gone, so a second tap finds nothing to take it. The loop is run once more to
    // let a late second completion call show up before the count is compared.
    EXPECT_FALSE(driver().tapAlertButton(1));
    runUntilIdle();
    EXPECT_EQ(calls, std::vector<ns::Integer>{1}) << "the completion runs once";
}

// A dismissal from code posts "dismiss call" and then also "dismiss user", whereas a tap posts
// only the latter. Whether the completion runs depends on the index: 1 is passed on, while
// ns::NotFound stands for no button and leaves the vector empty.
TEST_F(NYXAlertViewTests, ProgrammaticDismissalPostsTwiceAndCallsTheCompletionOnlyForAButton) {
    struct Case {
        const char* name;
        bool viaDismissAnimated;
        ns::Integer index;
        std::vector<ns::Integer> calls;
    };
    const Case cases[] = {
        {"dismissAnimated never calls", true, ns::NotFound, {}},
        {"a button index reaches the completion", false, 1, {1}},
        {"no button reaches nothing", false, ns::NotFound, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlertNotifications notes;
        std::vector<ns::Integer> calls;
        auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(u"Busy", std::nullopt, u"Stop", {u"Go"});
        alert->showWithCompletion(recordInto(calls));
        if (c.viaDismissAnimated) alert->dismissAnimated(false);
        else alert->dismissWithClickedButtonIndex_animated(c.index, false);
        // Read before the loop runs: the alert leaves the list within the dismissal call itself,
        // while the notifications and the completion are compared only after the loop is idle.
        EXPECT_TRUE(NYXAlertView::getShownAlertViewsList().empty());
        runUntilIdle();
        EXPECT_EQ(notes.lines(), (std::vector<std::string>{"show", "dismiss call", "dismiss user"}));
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(alert->isVisible());
    }
}

TEST_F(NYXAlertViewTests, PreventDismissKeepsTheAlertUpAndTheCompletionStored) {
    std::vector<ns::Integer> calls;
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(u"Pick", std::nullopt, u"Done", {u"Again"});
    // With this set, a dismissal reports its button but does not close the alert, so the
    // completion has to stay stored and can run more than once.
    alert->pPreventDismiss = true;
    alert->showWithCompletion(recordInto(calls));
    alert->dismissWithClickedButtonIndex_animated(1, false);
    alert->dismissWithClickedButtonIndex_animated(1, false);
    alert->dismissWithClickedButtonIndex_animated(ns::NotFound, false);
    runUntilIdle();
    // Two dismissals with index 1 give two entries; the third, with ns::NotFound, adds none.
    EXPECT_EQ(calls, (std::vector<ns::Integer>{1, 1}));
    EXPECT_TRUE(alert->isVisible());
    // A user's tap is held the same way.
    ASSERT_TRUE(tapAlertButtonAndSettle(0));
    EXPECT_EQ(calls, (std::vector<ns::Integer>{1, 1, 0}));
    EXPECT_TRUE(alert->isVisible());
}

TEST_F(NYXAlertViewTests, SimpleAlertHasOneOkButtonWithIndexZero) {
    std::vector<ns::Integer> calls;
    auto alert = NYXAlertView::showSimpleWithTitle_message_withCompletion(u"Done", u"All saved.", recordInto(calls));
    EXPECT_EQ(shownAlertButtons(), std::vector<ns::String>{u"OK"});
    ASSERT_TRUE(tapAlertButtonAndSettle(0));
    EXPECT_EQ(calls, std::vector<ns::Integer>{0});
}

TEST_F(NYXAlertViewTests, VisibleAlertsHoldBothKindsInShowingOrder) {
    auto view = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(u"One", std::nullopt, u"OK", {});
    view->show();
    auto controller = NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(u"Two", std::nullopt, u"OK");
    controller->show();
    // Lets the presentation transitions finish before the visible alerts are read.
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(NYXAlertView::visibleAlertViews(), (std::vector<ns::ObjectPtr>{view, controller}));
    EXPECT_EQ(NYXAlertController::visibleAlertControllers().size(), 2u);

    // Dismissing the older alert must take out only that one; the controller shown after it stays
    // listed.
    view->dismissAnimated(false);
    runUntilIdle();
    EXPECT_EQ(NYXAlertView::visibleAlertViews(), std::vector<ns::ObjectPtr>{controller});
}

}  // namespace
