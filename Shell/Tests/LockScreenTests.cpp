// The app lock on the virtual clock: cover, auto-lock, relaunch, lock-out,
// biometrics, set-up, the settings guard, and the faults it must not have
// (a clock set back, an unreadable keychain).
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Security/KeychainStore.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/LocalAuthentication.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/SystemSound.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Lock/VLNLockActivation.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"
#include "Shell/Tests/LockTestSupport.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

namespace Defaults = NSUserDefaults_NYXAdditions;

class LockScreenTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        VLNAppDelegate::registerSettingsDefaults();
        keychain = std::make_shared<sec::MemoryKeychainStore>();
        // Cheap records: the count is stored with each record, so only speed changes.
        VLNPasscodeStore::setShared(std::make_shared<VLNPasscodeStore>(sec::Keychain(keychain), 1000, 1000));
        useBiometry(ui::BiometryType::None);
        ui::Application::sharedApplication().setDelegate(std::make_shared<LockingAppDelegate>());
        launch();
    }

    std::shared_ptr<VLNLockScreenController> lock() { return VLNLockScreenController::getInstance(); }
    ns::UserDefaults& defaults() { return *ns::UserDefaults::standardUserDefaults(); }
    static ui::Application& app() { return ui::Application::sharedApplication(); }

    void useBiometry(ui::BiometryType type) {
        auto profile = ui::DeviceProfile::phone();
        profile.biometryType = type;
        useProfile(profile);
    }
    void setPin(const char* pin) { ASSERT_EQ(VLNPasscodeStore::shared()->storePin(pin), nullptr); }

    // A fresh process: a new root and a new lock, then the launch's look at the lock.
    void launch(bool settleAfter = true) {
        // Nothing of the old process runs on.
        ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget(lock());
        ns::SharedInstance<VLNLockScreenController>::reset();
        ns::SharedInstance<VLNLockActivation>::reset();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
        lock()->setMainViewContoller(root);
        app().launchWithOptions();
        VLNLockActivation::shared().applicationDidFinishLaunching();
        if (settleAfter) settle();
    }
    // Stored dates keep whole seconds: leaving on a whole second keeps sub-second cases exact.
    void alignToSecond() {
        double now = clock().monotonicNow();
        if (now != std::floor(now)) advanceBy(std::ceil(now) - now);
    }
    // Transitions, the 0.2 s launch lock and the biometric prompt run their course.
    void settle(double seconds = 0.5) {
        runUntil([] { return false; }, seconds);
        runUntilIdle();
    }
    void leave() {
        app().enterBackground();
        runUntilIdle();
    }
    void comeBack() {
        app().enterForeground();
        settle();
    }
    void awayFor(double seconds) {
        leave();
        advanceBy(seconds);
        comeBack();
    }
    // Enters a PIN on the lock screen that is up.
    bool enter(const char* pin) {
        auto screen = lock()->pLockScreenController();
        return screen && screen->enterPin(pin) && (settle(), true);
    }
    void wrongThreeTimes() {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(enter("0000"));
    }
    // The clock was set back by `seconds` after the date under `key` was stored.
    void clockSetBackAfterStoring(const ns::String& key, double seconds) {
        auto stored = Defaults::dateForKey(defaults(), key);
        ASSERT_TRUE(stored);
        Defaults::setDate_forKey(defaults(), stored->dateByAddingTimeInterval(seconds), key);
    }
    bool logged(const std::string& text) {
        auto lines = log().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    std::size_t vibrations() {
        auto played = ui::SystemSounds::playedSounds();
        return std::count_if(played.begin(), played.end(), [](const ui::PlayedSound& s) { return s.soundID == 4095; });
    }

    std::shared_ptr<sec::MemoryKeychainStore> keychain;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(LockScreenTests, CoverGoesWithinTheAutoLockPeriodAndAFreshLockComesLater) {
    useBiometry(ui::BiometryType::TouchID);
    setPin("1234");
    defaults().setInteger_forKey(5, VLN_Settings_Pass_AutoLock);
    struct Case { double minutes; VLNLockState after; std::size_t prompts; };
    for (const Case& c : {Case{2, VLNLockState::Unlocked, 0}, Case{6, VLNLockState::Locked, 1}}) {
        SCOPED_TRACE(c.minutes);
        ui::LocalAuthentication::reset();
        leave();
        EXPECT_EQ(lock()->lockState(), VLNLockState::Covered);
        EXPECT_EQ(root->presentedViewController(), lock()->pLockScreenController());
        // The marker names the PIN without being it.
        auto marker = defaults().stringForKey(cVLN_Settings_AppNoLock);
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->length(), 64);
        EXPECT_EQ(marker->UTF8String(), VLNPasscodeStore::shared()->read().verifier->fingerprint());
        advanceBy(c.minutes * 60);
        comeBack();
        settle(2.0);
        EXPECT_EQ(lock()->lockState(), c.after);
        EXPECT_EQ(ui::LocalAuthentication::promptReasons().size(), c.prompts);  // a fresh lock screen offers biometrics
        if (lock()->isLocked()) {
            ASSERT_TRUE(enter("1234"));
        }
        EXPECT_FALSE(lock()->isLocked());
    }
}

TEST_F(LockScreenTests, RelaunchLocksOnlyAfterThePeriodOrWithoutTheMarker) {
    setPin("1234");
    struct Case { const char* name; double minutes; bool keepMarker; bool locked; };
    const Case cases[] = {{"within", 2, true, false}, {"after", 6, true, true}, {"no marker", 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leave();
        if (!c.keepMarker) defaults().removeObjectForKey(cVLN_Settings_AppNoLock);
        advanceBy(c.minutes * 60);
        launch(false);
        // A due lock is in force at once; its screen follows the root 0.2 s later.
        EXPECT_EQ(lock()->isLocked(), c.locked);
        EXPECT_EQ(lock()->lockIsDue(), c.locked);
        runUntilIdle();
        advanceBy(0.19);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        advanceBy(0.02);
        EXPECT_EQ(lock()->isLocked(), c.locked);
        if (c.locked) {
            EXPECT_EQ(root->presentedViewController(), lock()->pLockScreenController());
            ASSERT_TRUE(enter("1234"));
        }
        settle();
    }
}

TEST_F(LockScreenTests, ALockDueAtLaunchSurvivesLeavingBeforeItsScreenIsUp) {
    setPin("1234");
    leave();
    defaults().removeObjectForKey(cVLN_Settings_AppNoLock);  // it left locked
    struct Case { const char* name; bool relaunch; };
    for (const Case& c : {Case{"return", false}, Case{"relaunch", true}}) {
        SCOPED_TRACE(c.name);
        launch(false);
        ASSERT_TRUE(lock()->isLocked());
        // A quick action leaves and returns within the first 0.2 s.
        leave();
        EXPECT_FALSE(defaults().stringForKey(cVLN_Settings_AppNoLock));
        if (c.relaunch) {
            launch();
        } else {
            comeBack();
        }
        settle(1.0);
        EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
        EXPECT_EQ(root->presentedViewController(), lock()->pLockScreenController());
        leave();
        defaults().removeObjectForKey(cVLN_Settings_AppNoLock);
    }
    launch();
    ASSERT_TRUE(enter("1234"));
    EXPECT_FALSE(lock()->isLocked());
}

TEST_F(LockScreenTests, AutoLockZeroCountsAsAHundredthOfAMinute) {
    setPin("1234");
    defaults().setInteger_forKey(0, VLN_Settings_Pass_AutoLock);
    alignToSecond();
    awayFor(0.5);
    EXPECT_FALSE(lock()->isLocked());
    alignToSecond();
    awayFor(1.0);
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    EXPECT_TRUE(logged("Checking autolock for view protection! (0.02 < 0.01)"));
}

TEST_F(LockScreenTests, ThreeWrongPinsLockOutFor61SecondsThroughLeavingAndRelaunch) {
    setPin("1234");
    lock()->userLocksApp();
    settle();
    wrongThreeTimes();
    EXPECT_EQ(vibrations(), 3u);
    EXPECT_EQ(lock()->lockState(), VLNLockState::LockedOut);
    EXPECT_TRUE(Defaults::hasKey(defaults(), cVLN_Settings_AppBlock));
    EXPECT_FALSE(enter("1234"));  // the pad takes nothing while locked out

    // Leaving right after and coming back 30 s later: still locked out.
    awayFor(30);
    auto again = lock()->pLockScreenController();
    EXPECT_EQ(lock()->lockState(), VLNLockState::LockedOut);
    // A relaunch keeps it as well.
    launch();
    advanceBy(0.2);
    EXPECT_EQ(lock()->lockState(), VLNLockState::LockedOut);
    EXPECT_NEAR(*lock()->lockOutRemainingSeconds(), 61 - 30 - 1.7, 1.5);

    advanceBy(61 - 30 - 4);
    EXPECT_EQ(lock()->lockState(), VLNLockState::LockedOut);
    settle(3.0);
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    EXPECT_FALSE(Defaults::hasKey(defaults(), cVLN_Settings_AppBlock));
    EXPECT_TRUE(enter("1234"));
    EXPECT_FALSE(lock()->isLocked());
}

// One wrong PIN per run, as a guesser who quits after each would do: the
// count lives in the keychain beside the verifier, so the third run locks
// out, and clearing the defaults file neither ends the lock-out nor gives
// fresh attempts. A right PIN starts the count again.
TEST_F(LockScreenTests, WrongPinsCountAcrossRunsAndTheLockOutOutlivesClearedDefaults) {
    setPin("1234");
    auto relaunchLocked = [&] {
        launch();
        ASSERT_TRUE(lock()->isLocked());
    };
    relaunchLocked();
    ASSERT_TRUE(enter("0000"));
    relaunchLocked();
    EXPECT_EQ(lock()->pLockScreenController()->failedAttempts(), 1);
    ASSERT_TRUE(enter("0000"));
    relaunchLocked();
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    ASSERT_TRUE(enter("0000"));
    EXPECT_EQ(lock()->lockState(), VLNLockState::LockedOut);

    defaults().removeObjectForKey(cVLN_Settings_AppBlock);
    defaults().removeObjectForKey(cVLN_Settings_AppNoLock);
    relaunchLocked();
    EXPECT_EQ(lock()->lockState(), VLNLockState::LockedOut);
    EXPECT_FALSE(enter("1234"));
    ASSERT_TRUE(lock()->lockOutRemainingSeconds());

    // After the 61 s the attempts are fresh; the right PIN clears the count.
    settle(62);
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    EXPECT_EQ(lock()->pLockScreenController()->failedAttempts(), 0);
    ASSERT_TRUE(enter("0000"));
    ASSERT_TRUE(enter("1234"));
    EXPECT_FALSE(lock()->isLocked());
    EXPECT_EQ(VLNPasscodeStore::shared()->readAttempts().failed, 0);
    for (int run = 0; run < 2; ++run) {
        relaunchLocked();
        ASSERT_TRUE(enter("0000"));
    }
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
}

// A spoiled count does not win fresh attempts: it reads as a lock-out from now, which ends as usual.
TEST_F(LockScreenTests, ADamagedCountLocksOutInsteadOfResetting) {
    setPin("1234");
    sec::KeychainItem spoiled{VLNPasscodeStore::cAttemptsIdentifier, VLNPasscodeStore::cService,
                              cVLN_Settings_AppPasscodeAttempts.UTF8String(), sec::SecretData("failed x\n")};
    EXPECT_EQ(sec::Keychain(keychain).storeItem(spoiled), nullptr);
    launch();
    EXPECT_EQ(lock()->lockState(), VLNLockState::LockedOut);
    settle(62);
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    EXPECT_TRUE(enter("1234"));
    EXPECT_FALSE(lock()->isLocked());
}

TEST_F(LockScreenTests, SecurityZeroNeverLocksOut) {
    setPin("1234");
    defaults().setInteger_forKey(0, VLN_Settings_Pass_Security);
    lock()->userLocksApp();
    settle();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(enter("9999"));
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    EXPECT_FALSE(Defaults::hasKey(defaults(), cVLN_Settings_AppBlock));
    EXPECT_TRUE(enter("1234"));
    EXPECT_FALSE(lock()->isLocked());
}

TEST_F(LockScreenTests, BiometricUnlockSwallowsTheSheetsActivationForItsSensor) {
    // Face ID's sheet may take two seconds to go; the activation it causes still finds the swallow set.
    struct Case { ui::BiometryType type; unsigned sensor; double activationDelay; const char* line; };
    const Case cases[] = {{ui::BiometryType::FaceID, 2, 2.0, "Unlock by Face ID sensor"},
                          {ui::BiometryType::TouchID, 1, 0.5, "Unlock by Touch ID sensor"}};
    setPin("1234");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        useBiometry(c.type);
        ui::LocalAuthentication::setActivationDelay(c.activationDelay);
        ui::LocalAuthentication::queueOutcome(ui::LocalAuthenticationOutcome::Success);
        awayFor(6 * 60);
        // A fresh lock screen; 0.75 s later the prompt, whose sheet resigns the app.
        ASSERT_TRUE(runUntil([&] { return !lock()->isLocked(); }, 3.0));
        EXPECT_TRUE(logged(c.line));
        EXPECT_EQ(lock()->pBiometricInProgress(), c.sensor);
        settle(c.activationDelay + 0.5);  // the sheet's activation arrives and is swallowed
        EXPECT_FALSE(lock()->isLocked());
        EXPECT_EQ(lock()->pBiometricInProgress(), 0u);
        settle(3.0);
        EXPECT_FALSE(lock()->isLocked());
    }
}

TEST_F(LockScreenTests, APinEnteredAsThePromptIsDueLeavesNoSheetToUndoTheUnlock) {
    useBiometry(ui::BiometryType::TouchID);
    setPin("1234");
    awayFor(6 * 60);
    auto screen = lock()->pLockScreenController();
    ASSERT_TRUE(screen);
    // The prompt is due 0.75 s after the screen came up; the PIN goes in a
    // moment before, and the screen is still on its way out when it is due.
    advanceBy(0.7 - 0.5);
    ASSERT_TRUE(screen->enterPin("1234"));
    settle(3.0);
    EXPECT_TRUE(ui::LocalAuthentication::promptReasons().empty());  // no sheet took the app away
    EXPECT_FALSE(lock()->isLocked());
    EXPECT_EQ(app().applicationState(), ui::ApplicationState::Active);
    // Leaving now is leaving unlocked.
    leave();
    EXPECT_TRUE(defaults().stringForKey(cVLN_Settings_AppNoLock));
}

TEST_F(LockScreenTests, FailedBiometricsCostAnAttemptAndCancelCostsNothing) {
    useBiometry(ui::BiometryType::FaceID);
    setPin("1234");
    ui::LocalAuthentication::queueOutcome(ui::LocalAuthenticationOutcome::Failure);
    ui::LocalAuthentication::queueOutcome(ui::LocalAuthenticationOutcome::Cancel);
    lock()->lockAppWithoutAnimation(false);
    runUntil([] { return ui::LocalAuthentication::pendingOutcomes() == 0; }, 5.0);
    settle(2.0);
    EXPECT_EQ(lock()->pLockScreenController()->failedAttempts(), 1);
    EXPECT_TRUE(logged("Face ID sensor error: Authentication failed!"));
    EXPECT_FALSE(logged("Canceled by user"));  // a cancel is not logged
    EXPECT_EQ(ui::LocalAuthentication::promptReasons().size(), 2u);
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    EXPECT_TRUE(enter("1234"));
}

TEST_F(LockScreenTests, FaceIDSwitchedOffLeavesThePinPadAlone) {
    useBiometry(ui::BiometryType::FaceID);
    defaults().setBool_forKey(false, VLN_Settings_Pass_FaceID);
    setPin("1234");
    lock()->lockAppWithoutAnimation(false);
    settle(2.0);
    EXPECT_TRUE(logged("Device supports biometric ID, but user disabled it for ZV"));
    EXPECT_TRUE(ui::LocalAuthentication::promptReasons().empty());
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
}

TEST_F(LockScreenTests, LockingWithoutAPinSetsOneThenLocksAtOnceWithoutBiometrics) {
    useBiometry(ui::BiometryType::TouchID);
    EXPECT_FALSE(lock()->isActivated());
    lock()->userLocksApp();
    settle();
    EXPECT_EQ(lock()->lockState(), VLNLockState::SettingUp);
    auto setup = lock()->pLockSetupController();
    ASSERT_TRUE(setup->enterPin("4321"));
    ASSERT_TRUE(setup->enterPin("4321"));
    settle(0.05);
    EXPECT_TRUE(lock()->isActivated());
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    settle(2.0);
    EXPECT_TRUE(ui::LocalAuthentication::promptReasons().empty());
    EXPECT_TRUE(enter("4321"));
    EXPECT_FALSE(lock()->isLocked());
}

TEST_F(LockScreenTests, PasscodePaneIsGuardedAndCancelReturnsToTheList) {
    setPin("1234");
    auto list = std::make_shared<ui::ViewController>();
    auto navigation = ui::NavigationController::initWithRootViewController(list);
    root->presentViewController_animated_completion(navigation, false, nullptr);
    settle();
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        auto pane = std::make_shared<ui::ViewController>();
        lock()->enterPasscodeForSettings_with(pane, navigation);
        settle();
        EXPECT_EQ(lock()->lockState(), VLNLockState::GuardingSettings);
        EXPECT_TRUE(lock()->isLocked());
        EXPECT_FALSE(lock()->isLockedApp());
        EXPECT_EQ(navigation->presentedViewController(), lock()->pLockScreenController());
        if (cancel) {
            ASSERT_TRUE(driver().tap(driver().findViewByAccessibilityIdentifier(u"pinpad.cancel")));
        } else {
            ASSERT_TRUE(enter("1234"));
        }
        settle();
        EXPECT_FALSE(lock()->isLocked());
        EXPECT_EQ(navigation->topViewController() == pane, !cancel);
    }
}

TEST_F(LockScreenTests, ChangingThePinInvalidatesTheMarker) {
    setPin("1234");
    leave();
    lock()->activate_withSettingsController(true, nullptr);  // ChangeCode: the set-up over the cover
    settle();
    auto setup = lock()->pLockSetupController();
    ASSERT_TRUE(setup);
    ASSERT_TRUE(setup->enterPin("5678"));
    ASSERT_TRUE(setup->enterPin("5678"));
    settle();
    advanceBy(60);
    launch();
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    EXPECT_TRUE(enter("1234"));
    EXPECT_TRUE(lock()->isLocked());
    EXPECT_TRUE(enter("5678"));
    EXPECT_FALSE(lock()->isLocked());
}

TEST_F(LockScreenTests, AClockSetBackNeverShortensTheAutoLock) {
    setPin("1234");
    defaults().setInteger_forKey(5, VLN_Settings_Pass_AutoLock);
    // Set back by ten minutes while away one: the stored date lies ahead.
    leave();
    clockSetBackAfterStoring(cVLN_Settings_ResignedActivity, 600);
    advanceBy(60);
    comeBack();
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    ASSERT_TRUE(enter("1234"));
    settle();

    // Set back by five minutes while away six: the dates say one minute, the monotonic clock six.
    leave();
    clockSetBackAfterStoring(cVLN_Settings_ResignedActivity, 300);
    advanceBy(360);
    comeBack();
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
    ASSERT_TRUE(enter("1234"));
    settle();

    // After a relaunch only the date is left: one in the future locks too.
    leave();
    clockSetBackAfterStoring(cVLN_Settings_ResignedActivity, 600);
    advanceBy(60);
    launch();
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);
}

TEST_F(LockScreenTests, AClockSetBackRestartsARunningLockOut) {
    setPin("1234");
    lock()->userLocksApp();
    settle();
    wrongThreeTimes();
    // Set back by ten minutes: the start lies ahead; the old reading ended the lock-out at once.
    clockSetBackAfterStoring(cVLN_Settings_AppBlock, 600);
    launch();
    advanceBy(0.2);
    EXPECT_EQ(lock()->lockState(), VLNLockState::LockedOut);
    auto restarted = Defaults::dateForKey(defaults(), cVLN_Settings_AppBlock);
    ASSERT_TRUE(restarted);
    EXPECT_LE(std::abs(restarted->timeIntervalSinceNow()), 1.5);  // stored to the second, 0.2 s ago
    advanceBy(59);
    EXPECT_EQ(lock()->lockState(), VLNLockState::LockedOut);
    settle(3.0);
    EXPECT_EQ(lock()->lockState(), VLNLockState::Locked);

    // Within the process a clock put forward does not end it early either.
    wrongThreeTimes();
    clockSetBackAfterStoring(cVLN_Settings_AppBlock, -3600);
    awayFor(5);
    EXPECT_EQ(lock()->lockState(), VLNLockState::LockedOut);
}

TEST_F(LockScreenTests, AnUnreadableKeychainKeepsTheLockUpAndRefusesEveryPin) {
    setPin("1234");
    leave();
    comeBack();
    keychain->setFailure(sec::keychainError(sec::errSecIO, "disk gone"));
    EXPECT_TRUE(lock()->isActivated());
    launch();
    // The failure count cannot be read either, so the screen may also hold a lock-out: either way no PIN opens it.
    EXPECT_TRUE(lock()->lockState() == VLNLockState::Locked || lock()->lockState() == VLNLockState::LockedOut);
    enter("1234");
    EXPECT_TRUE(lock()->isLocked());
    EXPECT_TRUE(logged("App lock: the keychain could not be read (disk gone); the lock stays up"));

    // A damaged record is the same.
    keychain->setFailure(nullptr);
    sec::Keychain(keychain).storeItem({VLNPasscodeStore::cIdentifier, VLNPasscodeStore::cService,
                                       "VLN_Settings_AppPasscode", sec::SecretData("\x01short")});
    EXPECT_TRUE(lock()->isActivated());
    enter("1234");
    EXPECT_TRUE(lock()->isLocked());
    EXPECT_TRUE(logged("App lock: the PIN record is damaged (the PIN record has the wrong length)"));
    for (const auto& line : log().lines()) EXPECT_EQ(line.find("short"), std::string::npos);
}

}  // namespace
