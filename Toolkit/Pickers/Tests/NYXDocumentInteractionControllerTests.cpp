/*
 * Checks when the open-in menu calls its completion and what it does to the navigation bar tint.
 * The tests share one controller for a PDF file and a red starting tint, register applications
 * that may receive the file, present the menu and then choose, close or clean up. The receiving
 * applications and the bar's appearance are reached through shared objects, so they must be set up
 * before the menu is presented. Calls are collected in the fixture, where an entry without a value
 * stands for nil.
 */
#include "Platform/Services/Controllers/ReceivingApplications.hpp"
#include "Platform/UI/NavigationBar.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Toolkit/Pickers/NYXDocumentInteractionController.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class NYXDocumentInteractionControllerTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
        // Red differs from the black used while the menu is up, so a tint that was put back can be
        // told from one that was not.
        ui::NavigationBar::appearance()->setTintColor(ui::Color::redColor());
        controller = NYXDocumentInteractionController::interactionControllerWithURL(
            ns::URL::fileURLWithPath_isDirectory(u"/home/ann/Documents/Notes.pdf", false));
    }
    // Registered for the extension of the fixture's file; without such an application no menu
    // appears and the completion gets nil at once.
    void registerReader() { svc::ReceivingApplications::shared()->registerApplication(u"com.example.reader", {u"pdf"}); }
    void present() {
        // Asks for no animation on purpose; the last test relies on this to show that the menu is
        // animated anyway.
        controller->presentOnViewController_animated_withCompletion(
            root, false, [this](NYXDocumentInteractionController&, const std::optional<ns::String>& app) { calls.push_back(app); });
    }
    void useSystem(const char16_t* version, ui::UserInterfaceStyle style) {
        auto profile = ui::DeviceProfile::phone();
        profile.systemVersion = version;
        profile.interfaceStyle = style;
        useProfile(profile);
    }
    // A missing tint counts as no match, so the comparison never reads through a null color.
    static bool tintIs(const ui::ColorPtr& expected) {
        auto tint = ui::NavigationBar::appearance()->tintColor();
        return tint && tint->isEqualToColor(*expected);
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<NYXDocumentInteractionController> controller;
    std::vector<std::optional<ns::String>> calls;
};

TEST_F(NYXDocumentInteractionControllerTests, WithoutAReceivingApplicationCompletesWithNilAtOnceAndRestoresTheTint) {
    present();
    ASSERT_EQ(calls.size(), 1u) << "called inside the presentation, not later";
    EXPECT_FALSE(calls[0].has_value());
    EXPECT_FALSE(controller->isMenuVisible());
    EXPECT_EQ(log().lines(), (Lines{"iOS 13 Fix AN!", "iOS 13 Fix AUS!", "DocController cleaned up!"}));
    EXPECT_TRUE(tintIs(ui::Color::redColor())) << "no menu, so no dismissal would have put the tint back";
    EXPECT_EQ(controller->delegate(), nullptr);
    // Runs whatever is still queued, to show that the early nil is not followed by a second call.
    runUntilIdle();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(NYXDocumentInteractionControllerTests, ChosenApplicationCompletesOnceItHasReceivedTheFile) {
    registerReader();
    // Accepts txt files only, so it must be missing from the menu offered for Notes.pdf.
    svc::ReceivingApplications::shared()->registerApplication(u"com.example.notes", {u"txt"});
    present();
    ASSERT_TRUE(controller->isMenuVisible());
    EXPECT_EQ(controller->offeredApplications(), std::vector<ns::String>{u"com.example.reader"});
    EXPECT_TRUE(tintIs(ui::Color::blackColor())) << "light mode: black while the menu is up";

    // The choice and the delivery are separate steps. Right after the choice the menu is gone, the
    // tint is back and the identifier is stored, but the completion waits until the queued work
    // has run.
    ASSERT_TRUE(controller->chooseApplication(u"com.example.reader"));
    EXPECT_TRUE(tintIs(ui::Color::redColor())) << "put back when the menu went";
    EXPECT_EQ(controller->pAppIdentifier, ns::String(u"com.example.reader"));
    EXPECT_TRUE(calls.empty()) << "not before the application has received the file";
    runUntilIdle();

    EXPECT_EQ(calls, (std::vector<std::optional<ns::String>>{ns::String(u"com.example.reader")}));
    // The stored identifier is emptied once the completion has had it, so it cannot be mistaken
    // for a later choice.
    EXPECT_FALSE(controller->pAppIdentifier.has_value());
    EXPECT_EQ(log().lines(), (Lines{"iOS 13 Fix AN!", "iOS 13 Fix AUS!", "DocController cleaned up!"}));
}

TEST_F(NYXDocumentInteractionControllerTests, MenuClosedWithoutAChoiceCallsNothingAndCleanupDropsTheCompletion) {
    registerReader();
    present();
    // Closing without a choice is not reported as nil; the call list stays empty even after all
    // queued work has run.
    ASSERT_TRUE(controller->closeMenu());
    runUntilIdle();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(controller->pCompletion) << "kept until clean-up";

    controller->documentInteractionControllerCleanup();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(controller->pCompletion);
    EXPECT_EQ(controller->delegate(), nullptr);
    EXPECT_EQ(log().lines().back(), "DocController cleaned up!");
}

TEST_F(NYXDocumentInteractionControllerTests, TintFixOnlyInLightModeOnSystem13AndNewer) {
    struct Case {
        const char* name;
        const char16_t* version;
        ui::UserInterfaceStyle style;
        bool fix;
    };
    // One case meets both conditions, and each of the other two breaks exactly one of them: the
    // style or the system version.
    const Case cases[] = {
        {"light on 13.0", u"13.0", ui::UserInterfaceStyle::Light, true},
        {"dark on 13.0", u"13.0", ui::UserInterfaceStyle::Dark, false},
        {"light on 12.4", u"12.4", ui::UserInterfaceStyle::Light, false},
    };
    registerReader();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useSystem(c.version, c.style);
        // Set again for each case, because the case before may have left the bar blue.
        ui::NavigationBar::appearance()->setTintColor(ui::Color::redColor());
        log().clear();
        present();
        EXPECT_EQ(controller->pFix, c.fix);
        EXPECT_TRUE(tintIs(c.fix ? ui::Color::blackColor() : ui::Color::redColor()));

        // The app changes the tint while the menu is up; only the fix puts its saved one back.
        ui::NavigationBar::appearance()->setTintColor(ui::Color::blueColor());
        ASSERT_TRUE(controller->closeMenu());
        // With the fix, the red saved at presentation replaces the blue. Without it nothing was
        // saved, so the blue stays.
        EXPECT_TRUE(tintIs(c.fix ? ui::Color::redColor() : ui::Color::blueColor()));
        EXPECT_EQ(log().lines(), c.fix ? (Lines{"iOS 13 Fix AN!", "iOS 13 Fix AUS!"}) : Lines{});
        // The same controller is presented again in the next case, and closing the menu alone
        // would leave this case's completion in place.
        controller->documentInteractionControllerCleanup();
    }
}

TEST_F(NYXDocumentInteractionControllerTests, MenuIsAnchoredAtTheBottomCentreOnTabletsAndAlwaysAnimated) {
    registerReader();
    struct Case {
        const char* name;
        ui::DeviceProfile profile;
        bool bottomCentre;
    };
    const Case cases[] = {{"phone", ui::DeviceProfile::phone(), false}, {"tablet", ui::DeviceProfile::tablet(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useProfile(c.profile);
        present();
        auto frame = ui::Screen::mainScreen().applicationFrame();
        // On a tablet the anchor is a 40 by 40 square touching the bottom edge. In a frame 800
        // wide and 1000 high it would start at x 380 and y 960, so its middle lies at 400. On a
        // phone the whole frame is used.
        auto expected = c.bottomCentre ? ui::MakeRect(frame.width() / 2 - 20, frame.height() - 40, 40, 40) : frame;
        EXPECT_EQ(controller->menuRect(), expected);
        EXPECT_TRUE(controller->menuWasAnimated()) << "asked without animation";
        // pAnimate still holds what the caller asked for, although the menu itself was animated.
        EXPECT_FALSE(controller->pAnimate);
        controller->closeMenu();
    }
}

}  // namespace
