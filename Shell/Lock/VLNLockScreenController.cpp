// The lock's state machine: showing the lock screen, coming back, leaving,
// the lock-out and unlocking.
#include "Shell/Lock/VLNLockScreenController.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/UI/LocalAuthentication.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

namespace Defaults = NSUserDefaults_NYXAdditions;

ns::UserDefaults& defaults() { return *ns::UserDefaults::standardUserDefaults(); }
double monotonicNow() { return ns::Clock::current().monotonicNow(); }
// The length of a lock-out in minutes. Zero turns the counting of wrong PINs off, see
// engageLockScreen().
ns::Integer securityValue() { return defaults().integerForKey(VLN_Settings_Pass_Security); }

}  // namespace

std::shared_ptr<VLNLockScreenController> VLNLockScreenController::getInstance() {
    return ns::SharedInstance<VLNLockScreenController>::get();
}

void VLNLockScreenController::registerWithSettings() { VLNShellServices::setLock(getInstance()); }

std::shared_ptr<VLNLockScreenController> VLNLockScreenController::self() {
    return std::static_pointer_cast<VLNLockScreenController>(shared_from_this());
}

void VLNLockScreenController::after(const char16_t* selector, double delay, ns::Block<void()> call) {
    // The call runs from the main run loop even with a delay of 0, so the callback that asked for
    // it finishes first.
    ns::RunLoop::main().performAfterDelay(shared_from_this(), ns::String(selector), ns::Id(), delay, std::move(call));
}

void VLNLockScreenController::dismissScreen(ui::ViewController& screen, bool animated, ns::Block<void()> completion) {
    if (screen.presentingViewController()) {
        screen.dismissViewControllerAnimated_completion(animated, std::move(completion));
    } else {
        // A lock screen may be in force without having been presented. The completion is then
        // queued rather than called here, so callers get it later in both cases.
        ns::RunLoop::main().enqueueBlock(std::move(completion));
    }
}

bool VLNLockScreenController::isActivated() const {
    // An unreadable PIN counts as activated; otherwise a failing store would switch the lock off.
    return VLNPasscodeStore::shared()->read().state != VLNPasscodeState::NotSet;
}

VLNLockState VLNLockScreenController::lockState() const {
    // The order decides when several hold: a locked-out pad in front of a settings pane reports
    // GuardingSettings, not LockedOut.
    if (pLockSetupController_) return VLNLockState::SettingUp;
    if (!pLockScreenController_) return VLNLockState::Unlocked;
    if (pSettingsNextViewController_) return VLNLockState::GuardingSettings;
    if (pLockScreenController_->isLockedOut()) return VLNLockState::LockedOut;
    return pViewProtectionLock_ ? VLNLockState::Covered : VLNLockState::Locked;
}

std::optional<std::string> VLNLockScreenController::currentMarker() const {
    VLNPasscodeRead read = VLNPasscodeStore::shared()->read();
    if (read.state != VLNPasscodeState::Set) return std::nullopt;
    return read.verifier->fingerprint();
}

// ---- time ------------------------------------------------------------------------------

double VLNLockScreenController::minutesAway() const {
    // Without a usable date the absence counts as endless, which exceeds any auto-lock period. A
    // stored date in the future, left by a clock set back, is treated the same way.
    constexpr double cForever = std::numeric_limits<double>::infinity();
    auto resigned = Defaults::dateForKey(defaults(), cVLN_Settings_ResignedActivity);
    if (!resigned) return cForever;
    double seconds = -resigned->timeIntervalSinceNow();
    if (seconds < 0) return cForever;
    // The longer of the two times counts. If the wall clock was set back and shows 1 minute while
    // the monotonic clock shows 10, the result is 10. The monotonic start is known just within the
    // run that resigned.
    if (resignedMonotonic_) seconds = std::max(seconds, monotonicNow() - *resignedMonotonic_);
    return seconds / 60.0;
}

std::optional<ns::Date> VLNLockScreenController::blockStart() const {
    // The start is kept both with the attempts and in the user defaults, and either one alone is
    // enough to keep the lock-out.
    VLNLockAttempts kept = VLNPasscodeStore::shared()->readAttempts();
    auto stored = Defaults::dateForKey(defaults(), cVLN_Settings_AppBlock);
    if (!kept.blockedSince) return stored;
    auto start = ns::Date::dateWithTimeIntervalSince1970(*kept.blockedSince);
    // The later start keeps the lock longer; one in the future restarts it (secondsSinceBlock).
    if (stored && stored->timeIntervalSinceDate(start) > 0) return stored;
    return start;
}

int VLNLockScreenController::failedAttemptsToResume() const {
    VLNLockAttempts kept = VLNPasscodeStore::shared()->readAttempts();
    // An ended lock-out gives fresh attempts once the new screen is up (unblockApp).
    if (blockStart() && !lockOutRemainingSeconds()) return 0;
    return kept.failed;
}

// Unlike lockOutRemainingSeconds(), this may write: it restarts the lock-out when the start lies
// in the future.
std::optional<double> VLNLockScreenController::secondsSinceBlock() {
    auto start = blockStart();
    if (!start) return std::nullopt;
    double seconds = -start->timeIntervalSinceNow();
    if (seconds < 0) {
        // The clock was set back: the lock-out starts over rather than ending early.
        startLockOut();
        return 0.0;
    }
    // The shorter time counts here, the opposite of minutesAway(), as both choose what keeps the
    // app locked. If the clock is put forward an hour after 2 minutes, 2 minutes have passed.
    if (blockMonotonic_) seconds = std::min(seconds, monotonicNow() - *blockMonotonic_);
    return seconds;
}

std::optional<double> VLNLockScreenController::lockOutRemainingSeconds() const {
    auto start = blockStart();
    if (!start) return std::nullopt;
    // A start in the future counts as zero seconds passed, which leaves the full period.
    double seconds = std::max(0.0, -start->timeIntervalSinceNow());
    if (blockMonotonic_) seconds = std::min(seconds, monotonicNow() - *blockMonotonic_);
    double minutes = seconds / 60.0;
    auto security = static_cast<double>(securityValue());
    // Exactly the full period still counts as locked out, matching the test in
    // lockScreenDidAppear().
    if (minutes > security) return std::nullopt;
    // With 5 minutes set and 120 s passed this gives (5 - 2) * 60 + 1 = 181. The added second
    // makes a retry land past the limit instead of on it.
    return (security - minutes) * 60.0 + 1.0;
}

// ---- showing the lock screen -----------------------------------------------------------

namespace {

// The lock screen's and the set-up screen's colours.
ui::ColorPtr lockedColor() { return ui::Color::colorWithRed_green_blue_alpha(0.35, 0.25, 0.30, 1.0); }
ui::ColorPtr renewColor() { return ui::Color::colorWithRed_green_blue_alpha(0.30, 0.50, 0.10, 1.0); }

// A 25 x 25 swatch the pad stretches behind itself (systems before 13).
std::shared_ptr<ui::View> swatch(ui::ColorPtr color) {
    auto view = std::make_shared<ui::View>(ui::MakeRect(0, 0, 25, 25));
    view->setBackgroundColor(std::move(color));
    return view;
}

}  // namespace

std::shared_ptr<ui::View> VLNLockScreenController::getBackgroundViewLocked() const { return swatch(lockedColor()); }
std::shared_ptr<ui::View> VLNLockScreenController::getBackgroundViewRenew() const { return swatch(renewColor()); }

void VLNLockScreenController::applyLook(ui::PinPadScreen& screen, bool renew) const {
    if (UIDevice_NYXAdditions::isIOS13OrNewer()) {
        // From iOS 13 on, the default presentation is a card the user can swipe away; full screen
        // rules that out.
        screen.setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
        screen.view()->setBackgroundColor(renew ? renewColor() : lockedColor());
    } else {
        screen.setBackgroundView(renew ? getBackgroundViewRenew() : getBackgroundViewLocked());
    }
}

std::shared_ptr<ui::PinPadLockScreen> VLNLockScreenController::engageLockScreen() {
    auto screen = std::make_shared<ui::PinPadLockScreen>(std::static_pointer_cast<ui::PinPadDelegate>(self()));
    // From here on lockState() reports a lock, although nothing is on screen yet. Any earlier pad
    // is replaced, and a presentation still waiting for it gives up in presentLockScreen().
    pLockScreenController_ = screen;
    // Three tries before a lock-out, or unlimited tries when no lock-out period is set.
    screen->setAllowedAttempts(securityValue() != 0 ? 3 : 0);
    // Wrong PINs of earlier screens and runs still count: a new run gives no fresh attempts.
    if (screen->allowedAttempts() > 0) screen->resumeFailedAttempts(failedAttemptsToResume());
    ui::PinPadTexts texts;
    texts.lockedOutMessage = ns::LocalizedString(u"VLN_Lockscreen_LockedOut");
    texts.attemptsLeftSingular = ns::LocalizedString(u"VLN_Lockscreen_AttemptsLeftSingular");
    texts.attemptsLeftPlural = ns::LocalizedString(u"VLN_Lockscreen_AttemptsLeftPlural");
    texts.deleteTitle = ns::LocalizedString(u"VLN_Lockscreen_Delete");
    texts.title = ns::LocalizedString(u"VLN_Lockscreen_TitleUnlock");
    // Cancel is offered just in front of a settings pane, so enterPasscodeForSettings_with() must
    // set the pane before it locks.
    if (pSettingsNextViewController_) {
        texts.cancelTitle = ns::LocalizedString(u"VLN_Lockscreen_Cancel");
    } else {
        texts.subtitle = ns::LocalizedString(u"VLN_Lockscreen_SubUnlock");
    }
    screen->setTexts(texts);
    applyLook(*screen, false);
    return screen;
}

void VLNLockScreenController::lockAppAnimated_surpressBiometricID(bool animated, bool suppressBiometrics) {
    presentLockScreen(engageLockScreen(), animated, suppressBiometrics);
}

void VLNLockScreenController::presentLockScreen(const std::shared_ptr<ui::PinPadLockScreen>& screen, bool animated,
                                                bool suppressBiometrics) {
    // Unlocked, or replaced by a fresher screen, while this one waited for the root.
    if (pLockScreenController_ != screen) return;
    // Goes up to the topmost presented controller, so the lock also covers open sheets.
    std::shared_ptr<ui::ViewController> presenter = pMainViewController_;
    while (presenter && presenter->presentedViewController()) presenter = presenter->presentedViewController();
    std::weak_ptr<VLNLockScreenController> weak = self();
    // Tried again after each delay until the presenter has a window, or until this screen is no
    // longer the current one.
    if (presenter && !(presenter->isViewLoaded() && presenter->view()->window())) {
        // The root is not on screen yet (the launch shows it after the lock
        // decided): the lock holds already, its screen follows the root.
        after(u"lockAppWithoutAnimation:", cLaunchPresentationDelay, [weak, screen, animated, suppressBiometrics] {
            if (auto lock = weak.lock()) lock->presentLockScreen(screen, animated, suppressBiometrics);
        });
        return;
    }
    ns::Log(u"Presented view controller = %@", presenter);
    auto appeared = [weak, screen, suppressBiometrics] {
        if (auto lock = weak.lock()) lock->lockScreenDidAppear(screen, suppressBiometrics);
    };
    if (!presenter) {
        // Nothing to present on yet (no root): the lock holds without a screen.
        ns::RunLoop::main().enqueueBlock(appeared);
        return;
    }
    presenter->presentViewController_animated_completion(screen, animated, appeared);
}

void VLNLockScreenController::lockScreenDidAppear(const std::shared_ptr<ui::PinPadLockScreen>& screen,
                                                  bool suppressBiometrics) {
    // Not while another run judges a PIN: its count and its lock-out are stored together.
    auto held = VLNPasscodeStore::shared()->holdGuesses();
    // Brings in what another run may have written before the lock-out is judged.
    defaults().synchronize();
    // The attempts ran out in an earlier run that ended before the lock-out was stored.
    if (screen->allowedAttempts() > 0 && screen->failedAttempts() >= screen->allowedAttempts() && !blockStart())
        startLockOut();
    // With 5 minutes set and 4 passed, the pad shows the lock-out and tries again after 61 s. The
    // return below also skips the biometric prompt, which would otherwise open the app during a
    // lock-out.
    if (auto seconds = secondsSinceBlock()) {
        double minutes = *seconds / 60.0;
        // A negative setting becomes 0 first, since the cast to unsigned would turn it into a huge
        // period.
        auto security = static_cast<ns::UInteger>(std::max<ns::Integer>(0, securityValue()));
        if (minutes > 0) ns::Log(u"Checking blocking time! (%.2f <= %lu)", minutes, security);
        if (minutes <= static_cast<double>(security)) {
            screen->showLockedOut();
            after(u"retryAfterBlock", (static_cast<double>(security) - minutes) * 60.0 + 1.0, [this] { retryAfterBlock(); });
            return;
        }
        unblockApp();
    }
    if (!suppressBiometrics) showBiometricIDInterface();
}

void VLNLockScreenController::lockAppWithoutAnimation(bool suppressBiometrics) {
    lockAppAnimated_surpressBiometricID(false, suppressBiometrics);
}

// ---- coming back and leaving -------------------------------------------------------------

void VLNLockScreenController::appComesToForeground() {
    // Any value but zero counts: the mark of a prompt still up, or the sensor code a success put
    // in its place.
    if (pBiometricInProgress_ != 0) {
        // The return from the biometric prompt's own system sheet.
        pBiometricInProgress_ = 0;
        return;
    }
    VLNPasscodeRead read = VLNPasscodeStore::shared()->read();
    bool pinSet = read.state != VLNPasscodeState::NotSet;
    double away = minutesAway();
    // In minutes, so the floor is 0.6 s: with a setting of 0, a shorter absence still does not
    // lock.
    double autoLock = std::max(defaults().doubleForKey(VLN_Settings_Pass_AutoLock), 0.01);

    // The pad in place is the cover put up on leaving, not a lock that was due. With auto-lock at
    // 5, a return after 2 minutes takes it away without a PIN, and one after 7 replaces it with a
    // real lock. An unreadable PIN takes the second way.
    if (pViewProtectionLock_ && isLocked()) {
        ns::Log(u"Checking autolock for view protection! (%.2f < %.2f)", away, autoLock);
        if (away < autoLock && read.state == VLNPasscodeState::Set) {
            after(u"unlockApp", 0, [this] { unlockApp(); });
        } else {
            relock();
        }
    } else if (!pinSet || isLocked()) {
        if (!isLocked()) {
            VLNEditorServices::accessory().repairBlackKeyboard();
        } else if (pBiometricFailed_) {
            // Used up by this one return, which keeps the current pad; the next one relocks as
            // usual.
            pBiometricFailed_ = false;
        } else {
            // The pad is replaced by a new one, which checks the lock-out again and may offer
            // biometrics.
            relock();
        }
    } else {
        // Reached with a PIN and no lock in force, as at launch. The time away matters only if the
        // marker fits, hence the condition on the log.
        if (leftWithThisPin(read)) ns::Log(u"Checking autolock! (%.2f >= %.2f)", away, autoLock);
        if (lockIsDue()) {
            // The lock is in force from this moment: a command, a quick
            // action or a handed-over file that comes before its screen is
            // up finds the app locked, and leaving now keeps it locked. The
            // screen itself follows the root 0.2 s later, without animation,
            // offering biometrics.
            auto screen = engageLockScreen();
            std::weak_ptr<VLNLockScreenController> weak = self();
            after(u"lockAppWithoutAnimation:", cLaunchPresentationDelay, [weak, screen] {
                if (auto lock = weak.lock()) lock->presentLockScreen(screen, false, false);
            });
        }
    }
    // The cover is judged once. If a pad is still up after this, it is an ordinary lock.
    pViewProtectionLock_ = false;
}

bool VLNLockScreenController::leftWithThisPin(const VLNPasscodeRead& read) const {
    // The marker is the fingerprint of the PIN in force when the app was left unlocked. A missing
    // marker, a different PIN or an unreadable one makes the lock due however short the absence
    // was.
    auto marker = defaults().stringForKey(cVLN_Settings_AppNoLock);
    return marker && read.state == VLNPasscodeState::Set && marker->UTF8String() == read.verifier->fingerprint();
}

bool VLNLockScreenController::lockIsDue() const {
    if (isLocked()) return true;
    VLNPasscodeRead read = VLNPasscodeStore::shared()->read();
    if (read.state == VLNPasscodeState::NotSet) return false;
    double autoLock = std::max(defaults().doubleForKey(VLN_Settings_Pass_AutoLock), 0.01);
    // Staying unlocked takes both a matching marker and a short absence. A missing date gives an
    // endless absence and so locks.
    return !(leftWithThisPin(read) && minutesAway() < autoLock);
}

void VLNLockScreenController::appGoesToBackground() {
    pViewProtectionLock_ = false;
    // Taken before the early returns, so minutesAway() can use it whether or not the app was
    // locked.
    resignedMonotonic_ = monotonicNow();
    if (isLocked()) {
        // Left while locked: without its marker, a new run finds the lock due even if it starts
        // within the auto-lock period.
        defaults().removeObjectForKey(cVLN_Settings_AppNoLock);
        defaults().synchronize();
        return;
    }
    VLNPasscodeRead read = VLNPasscodeStore::shared()->read();
    if (read.state == VLNPasscodeState::NotSet) return;
    if (read.state == VLNPasscodeState::Set) {
        // Written before the cover below goes up; after that lockState() reports a lock, and
        // leaving again would remove the marker.
        defaults().setObject_forKey(ns::Id(ns::String(read.verifier->fingerprint())), cVLN_Settings_AppNoLock);
    } else {
        defaults().removeObjectForKey(cVLN_Settings_AppNoLock);
    }
    // The app may be ended while in the background, so the marker has to be stored now.
    defaults().synchronize();
    pViewProtectionLock_ = true;
    // Not animated, so the content is hidden at once, and without biometrics, since a prompt makes
    // no sense while the app is leaving.
    lockAppAnimated_surpressBiometricID(false, true);
}

void VLNLockScreenController::userLocksApp() {
    if (isActivated()) {
        // Without biometrics, as a prompt could open again at once what the user has just locked.
        lockAppAnimated_surpressBiometricID(true, true);
    } else {
        // There is no PIN yet, so one is set first; the lock then follows from
        // pinPadSetup_didSetPin().
        switchOnAndLock_withSettingsController(true, nullptr);
    }
}

void VLNLockScreenController::enterPasscodeForSettings_with(const std::shared_ptr<ui::ViewController>& pane,
                                                            const std::shared_ptr<ui::NavigationController>& navigation) {
    pSettingsNextViewController_ = pane;
    pSettingsNavigationController_ = navigation;
    lockAppAnimated_surpressBiometricID(true, false);
}

// ---- re-locking and the lock-out ---------------------------------------------------------

void VLNLockScreenController::relock() {
    if (!isLocked()) return;
    dismissAndLock();
}

void VLNLockScreenController::retryAfterBlock() { dismissAndLock(); }

void VLNLockScreenController::dismissAndLock() {
    // The old pad stays the current one until lockAgain puts a new one in its place, so the app
    // does not count as unlocked in between.
    auto screen = pLockScreenController_;
    std::weak_ptr<VLNLockScreenController> weak = self();
    auto lockAgain = [weak] {
        if (auto lock = weak.lock()) lock->lockAppAnimated_surpressBiometricID(false, false);
    };
    if (screen) {
        dismissScreen(*screen, false, lockAgain);
    } else {
        ns::RunLoop::main().enqueueBlock(lockAgain);
    }
}

void VLNLockScreenController::blockApp() {
    // A lock-out already stored keeps its start; storing it again would lengthen it.
    if (blockStart()) return;
    startLockOut();
    // With 5 minutes set this is 5 * 60 + 1 = 301 s, one second past the limit, so the new pad
    // finds the lock-out over.
    auto delay = static_cast<double>(static_cast<long>(static_cast<float>(securityValue()) * 60.0f + 1.0f));
    after(u"retryAfterBlock", delay, [this] { retryAfterBlock(); });
}

void VLNLockScreenController::startLockOut() {
    Defaults::setDateNowForKey(defaults(), cVLN_Settings_AppBlock);
    // Guards this run against a clock put forward; later runs have just the stored dates.
    blockMonotonic_ = monotonicNow();
    auto store = VLNPasscodeStore::shared();
    // Read first, so the number of wrong PINs is kept next to the new start.
    VLNLockAttempts kept = store->readAttempts();
    kept.blockedSince = ns::Date::now().timeIntervalSince1970();
    if (ns::ErrorPtr error = store->storeAttempts(kept))
        ns::Log(u"App lock: the lock-out could not be stored in the keychain (%@)", error->localizedDescription());
    defaults().synchronize();
}

void VLNLockScreenController::unblockApp() {
    defaults().removeObjectForKey(cVLN_Settings_AppBlock);
    // Must go together with the stored starts: a stale value would be measured against the next
    // lock-out.
    blockMonotonic_.reset();
    if (ns::ErrorPtr error = VLNPasscodeStore::shared()->clearAttempts())
        ns::Log(u"App lock: the count of wrong PINs could not be cleared (%@)", error->localizedDescription());
    defaults().synchronize();
}

// ---- unlocking -------------------------------------------------------------------------

void VLNLockScreenController::unlockApp() {
    // Done before the check for a screen, so a right PIN also clears earlier wrong attempts and
    // any lock-out.
    unblockApp();
    auto screen = pLockScreenController_;
    if (!screen) return;
    // A biometric sheet still up (the PIN was quicker) goes now, its answer
    // ignored. pBiometricInProgress stays at the prompt's mark, so the
    // activation its going causes is swallowed rather than taken for a
    // return to the app, which would lock again.
    if (auto prompt = std::exchange(pBiometricContext_, nullptr)) prompt->invalidate();
    // The screen stays the lock until its dismissal ends; meanwhile no
    // biometric prompt starts for it (its system sheet would take the app
    // away in the middle of the unlock).
    pUnlockingScreen_ = screen;
    std::weak_ptr<VLNLockScreenController> weak = self();
    auto dismissed = [weak, screen] {
        auto lock = weak.lock();
        if (!lock) return;
        if (lock->pSettingsNextViewController_) {
            // On the iPad the pane is pushed in a later pass of the run loop, after this
            // completion has ended; elsewhere it is pushed here.
            if (UIDevice_NYXAdditions::isPadInterface()) {
                lock->after(u"unlockedForSettings", 0, [raw = lock.get()] { raw->unlockedForSettings(); });
            } else {
                lock->unlockedForSettings();
            }
        }
        // A newer lock screen (a relock meanwhile) stays.
        if (lock->pLockScreenController_ == screen) lock->pLockScreenController_ = nullptr;
        // The prompt's mark (100), Face ID (2) and other sensors (3) wait 2.5 s; Touch ID (1) and
        // a plain PIN (0) wait 0.75 s.
        double delay = lock->pBiometricInProgress_ > 1 ? 2.5 : 0.75;
        lock->after(u"resetBiometricIDInProgress", delay, [raw = lock.get()] { raw->resetBiometricIDInProgress(); });
    };
    dismissScreen(*screen, true, dismissed);
}

void VLNLockScreenController::unlockedForSettings() {
    if (pSettingsNavigationController_ && pSettingsNextViewController_)
        pSettingsNavigationController_->pushViewController_animated(pSettingsNextViewController_, true);
    // Cleared even when nothing was pushed; otherwise the next app lock would be taken for a
    // settings guard and could be cancelled.
    pSettingsNextViewController_ = nullptr;
    pSettingsNavigationController_ = nullptr;
}
