/*
 * Drives alerts as a user would and checks what comes back and in which order, for AlertView with
 * its delegate and for AlertController with its action handlers. A tap only starts a dismissal, so
 * the tests advance the clock by the transition time before they expect its end. The delegate and
 * the handler lambda append strings to a vector, so that one comparison covers both which
 * callbacks ran and their order.
 */
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/UI/AlertController.hpp"
#include "Platform/UI/AlertView.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Testing/AlertTest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs the three callbacks into one vector, index included, so a test can compare the whole
// sequence at once.
class AlertDelegate : public ui::AlertViewDelegate {
public:
    std::vector<std::string> calls;
    void alertView_clickedButtonAtIndex(ui::AlertView&, ns::Integer i) override { calls.push_back("clicked " + std::to_string(i)); }
    void alertView_willDismissWithButtonIndex(ui::AlertView&, ns::Integer i) override { calls.push_back("willDismiss " + std::to_string(i)); }
    void alertView_didDismissWithButtonIndex(ui::AlertView&, ns::Integer i) override { calls.push_back("didDismiss " + std::to_string(i)); }
};

using ui::testing::AlertTest;

TEST_F(AlertTest, AlertViewButtonsAreReadAndTappedThroughTheDriver) {
    auto delegate = std::make_shared<AlertDelegate>();
    auto alert = std::make_shared<ui::AlertView>(ns::String(u"Delete?"), ns::String(u"It cannot be undone."), delegate,
                                                 ns::String(u"Cancel"), std::vector<ns::String>{u"Delete", u"OK"});
    EXPECT_FALSE(driver().topAlert());
    alert->show();
    EXPECT_TRUE(alert->isVisible());

    auto shown = driver().topAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, ns::String(u"Delete?"));
    EXPECT_EQ(shown->message, ns::String(u"It cannot be undone."));
    // The cancel title is passed apart from the others but takes index 0, which moves Delete to 1
    // and OK to 2.
    EXPECT_EQ(shown->buttonTitles, (std::vector<ns::String>{u"Cancel", u"Delete", u"OK"}));
    EXPECT_EQ(alert->cancelButtonIndex(), 0);

    EXPECT_TRUE(driver().tapAlertButton(2));
    // The click and the will-dismiss arrive inside the tap itself; the did-dismiss has to wait for
    // the transition.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 2", "willDismiss 2"}));
    EXPECT_FALSE(driver().tapAlertButton(1)) << "a dismissing alert takes no second tap";
    advanceBy(ui::cAlertTransitionDuration);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 2", "willDismiss 2", "didDismiss 2"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(driver().topAlert());
}

TEST_F(AlertTest, ProgrammaticDismissalSkipsTheClickButReportsTheDismissal) {
    auto delegate = std::make_shared<AlertDelegate>();
    auto alert = std::make_shared<ui::AlertView>(ns::String(u"Working"), std::nullopt, delegate, ns::String(u"Stop"));
    alert->show();
    // No button was tapped, so NotFound goes in as the index and comes out unchanged in both
    // dismissal callbacks. Without animation one turn of the run loop is enough, and the clock
    // need not advance.
    alert->dismissWithClickedButtonIndex_animated(ns::NotFound, false);
    runLoop().runOnce();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willDismiss " + std::to_string(ns::NotFound),
                                                         "didDismiss " + std::to_string(ns::NotFound)}));
}

TEST_F(AlertTest, AlertControllerActionRunsItsHandlerAfterTheDismissal) {
    auto alert = ui::AlertController::alertControllerWithTitle_message_preferredStyle(
        ns::String(u"Insert"), ns::String(u"How?"), ui::AlertControllerStyle::Alert);
    std::vector<std::string> handled;
    // One lambda serves all the actions and records the title, which shows which action ran.
    auto note = [&](ui::AlertAction& a) { handled.push_back(a.title().UTF8String()); };
    alert->addAction(ui::AlertAction::actionWithTitle_style_handler(u"Cancel", ui::AlertActionStyle::Cancel, note));
    alert->addAction(ui::AlertAction::actionWithTitle_style_handler(u"Plain", ui::AlertActionStyle::Default, note));
    alert->addAction(ui::AlertAction::actionWithTitle_style_handler(u"Delete", ui::AlertActionStyle::Destructive, note));
    // A second Cancel action is refused with an exception and not added, so three buttons remain
    // below.
    EXPECT_THROW(alert->addAction(ui::AlertAction::actionWithTitle_style_handler(u"Again", ui::AlertActionStyle::Cancel, note)),
                 ns::Exception);

    root->presentViewController_animated_completion(alert, true, nullptr);
    EXPECT_FALSE(driver().tapAlertButton(1)) << "not on screen before it has appeared";
    advanceBy(ui::cTransitionDuration);
    auto shown = driver().topAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->buttonTitles, (std::vector<ns::String>{u"Cancel", u"Plain", u"Delete"}));
    EXPECT_EQ(root->appearance(), ui::ViewController::Appearance::Appeared) << "the presenter stays on screen";

    // Index 2 is Delete, the third action added. The tap starts the dismissal, but the handler
    // stays unrun until the transition time has passed.
    EXPECT_TRUE(driver().tapAlertButton(2));
    EXPECT_TRUE(alert->isBeingDismissed());
    EXPECT_TRUE(handled.empty());
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(handled, std::vector<std::string>{"Delete"});
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(driver().topAlert());
}

TEST_F(AlertTest, TopAlertIsTheLastShown) {
    auto controller = ui::AlertController::alertControllerWithTitle_message_preferredStyle(
        ns::String(u"First"), std::nullopt, ui::AlertControllerStyle::Alert);
    controller->addAction(ui::AlertAction::actionWithTitle_style_handler(u"OK", ui::AlertActionStyle::Default, nullptr));
    root->presentViewController_animated_completion(controller, false, nullptr);
    // The presentation is not animated, so draining the run loop completes it without advancing
    // the clock.
    runUntilIdle();
    auto view = std::make_shared<ui::AlertView>(ns::String(u"Second"), std::nullopt, nullptr, ns::String(u"OK"));
    view->show();
    // An alert controller and an alert view count in the same list, so dismissing the second
    // uncovers the first.
    EXPECT_EQ(ui::Application::sharedApplication().shownAlerts().size(), 2u);
    EXPECT_EQ(driver().topAlert()->title, ns::String(u"Second"));
    driver().tapAlertButton(0);
    advanceBy(ui::cAlertTransitionDuration);
    EXPECT_EQ(driver().topAlert()->title, ns::String(u"First"));
}

}  // namespace
