// The app lock (one shared instance): a 4-digit PIN, optionally Touch ID or
// Face ID on top. It sets, changes and removes the PIN from the settings,
// puts up a PIN-pad lock screen when the app comes back after more than the
// auto-lock period or at once when the user locks the app, counts failed
// attempts and locks the user out for a while, covers the content while the
// app is away, and guards the passcode pane of the settings.
//
// States: unlocked; covered (the lock screen put up on leaving, no PIN asked
// when the app returns within the auto-lock period); locked; locked out (the
// lock-out start stored, the pad in its locked-out state); guarding settings
// (a cancel button, a pane waiting); setting up (the set-up screen).
//
// Guesses: every entry is judged under the guess lock that all runs of the
// home share (VLNPasscodeStore::holdGuesses), after re-reading the stored
// count and lock-out; the new count or lock-out is stored before it is let
// go. However many runs guess at once, no more wrong PINs are judged than
// the allowed attempts, and a PIN entered during a lock-out is not judged.
//
// Time: the away time and the lock-out run on the stored dates and, within
// one process, on the monotonic clock too, and the reading that keeps the
// lock wins; a date in the future (the clock was set back) counts as "away
// too long" and restarts a running lock-out from now.
//
// The app delegate calls appComesToForeground and appGoesToBackground (see
// VLNLockActivation.hpp, which keeps each activation to one call).
#pragma once

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/UI/PinPadScreen.hpp"
#include "Shell/App/VLNShellServices.hpp"

#include <memory>
#include <optional>

namespace ui {
class LAContext;
class View;
}
struct VLNPasscodeRead;

// User-defaults keys of the lock's own state.
inline const ns::String cVLN_Settings_AppNoLock = u"VLN_Settings_AppNoLock";
inline const ns::String cVLN_Settings_AppBlock = u"VLN_Settings_AppBlock";
inline const ns::String cVLN_Settings_ResignedActivity = u"VLN_Settings_ResignedActivity";

// How long after the launch (or after a failed try) the lock screen waits
// for the root to be on screen before it is presented.
inline constexpr double cLaunchPresentationDelay = 0.2;

// The system sound a wrong PIN plays (the vibration).
inline constexpr unsigned cVLNVibrationSoundID = 4095;  // ui::kSystemSoundID_Vibrate

enum class VLNLockState { Unlocked, Covered, Locked, LockedOut, GuardingSettings, SettingUp };

class VLNLockScreenController final : public ns::Object,
                                      public ui::PinPadDelegate,
                                      public VLNSettingsLockServices {
public:
    // The shared controller, made on first use (biometric state 0, not failed).
    static std::shared_ptr<VLNLockScreenController> getInstance();
    // Makes the shared controller the settings' lock.
    static void registerWithSettings();

    // ---- queries
    // A PIN is set. A keychain that cannot be read counts as set: the lock
    // never opens because its record is unreadable.
    bool isActivated() const override;
    // A lock screen is up, for the app or for settings.
    bool isLocked() const { return pLockScreenController_ != nullptr; }
    // A lock screen is up and it does not guard settings.
    bool isLockedApp() const { return isLocked() && !pSettingsNavigationController_; }
    VLNLockState lockState() const;
    // Whether the app is locked, or would lock if it started now: a PIN is
    // set (or its record cannot be read) and the app was not left unlocked
    // with this PIN within the auto-lock period. For what reads the app's
    // stores without starting it.
    bool lockIsDue() const;

    // ---- commands
    void setMainViewContoller(std::shared_ptr<ui::ViewController> root) { pMainViewController_ = std::move(root); }
    void appComesToForeground();
    void appGoesToBackground();
    // Locks now; without a PIN, sets one first and locks right after.
    void userLocksApp();
    void activate_withSettingsController(bool on, const std::shared_ptr<VLNSettingsController>& settings) override;
    void enterPasscodeForSettings_with(const std::shared_ptr<ui::ViewController>& pane,
                                       const std::shared_ptr<ui::NavigationController>& navigation) override;
    void lockAppWithoutAnimation(bool suppressBiometrics);

    // ---- state, for the host and tests
    std::shared_ptr<ui::PinPadLockScreen> pLockScreenController() const { return pLockScreenController_; }
    std::shared_ptr<ui::PinPadSetupScreen> pLockSetupController() const { return pLockSetupController_; }
    unsigned pBiometricInProgress() const { return pBiometricInProgress_; }
    bool pBiometricFailed() const { return pBiometricFailed_; }
    bool pViewProtectionLock() const { return pViewProtectionLock_; }
    // Seconds of a running lock-out still to wait, as the stored start says
    // now; nil when none runs.
    std::optional<double> lockOutRemainingSeconds() const;

    // ---- PIN-pad callbacks
    // Takes the guess lock for the entry and brings the screen up to the
    // count and lock-out other runs stored: a lock-out drops the entry unseen.
    ui::PinPadJudging pinPad_willJudge(ui::PinPadLockScreen& screen) override;
    bool pinPad_validatePin(ui::PinPadLockScreen& screen, std::string_view pin) override;
    void pinPadUnlockSucceeded(ui::PinPadLockScreen& screen) override;
    void pinPad_unlockFailedAttempt(ui::PinPadLockScreen& screen, int attempt) override;
    void pinPadAttemptsExpired(ui::PinPadLockScreen& screen) override;
    void pinPadUnlockCancelled(ui::ViewController& sender) override;
    void pinPadSetup_didSetPin(ui::PinPadSetupScreen& screen, std::string_view pin) override;

    ns::String className() const override { return u"VLNLockScreenController"; }

private:
    std::shared_ptr<VLNLockScreenController> self();
    void after(const char16_t* selector, double delay, ns::Block<void()> call);
    // Dismisses a presented screen; one that was never presented (no root yet) is done on the next turn.
    static void dismissScreen(ui::ViewController& screen, bool animated, ns::Block<void()> completion);

    void lockAppAnimated_surpressBiometricID(bool animated, bool suppressBiometrics);
    // Makes the lock screen and holds it as the one up: from here on the app
    // is locked, whether or not the screen is presented yet.
    std::shared_ptr<ui::PinPadLockScreen> engageLockScreen();
    // Presents the engaged screen on the topmost controller, once the root is on screen.
    void presentLockScreen(const std::shared_ptr<ui::PinPadLockScreen>& screen, bool animated, bool suppressBiometrics);
    void lockScreenDidAppear(const std::shared_ptr<ui::PinPadLockScreen>& screen, bool suppressBiometrics);
    void relock();
    void retryAfterBlock();
    void dismissAndLock();
    void blockApp();
    // Stores the lock-out's start (keychain and defaults) without scheduling the retry.
    void startLockOut();
    void unblockApp();
    // When the running lock-out began: the later of the keychain's record
    // (which clearing the defaults cannot end) and the defaults' date; nil
    // without either.
    std::optional<ns::Date> blockStart() const;
    // Wrong PINs an earlier screen or run counted, unless their lock-out is over.
    int failedAttemptsToResume() const;
    void unlockApp();
    void unlockedForSettings();
    void resetBiometricIDInProgress() { pBiometricInProgress_ = 0; }
    void showBiometricIDInterface();
    void evaluateBiometrics(unsigned sensor);
    void switchOffWithSettingsController(const std::shared_ptr<VLNSettingsController>& settings);
    void switchOnAndLock_withSettingsController(bool lockAfterwards, const std::shared_ptr<VLNSettingsController>& settings);
    void refreshSettings();
    std::shared_ptr<ui::View> getBackgroundViewLocked() const;
    std::shared_ptr<ui::View> getBackgroundViewRenew() const;
    // Full screen in the lock's (or the set-up's) colour, or the stretched swatch on older systems.
    void applyLook(ui::PinPadScreen& screen, bool renew) const;

    // Minutes since the app resigned active; +infinity when that cannot be
    // trusted (no stored date, or a date in the future).
    double minutesAway() const;
    // Seconds since the lock-out began; nil without one. A start in the
    // future is moved to now first.
    std::optional<double> secondsSinceBlock();
    // The left-unlocked marker names the PIN of this record.
    bool leftWithThisPin(const VLNPasscodeRead& read) const;
    // The left-unlocked marker for the current PIN; nil without a readable PIN.
    std::optional<std::string> currentMarker() const;

    std::shared_ptr<ui::ViewController> pMainViewController_;
    std::shared_ptr<ui::PinPadLockScreen> pLockScreenController_;
    std::shared_ptr<ui::PinPadSetupScreen> pLockSetupController_;
    std::shared_ptr<VLNSettingsController> pSettingsController_;
    std::shared_ptr<ui::NavigationController> pSettingsNavigationController_;
    std::shared_ptr<ui::ViewController> pSettingsNextViewController_;
    bool pIsLockingProcess_ = false;
    bool pViewProtectionLock_ = false;
    unsigned pBiometricInProgress_ = 0;
    // The context of the biometric prompt whose sheet is up; an unlock by PIN
    // dismisses that sheet, and the answer of a prompt no longer held here
    // changes nothing.
    std::shared_ptr<ui::LAContext> pBiometricContext_;
    // The lock screen the right PIN (or a biometric match) is dismissing.
    std::weak_ptr<ui::PinPadLockScreen> pUnlockingScreen_;
    bool pBiometricFailed_ = false;
    // Monotonic readings of this process: when the app last resigned and when the lock-out began.
    std::optional<double> resignedMonotonic_;
    std::optional<double> blockMonotonic_;
};
