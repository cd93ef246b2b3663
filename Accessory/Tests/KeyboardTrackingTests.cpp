// Keyboard tracking: heights from the end frame, external and undocked
// keyboards, the bottom constraint, the bar removed while the keyboard
// floats, and frames from outside clamped to the screen.
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Platform/UI/Keyboard.hpp"

#include <gtest/gtest.h>

namespace {

// Checks how the bar turns keyboard frames into heights, a keyboard kind, its own presence and the
// bottom constraint of the text. One test posts bare end frames to check the arithmetic; the
// others work the shared keyboard object, whose changes reach the bar as the clock moves on. The
// bar must be bound before either, since its state is built from what it hears afterwards.
class KeyboardTrackingTests : public AccessoryTest {};

TEST_F(KeyboardTrackingTests, HeightsAndKindsFollowTheEndFrame) {
    useScreen(ui::UserInterfaceIdiom::Pad, 768, 1024);
    bind();
    // Before any keyboard frame nothing is external.
    EXPECT_FALSE(bar->isExternalKeyboard());
    struct Case {
        const char* name;
        ui::Rect frame;
        double height, full;
        bool external, undocked;
    };
    // The full height is the part of the frame on the screen, and the height is that less the
    // 44-point bar, never below 0. "50 below the screen" ends at 1074, so 300 - 50 = 250 and 250 -
    // 44 = 206. "120 above the bottom" ends at 904 and loses nothing, but counts as undocked. Only
    // a bar without keys is external; an empty frame is not.
    const Case cases[] = {
        {"only the bar", ui::MakeRect(0, 980, 768, 44), 0, 44, true, false},
        {"docked keys", ui::MakeRect(0, 724, 768, 300), 256, 300, false, false},
        {"50 below the screen", ui::MakeRect(0, 774, 768, 300), 206, 250, false, false},
        {"120 above the bottom", ui::MakeRect(0, 604, 768, 300), 256, 300, false, true},
        {"zero", ui::MakeRect(0, 1024, 768, 0), 0, 0, false, false},
        {"negative height", ui::MakeRect(0, 1024, 768, -300), 0, 0, false, false},
        {"taller than the screen", ui::MakeRect(0, 0, 768, 5000), 980, 1024, false, false},
    };
    // All cases go through the same bar, so each must also clear the flags set by the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        postKeyboardFrame(c.frame);
        EXPECT_EQ(bar->pKeyboardHeight, c.height);
        EXPECT_EQ(bar->pKeyboardFullHeight, c.full);
        EXPECT_EQ(bar->isExternalKeyboard(), c.external);
        EXPECT_EQ(bar->isUndockedKeyboard(), c.undocked);
    }
}

TEST_F(KeyboardTrackingTests, UndockingRemovesTheBarAndItsSecondRowDockingInstallsItAgain) {
    useScreen(ui::UserInterfaceIdiom::Pad, 768, 1024);
    bind();
    showKeyboard();
    bar->toggleSearchToolbar(nullptr);
    advanceBy(0.3);
    ASSERT_EQ(bar->secondRow(), bar->pSearchToolbar);
    // A panel is opened as well, so that undocking has the bar, the second row and a popover to
    // take away.
    bar->openCursorView(bar->pCursorViewButton);
    auto keyboard = ui::Keyboard::sharedKeyboard();
    keyboard->setDocking(ui::KeyboardDocking::Undocked);
    advanceBy(0.3);
    EXPECT_TRUE(bar->isUndockedKeyboard());
    EXPECT_FALSE(view->inputAccessoryView());
    EXPECT_FALSE(bar->pPopoverController);
    // The bar and the popover are gone after the first 0.3 s; the second row is checked only after
    // a further wait.
    advanceBy(0.3);
    EXPECT_FALSE(bar->secondRow());
    keyboard->setDocking(ui::KeyboardDocking::Docked);
    advanceBy(0.3);
    EXPECT_FALSE(bar->isUndockedKeyboard());
    EXPECT_EQ(view->inputAccessoryView(), bar->pAccessoryView);
    // The view offering the bar is not enough: the keyboard must have taken it up again.
    EXPECT_EQ(keyboard->accessoryView(), bar->pAccessoryView);
    // Floating is undocked too.
    keyboard->setDocking(ui::KeyboardDocking::Floating);
    advanceBy(0.3);
    EXPECT_FALSE(view->inputAccessoryView());
}

TEST_F(KeyboardTrackingTests, ConstraintFollowsTheKeyboardAndKeepsALargerRestingValue) {
    useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
    bind(0);
    showKeyboard();
    // 216 keys and the 44-point bar: the text ends above the keys.
    EXPECT_EQ(bottom->constant(), 216);
    driver().hideKeyboard();
    advanceBy(0.3);
    EXPECT_EQ(bottom->constant(), 0);
    // The larger of the resting value and the keys wins: 400 stays, as 216 would pull the text
    // down.
    bar->pConstraintRestoreValue = 400;
    showKeyboard();
    EXPECT_EQ(bottom->constant(), 400);
}

TEST_F(KeyboardTrackingTests, ConstraintFollowsAHardwareKeyboardConnectedAndTakenAwayWhileShown) {
    // The switch posts frame changes only, never a show or a hide.
    useScreen(ui::UserInterfaceIdiom::Phone, 375, 667);
    bind(0);
    showKeyboard();
    ASSERT_EQ(bottom->constant(), 216);
    auto keyboard = ui::Keyboard::sharedKeyboard();
    keyboard->setHardwareKeyboardConnected(true);
    advanceBy(0.3);
    EXPECT_TRUE(bar->isExternalKeyboard());
    // With only the bar left there are no keys to clear, so the constant falls back to its resting
    // 0.
    EXPECT_EQ(bottom->constant(), 0);
    keyboard->setHardwareKeyboardConnected(false);
    advanceBy(0.3);
    EXPECT_FALSE(bar->isExternalKeyboard());
    EXPECT_EQ(bottom->constant(), 216);
}

TEST_F(KeyboardTrackingTests, PhoneBarStandsAboveTheHomeIndicatorWithAnExternalKeyboard) {
    useScreen(ui::UserInterfaceIdiom::Phone, 375, 812);
    // Set before bind(), so the bar knows the inset from the start.
    environment->safeAreaInset = 34;
    bind();
    showKeyboard();
    EXPECT_EQ(bar->pAccessoryView->frame().minY(), 0);
    ui::Keyboard::sharedKeyboard()->setHardwareKeyboardConnected(true);
    advanceBy(0.3);
    EXPECT_TRUE(bar->isExternalKeyboard());
    // Moved up by exactly the inset of 34; above the on-screen keys the offset was 0.
    EXPECT_EQ(bar->pAccessoryView->frame().minY(), -34);
}

}  // namespace
