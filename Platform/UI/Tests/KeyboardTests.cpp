// The software keyboard: frames per device and orientation, the order and
// contents of its notifications, the hardware keyboard and interrupted moves.
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/Keyboard.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One keyboard notification, reduced to what the tests compare. The name is shortened to its
// middle part, such as "WillShow", and the duration is in seconds.
struct Posted {
    std::string name;
    ui::Rect begin;
    ui::Rect end;
    double duration;
};

// Puts a text view into the window and logs the keyboard's notifications in the order they arrive.
// Time moves only when a test advances it, so the Will and Did halves of a move can be told apart.
class KeyboardTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        view = ui::TextView::textViewWithFrame(ui::MakeRect(0, 0, 300, 300));
        window().addSubview(view);
        // No name is given, so the block hears other notifications too and has to sort them
        // itself.
        token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            std::nullopt, {}, [this](const ns::Notification& n) {
                std::string name = n.name().UTF8String();
                // Must come before the user info is read, because other notifications need not
                // carry the keyboard's keys.
                if (name.rfind("UIKeyboard", 0) != 0) return;
                // Cuts the 10 characters of "UIKeyboard" from the front and the 12 of
                // "Notification" from the end. "UIKeyboardWillShowNotification" has 30, which
                // leaves the 8 of "WillShow".
                posted.push_back({name.substr(10, name.size() - 10 - 12),
                                  ns::RectFromString(*n.userInfo().objectForKey(ui::UIKeyboardFrameBeginUserInfoKey).stringValue()),
                                  ns::RectFromString(*n.userInfo().objectForKey(ui::UIKeyboardFrameEndUserInfoKey).stringValue()),
                                  n.userInfo().objectForKey(ui::UIKeyboardAnimationDurationUserInfoKey).doubleValue()});
            });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : posted) out.push_back(p.name);
        return out;
    }
    std::shared_ptr<ui::TextView> view;
    ns::ObjectPtr token;
    std::vector<Posted> posted;
};

TEST_F(KeyboardTests, ShowingAndHidingPostTheirNotificationsWithFramesOnThePhone) {
    driver().showKeyboard(view);
    EXPECT_EQ(names(), (std::vector<std::string>{"WillChangeFrame", "WillShow"}));
    driver().advanceBy(ui::Keyboard::cAnimationDuration);
    EXPECT_EQ(names(), (std::vector<std::string>{"WillChangeFrame", "WillShow", "DidChangeFrame", "DidShow"}));
    // Index 1 is WillShow. The keyboard starts just below the 667-point screen and rises by its
    // height of 216, to 451.
    EXPECT_EQ(posted[1].begin, ui::MakeRect(0, 667, 375, 216));
    EXPECT_EQ(posted[1].end, ui::MakeRect(0, 451, 375, 216));
    EXPECT_EQ(posted[1].duration, 0.25);
    posted.clear();
    driver().hideKeyboard();
    driver().advanceBy(ui::Keyboard::cAnimationDuration);
    EXPECT_EQ(names(), (std::vector<std::string>{"WillChangeFrame", "WillHide", "DidChangeFrame", "DidHide"}));
    EXPECT_EQ(posted[1].end, ui::MakeRect(0, 667, 375, 216));
    EXPECT_FALSE(ui::Keyboard::sharedKeyboard()->isVisible());
}

TEST_F(KeyboardTests, HeightFollowsTheTabletTheOrientationAndTheAccessory) {
    useProfile(ui::DeviceProfile::tablet());
    // The accessory adds its height of 44 to the keyboard. Its width plays no part: after the
    // rotation the keyboard is 1366 wide although the accessory was made 1024 wide.
    auto accessory = std::make_shared<ui::View>(ui::MakeRect(0, 0, 1024, 44));
    view->setInputAccessoryView(accessory);
    driver().showKeyboard(view);
    driver().advanceBy(0.25);
    EXPECT_EQ(ui::Keyboard::sharedKeyboard()->frame(), ui::MakeRect(0, 1366 - 264 - 44, 1024, 264 + 44));
    posted.clear();
    driver().rotate(ui::InterfaceOrientation::LandscapeLeft);
    driver().advanceBy(0.25);
    // The keyboard stays up while it changes size, so there is no Show or Hide pair, just the
    // change of frame.
    EXPECT_EQ(names(), (std::vector<std::string>{"WillChangeFrame", "DidChangeFrame"}));
    EXPECT_EQ(ui::Keyboard::sharedKeyboard()->frame(), ui::MakeRect(0, 1024 - 352 - 44, 1366, 352 + 44));
    posted.clear();
    view->setInputAccessoryView(nullptr);
    // The keyboard is already up, so the text view has to ask for its input views again after the
    // accessory is taken away.
    view->reloadInputViews();
    driver().advanceBy(0.25);
    EXPECT_EQ(names(), (std::vector<std::string>{"WillChangeFrame", "DidChangeFrame"}));
    EXPECT_EQ(ui::Keyboard::sharedKeyboard()->frame().height(), 352);
}

TEST_F(KeyboardTests, AHardwareKeyboardShowsOnlyTheAccessory) {
    ui::Keyboard::sharedKeyboard()->setHardwareKeyboardConnected(true);
    driver().showKeyboard(view);
    driver().advanceBy(0.25);
    // With no accessory there is nothing to bring on screen and nothing is posted, yet the view
    // still takes focus.
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(view->isFirstResponder());
    driver().hideKeyboard();
    view->setInputAccessoryView(std::make_shared<ui::View>(ui::MakeRect(0, 0, 375, 44)));
    driver().showKeyboard(view);
    driver().advanceBy(0.25);
    // The log was not cleared since the start of the test, so this also shows that the first hide
    // posted nothing.
    ASSERT_EQ(names(), (std::vector<std::string>{"WillChangeFrame", "WillShow", "DidChangeFrame", "DidShow"}));
    EXPECT_EQ(posted[1].end, ui::MakeRect(0, 667 - 44, 375, 44));
}

TEST_F(KeyboardTests, HidingWhileShowingStartsFromWhereTheKeyboardIs) {
    driver().showKeyboard(view);
    // Half of the 0.25 seconds, so the keyboard has risen by half of 216, which is 108.
    driver().advanceBy(0.125);
    EXPECT_TRUE(ui::Keyboard::sharedKeyboard()->isAnimating());
    // Drops the two Will notifications of the show. A Did pair from that show would still turn up
    // in the list below.
    posted.clear();
    driver().hideKeyboard();
    driver().advanceBy(0.25);
    // The interrupted show never finishes; the hide begins half way up.
    EXPECT_EQ(names(), (std::vector<std::string>{"WillChangeFrame", "WillHide", "DidChangeFrame", "DidHide"}));
    EXPECT_DOUBLE_EQ(posted[0].begin.minY(), 667 - 108);
}

}  // namespace
