// The app lock when another run guesses at the same time, and when the right
// PIN goes in while the biometric sheet is still up.
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Security/KeychainStore.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/LocalAuthentication.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Lock/VLNLockActivation.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"
#include "Shell/Tests/LockTestSupport.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {

namespace Defaults = NSUserDefaults_NYXAdditions;

// Imitates a second run of the app by changing the stored attempts underneath a lock screen that
// is already up, and enters the right PIN beneath a biometric sheet. SetUp puts a store with PIN
// 1234 in place before it launches the app, so the lock finds a PIN from the start. The tests lock
// through the shared VLNLockScreenController, type on its screen, let time run with settle() and
// compare the lock's state with the store. That controller and store are process-wide, so
// leftovers of an earlier case have to be cleared.
class LockRacesTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        VLNAppDelegate::registerSettingsDefaults();
        // The guess lock is a file of the test's home, as the app's is.
        std::string guessLock = ns::Sandbox::libraryPath().stringByAppendingPathComponent(u"Keychain/applock.lock").UTF8String();
        VLNPasscodeStore::setShared(std::make_shared<VLNPasscodeStore>(
            sec::Keychain(std::make_shared<sec::MemoryKeychainStore>()), 1000, 1000, guessLock));
        ASSERT_EQ(VLNPasscodeStore::shared()->storePin("1234"), nullptr);
        auto profile = ui::DeviceProfile::phone();
        // Without biometrics no sheet can come up between locking and typing; the test that wants
        // one switches to Touch ID itself.
        profile.biometryType = ui::BiometryType::None;
        useProfile(profile);
        ui::Application::sharedApplication().setDelegate(std::make_shared<LockingAppDelegate>());
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
        lock()->setMainViewContoller(root);
        ui::Application::sharedApplication().launchWithOptions();
        runUntilIdle();
    }

    std::shared_ptr<VLNLockScreenController> lock() { return VLNLockScreenController::getInstance(); }
    ns::UserDefaults& defaults() { return *ns::UserDefaults::standardUserDefaults(); }
    void settle(double seconds = 0.5) {
        // The condition is never true, so the full time passes and delayed work gets its turn.
        runUntil([] { return false; }, seconds);
        runUntilIdle();
    }

    std::shared_ptr<ui::ViewController> root;
};

TEST_F(LockRacesTests, WhatAnotherRunCountedMeanwhileCountsBeforeAPinIsJudged) {
    // The lock screen came up with fresh attempts; then another run stored its
    // count (and maybe its lock-out) before this one's entry.
    struct Case { const char* name; int failed; bool blocked; const char* pin; VLNLockState after; };
    // Three failures lock out. Two stored plus this wrong PIN make three, whereas two stored plus
    // the right PIN open the app and reset the count. With three already stored even the right PIN
    // is turned away, whether or not a lock-out start was recorded.
    const Case cases[] = {
        {"one attempt left, a wrong PIN locks out", 2, false, "0000", VLNLockState::LockedOut},
        {"their lock-out runs: the right PIN is not judged", 3, true, "1234", VLNLockState::LockedOut},
        {"their attempts ran out, the lock-out was never stored", 3, false, "1234", VLNLockState::LockedOut},
        {"attempts left: the right PIN opens", 2, false, "1234", VLNLockState::Unlocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the reset: afterwards lock() returns a new controller, and delayed
        // calls of the old one could still run into this case.
        ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget(lock());
        ns::SharedInstance<VLNLockScreenController>::reset();
        lock()->setMainViewContoller(root);
        ASSERT_EQ(VLNPasscodeStore::shared()->clearAttempts(), nullptr);
        defaults().removeObjectForKey(cVLN_Settings_AppBlock);
        lock()->lockAppWithoutAnimation(true);
        settle();
        auto screen = lock()->pLockScreenController();
        ASSERT_TRUE(screen);
        // Shows that the screen's own count is out of date once the other run's attempts are
        // stored below.
        ASSERT_EQ(screen->failedAttempts(), 0);

        VLNLockAttempts theirs{c.failed, std::nullopt};
        if (c.blocked) {
            // A lock-out start is kept both in the attempts record and in the defaults, so the
            // imitated run writes both.
            theirs.blockedSince = ns::Date::now().timeIntervalSince1970();
            Defaults::setDateNowForKey(defaults(), cVLN_Settings_AppBlock);
        }
        ASSERT_EQ(VLNPasscodeStore::shared()->storeAttempts(theirs), nullptr);

        // True means that the pad took the digits, not that the PIN was right: "0000" passes here
        // as well.
        ASSERT_TRUE(screen->enterPin(c.pin));
        settle();
        EXPECT_EQ(lock()->lockState(), c.after);
        if (c.after == VLNLockState::LockedOut) {
            EXPECT_TRUE(lock()->lockOutRemainingSeconds());
            // Also holds for the row in which the other run stored no start, so this run must have
            // recorded the lock-out itself.
            EXPECT_TRUE(VLNPasscodeStore::shared()->readAttempts().blockedSince);
            EXPECT_TRUE(Defaults::dateForKey(defaults(), cVLN_Settings_AppBlock));
        } else {
            EXPECT_EQ(VLNPasscodeStore::shared()->readAttempts().failed, 0);
        }
    }
}

TEST_F(LockRacesTests, TheRightPinTypedWhileTheBiometricSheetIsUpStaysAnUnlock) {
    auto profile = ui::DeviceProfile::phone();
    profile.biometryType = ui::BiometryType::TouchID;
    useProfile(profile);
    for (ui::LocalAuthenticationOutcome unanswered : {ui::LocalAuthenticationOutcome::Cancel, ui::LocalAuthenticationOutcome::Failure}) {
        // Clears what the previous pass left, so the outcome queued next is the one this sheet
        // would give.
        ui::LocalAuthentication::reset();
        ui::LocalAuthentication::queueOutcome(unanswered);
        lock()->lockAppWithoutAnimation(false);
        // The sheet comes up some time after the lock screen, and the PIN must not go in before it
        // is there.
        ASSERT_TRUE(runUntil([] { return ui::LocalAuthentication::isSheetUp(); }, 3.0));
        auto screen = lock()->pLockScreenController();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->enterPin("1234"));
        // The sheet goes at once, its answer changes nothing, and the
        // activation its going causes is not a return that locks again.
        EXPECT_FALSE(ui::LocalAuthentication::isSheetUp());
        // Long enough for a late answer or activation to arrive and do its harm before the checks.
        settle(3.0);
        EXPECT_FALSE(lock()->isLocked());
        EXPECT_FALSE(lock()->pBiometricFailed());
        // A value left over here would make the app swallow a later, genuine activation.
        EXPECT_EQ(lock()->pBiometricInProgress(), 0u);
        // In the Failure pass a sheet answer that still counted would have cost an attempt and
        // left 1.
        EXPECT_EQ(VLNPasscodeStore::shared()->readAttempts().failed, 0);
        EXPECT_EQ(ui::Application::sharedApplication().applicationState(), ui::ApplicationState::Active);
        EXPECT_EQ(ui::LocalAuthentication::pendingOutcomes(), 0u);
    }
}

}  // namespace
