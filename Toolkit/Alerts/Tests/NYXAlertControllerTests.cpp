/*
 * Tests the controller-based alert by showing it on the fixture's root controller and moving the
 * test clock past each transition. The cases cover button order and styles, the shown-alert list
 * and notifications, dismissal by a call, the progress alert, and the choice of presenter.
 * Completion calls are collected as indices in a vector, so a test sees both the value and how
 * often it was reported. Checks made before the clock moves tell immediate effects from those that
 * wait for the transition.
 */
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/LayoutConstraint.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"
#include "Toolkit/Testing/AlertRecorder.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using alerts_testing::AlertNotifications;

class NYXAlertControllerTests : public alerts_testing::AlertFixture {};

std::vector<ui::AlertActionStyle> stylesOf(const NYXAlertController& alert) {
    std::vector<ui::AlertActionStyle> styles;
    for (const auto& action : alert.actions()) styles.push_back(action->style());
    return styles;
}

// Checks that the destructive title changes the style of its button but not the order, and that a
// tap reports the position in the full row of buttons, cancel included.
TEST_F(NYXAlertControllerTests, DestructiveTitleMarksItsButtonInPlaceAndTapsReportPositions) {
    using S = ui::AlertActionStyle;
    struct Case {
        const char* name;
        std::optional<ns::String> cancel;
        std::optional<ns::String> destructive;
        std::vector<S> styles;
        ns::Integer tapped;
    };
    // The titles are Keep, Delete and Move in every case. With a cancel button Delete is at index
    // 2; without one everything moves up, Keep becomes 0 and Delete 1.
    const Case cases[] = {
        {"destructive among the others", ns::String(u"Cancel"), ns::String(u"Delete"), {S::Cancel, S::Default, S::Destructive, S::Default}, 2},
        {"no destructive title", ns::String(u"Cancel"), std::nullopt, {S::Cancel, S::Default, S::Default, S::Default}, 3},
        {"unmatched destructive title adds nothing", ns::String(u"Cancel"), ns::String(u"Erase"), {S::Cancel, S::Default, S::Default, S::Default}, 0},
        {"no cancel: first title is index 0", std::nullopt, ns::String(u"Delete"), {S::Default, S::Destructive, S::Default}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ns::Integer> calls;
        auto alert = NYXAlertController::initWithTitle_message_cancelButton_destructiveButton_otherButtons(
            u"Remove", std::nullopt, c.cancel, c.destructive, {u"Keep", u"Delete", u"Move"});
        EXPECT_EQ(stylesOf(*alert), c.styles);
        EXPECT_EQ(alert->preferredStyle(), ui::AlertControllerStyle::Alert);
        // Index 1 is the first other title after a cancel button, but the second one when there is
        // none.
        EXPECT_EQ(alert->buttonTitleAtIndex(1), c.cancel ? ns::String(u"Keep") : ns::String(u"Delete"));
        alert->showWithCompletion(recordInto(calls));
        advanceBy(ui::cTransitionDuration);
        ASSERT_TRUE(alert->tapActionAtIndex(c.tapped));
        // The alert has to be gone before the next case starts, because all cases share one root
        // and a leftover alert would become the presenter of the next.
        advanceBy(ui::cTransitionDuration);
        // Comparing the whole vector also catches a second call with the same index.
        EXPECT_EQ(calls, std::vector<ns::Integer>{c.tapped});
        EXPECT_TRUE(NYXAlertView::getShownAlertViewsList().empty());
    }
}

// Follows one alert from show to the tap on "Yes". The list and the notifications must change with
// the transitions, not with the call to show.
TEST_F(NYXAlertControllerTests, ListAndNotificationsFollowAppearanceAndDisappearance) {
    AlertNotifications notes;
    std::vector<ns::Integer> calls;
    auto alert = NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(u"Q", std::nullopt, u"No", {u"Yes"});
    alert->showWithCompletion(recordInto(calls));
    EXPECT_TRUE(NYXAlertView::getShownAlertViewsList().empty()) << "enters the list only once it has appeared";
    // Lets the presentation finish, which triggers viewDidAppear and with it the list entry and
    // the "show" line.
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(NYXAlertView::getShownAlertViewsList(), std::vector<ns::ObjectPtr>{alert});
    EXPECT_EQ(notes.lines(), std::vector<std::string>{"show"});

    alert->tapActionAtIndex(1);
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(notes.lines(), (std::vector<std::string>{"show", "dismiss"})) << "no user-dismiss key from a disappearance";
    EXPECT_EQ(calls, std::vector<ns::Integer>{1});
    EXPECT_TRUE(NYXAlertView::getShownAlertViewsList().empty());
}

// Covers both ways to dismiss by a call. A button index must reach the completion at once, while
// NotFound and dismissAnimated must leave it uncalled, also after the transition.
TEST_F(NYXAlertControllerTests, ProgrammaticDismissalCallsTheCompletionAtOnceOrNeverWithoutAButton) {
    struct Case {
        const char* name;
        bool viaDismissAnimated;
        ns::Integer index;
        std::vector<ns::Integer> calls;
    };
    const Case cases[] = {
        {"button 1 before the alert has gone", false, 1, {1}},
        {"no button", false, ns::NotFound, {}},
        {"dismissAnimated", true, ns::NotFound, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the log lines found at the end belong to this case's
        // dismissal.
        ns::testing::LogCapture log;
        std::vector<ns::Integer> calls;
        auto alert = NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(u"Q", std::nullopt, u"No", {u"Yes"});
        alert->showWithCompletion(recordInto(calls));
        advanceBy(ui::cTransitionDuration);
        if (c.viaDismissAnimated) alert->dismissAnimated(true);
        else alert->dismissWithClickedButtonIndex_animated(c.index, true);
        // The clock has not moved since the dismissal began, so a call recorded here was made
        // directly and not at the end of the transition.
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(NYXAlertView::getShownAlertViewsList().size(), 1u) << "still up until the dismissal ends";
        advanceBy(ui::cTransitionDuration);
        EXPECT_TRUE(NYXAlertView::getShownAlertViewsList().empty());
        EXPECT_FALSE(root->presentedViewController());
        // Checked again after the transition, since the disappearance must not add a second call.
        EXPECT_EQ(calls, c.calls);
        auto lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Dismissing NYXAlertController programmatically!"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "NYXAlertController dismiss completion is triggered!"), lines.end());
    }
}

// Checks the text, the spinner and its distance from the bottom, with and without a button, and
// then closes each alert in the way open to it: by a tap or by a call.
TEST_F(NYXAlertControllerTests, ProgressAlertPlacesTheSpinnerAndOffersCancelOnlyWhenAsked) {
    struct Case {
        const char* name;
        std::optional<ns::String> message;
        bool hasCancel;
        ns::String shownMessage;
        double bottom;
        std::vector<ns::String> buttons;
    };
    const Case cases[] = {
        {"with cancel", ns::String(u"Copying"), true, u"Copying\n\n", 56, {u"Cancel"}},
        {"without cancel or message", std::nullopt, false, u"\u00A0\n\n", 20, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ns::Integer> calls;
        auto alert = NYXAlertController::showProgressWithTitle_message_hasCancel_withCompletion(u"Wait", c.message, c.hasCancel, recordInto(calls));
        advanceBy(ui::cTransitionDuration);
        EXPECT_EQ(alert->message(), c.shownMessage);
        std::vector<ns::String> buttons;
        for (const auto& action : alert->actions()) buttons.push_back(action->title());
        EXPECT_EQ(buttons, c.buttons);

        auto subviews = alert->view()->subviews();
        // The spinner is expected to be the alert view's only subview, which is why it can be
        // taken from the front of the list.
        ASSERT_EQ(subviews.size(), 1u);
        auto indicator = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(subviews.front());
        ASSERT_TRUE(indicator);
        EXPECT_TRUE(indicator->isAnimating());
        EXPECT_EQ(indicator->activityIndicatorViewStyle(), ui::ActivityIndicatorView::Style::Large);
        EXPECT_FALSE(indicator->isUserInteractionEnabled());
        // The bottom edge may be on either side of the constraint, so both attributes are looked
        // at. The distances are whole numbers, so comparing them exactly works.
        bool bottomFound = false;
        for (const auto& constraint : alert->view()->constraints())
            if (constraint->firstAttribute() == ui::LayoutAttribute::Bottom || constraint->secondAttribute() == ui::LayoutAttribute::Bottom)
                bottomFound = bottomFound || constraint->constant() == c.bottom;
        EXPECT_TRUE(bottomFound);

        if (c.hasCancel) {
            alert->tapActionAtIndex(0);
            advanceBy(ui::cTransitionDuration);
            EXPECT_EQ(calls, std::vector<ns::Integer>{0});
        } else {
            // With no actions there is nothing to tap, and only a call can close the alert.
            EXPECT_FALSE(alert->tapActionAtIndex(0));
            alert->dismissAnimated(false);
            // The dismissal is not animated, so it is enough to run the pending work without
            // moving the clock by a transition.
            runUntilIdle();
            EXPECT_TRUE(calls.empty());
        }
        EXPECT_FALSE(root->presentedViewController());
    }
}

// The single button uses the default style and not the cancel style, and still reports index 0.
TEST_F(NYXAlertControllerTests, SimpleAlertHasOneOkButtonWithIndexZero) {
    std::vector<ns::Integer> calls;
    auto alert = NYXAlertController::showSimpleWithTitle_message_withCompletion(u"Done", std::nullopt, recordInto(calls));
    advanceBy(ui::cTransitionDuration);
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions().front()->title(), ns::String(u"OK"));
    EXPECT_EQ(alert->actions().front()->style(), ui::AlertActionStyle::Default);
    alert->tapActionAtIndex(0);
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(calls, std::vector<ns::Integer>{0});
}

// Builds the chain root, sheet, first alert, second alert. Each alert is shown without a
// controller and must find the end of the chain as it stands at that moment.
TEST_F(NYXAlertControllerTests, ShownWithoutAControllerGoesOverTheTopMostPresentation) {
    auto sheet = std::make_shared<ui::ViewController>();
    root->presentViewController_animated_completion(sheet, false, nullptr);
    runUntilIdle();
    auto first = NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(u"One", std::nullopt, u"OK");
    first->show();
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(first->presentingViewController(), sheet);

    // Capture starts only now because showing the first alert logs a line of its own, for the one
    // step from the root to the sheet.
    ns::testing::LogCapture log;
    auto second = NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(u"Two", std::nullopt, u"OK");
    second->show();
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(second->presentingViewController(), first);
    // The list is compared in order: the first alert stays listed while the second is over it, and
    // the newer one comes last.
    EXPECT_EQ(NYXAlertView::getShownAlertViewsList(), (std::vector<ns::ObjectPtr>{first, second}));
    // Two steps, from the root to the sheet and from the sheet to the first alert, which is the
    // presenter named in the line.
    auto expected = ns::stringWithFormat(u"Traversed VC from root = %@ (%@ steps)", first->description(), ns::Integer(2));
    EXPECT_EQ(log.lines(), std::vector<std::string>{expected.UTF8String()});
}

}  // namespace
