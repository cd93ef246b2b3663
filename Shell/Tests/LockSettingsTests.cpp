// The app lock behind the settings' passcode pane: the real lock sets and
// removes the PIN from the pane's buttons, guards the pane once a PIN is set,
// and has the settings refresh their rows.
#include "Platform/Security/KeychainStore.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Shell/App/VLNSettingsController.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"
#include "Shell/Tests/ShellTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

class LockSettingsTests : public shell::testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        VLNPasscodeStore::setShared(std::make_shared<VLNPasscodeStore>(
            sec::Keychain(std::make_shared<sec::MemoryKeychainStore>()), 1000, 1000));
        VLNLockScreenController::registerWithSettings();
    }
    void settle() { runUntil([] { return false; }, 1.0); }
    std::shared_ptr<ui::SettingsListController> topPane() {
        return std::dynamic_pointer_cast<ui::SettingsListController>(screen.navigationController->topViewController());
    }
};

TEST_F(LockSettingsTests, PaneButtonsSetGuardAndRemoveThePin) {
    openSettingsScreen();
    auto root = std::make_shared<ui::ViewController>();
    showRoot(root);
    auto appLock = VLNLockScreenController::getInstance();
    appLock->setMainViewContoller(root);
    root->presentViewController_animated_completion(screen.navigationController, false, nullptr);
    settle();

    // No PIN: the pane opens at once; "turn on" brings up the set-up over the settings.
    ASSERT_TRUE(screen.list->selectRowWithKey(VLN_Settings_Passcode));
    settle();
    auto pane = topPane();
    ASSERT_NE(pane, screen.list);
    ASSERT_TRUE(pane->selectRowWithKey(VLN_Settings_Pass_TurnOn));
    settle();
    auto setup = appLock->pLockSetupController();
    ASSERT_TRUE(setup);
    EXPECT_EQ(screen.navigationController->presentedViewController(), setup);
    ASSERT_TRUE(setup->enterPin("2468"));
    ASSERT_TRUE(setup->enterPin("2468"));
    settle();
    EXPECT_TRUE(appLock->isActivated());
    EXPECT_FALSE(appLock->pLockSetupController());
    EXPECT_TRUE(pane->isRowShownForKey(VLN_Settings_Pass_TurnOff));
    EXPECT_FALSE(pane->isRowShownForKey(VLN_Settings_Pass_TurnOn));

    // With a PIN the pane is guarded.
    screen.navigationController->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(screen.list->selectRowWithKey(VLN_Settings_Passcode));
    settle();
    EXPECT_EQ(appLock->lockState(), VLNLockState::GuardingSettings);
    EXPECT_EQ(topPane(), screen.list);
    ASSERT_TRUE(appLock->pLockScreenController()->enterPin("2468"));
    settle();
    EXPECT_FALSE(appLock->isLocked());
    pane = topPane();
    ASSERT_NE(pane, screen.list);

    // "Turn off" removes the PIN and the rows follow.
    ASSERT_TRUE(pane->selectRowWithKey(VLN_Settings_Pass_TurnOff));
    settle();
    EXPECT_FALSE(appLock->isActivated());
    EXPECT_TRUE(pane->isRowShownForKey(VLN_Settings_Pass_TurnOn));
    EXPECT_FALSE(pane->isRowShownForKey(VLN_Settings_Pass_TurnOff));
}

}  // namespace
