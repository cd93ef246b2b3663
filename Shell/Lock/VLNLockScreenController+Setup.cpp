// Setting, changing and removing the PIN, and the PIN pad's callbacks.
#include "Shell/Lock/VLNLockScreenController.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/SystemSound.hpp"
#include "Shell/App/VLNSettingsController.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <algorithm>

void VLNLockScreenController::activate_withSettingsController(bool on,
                                                              const std::shared_ptr<VLNSettingsController>& settings) {
    bool pinSet = isActivated();
    // A stored PIN that cannot be read also counts as set, so it can still be switched off.
    // Switching on with a PIN already set opens the same set-up, which replaces the PIN.
    if (pinSet && !on) {
        switchOffWithSettingsController(settings);
    } else if (on) {
        switchOnAndLock_withSettingsController(false, settings);
    }
}

void VLNLockScreenController::switchOnAndLock_withSettingsController(
    bool lockAfterwards, const std::shared_ptr<VLNSettingsController>& settings) {
    pSettingsController_ = settings;
    // Read again in pinPadSetup_didSetPin(), which locks the app after the set-up if this is set.
    pIsLockingProcess_ = lockAfterwards;
    auto screen = std::make_shared<ui::PinPadSetupScreen>(std::static_pointer_cast<ui::PinPadDelegate>(self()));
    // While this is held, lockState() reports SettingUp; a cancel or a stored PIN clears it once
    // the screen has gone.
    pLockSetupController_ = screen;
    ui::PinPadTexts texts;
    texts.deleteTitle = ns::LocalizedString(u"VLN_Lockscreen_Delete");
    texts.title = ns::LocalizedString(u"VLN_Lockscreen_TitleNew");
    texts.subtitle = ns::LocalizedString(u"VLN_Lockscreen_SubNew");
    texts.cancelTitle = ns::LocalizedString(u"VLN_Lockscreen_Cancel");
    texts.confirmSubtitle = ns::LocalizedString(u"VLN_Lockscreen_SubConfirm");
    texts.mismatchMessage = ns::LocalizedString(u"VLN_Lockscreen_Mismatch");
    screen->setTexts(texts);
    applyLook(*screen, true);
    std::shared_ptr<ui::ViewController> presenter = pMainViewController_;
    // A controller that already presents another cannot present a second one, so the set-up goes
    // on top of the presented one.
    if (presenter && presenter->presentedViewController()) presenter = presenter->presentedViewController();
    if (presenter) presenter->presentViewController_animated_completion(screen, true, nullptr);
}

void VLNLockScreenController::switchOffWithSettingsController(const std::shared_ptr<VLNSettingsController>& settings) {
    pSettingsController_ = settings;
    // The count of wrong PINs is cleared just when the PIN is really gone. If removal fails, the
    // PIN stays in force and so does its count.
    if (ns::ErrorPtr error = VLNPasscodeStore::shared()->remove())
        ns::Log(u"App lock: the PIN could not be removed (%@)", error->localizedDescription());
    else
        VLNPasscodeStore::shared()->clearAttempts();
    ns::UserDefaults::standardUserDefaults()->synchronize();
    refreshSettings();
}

void VLNLockScreenController::refreshSettings() {
    if (!pSettingsController_) return;
    // Not animated on a phone with iOS 14 or newer; an iPad or an older system animates.
    bool animated = !(UIDevice_NYXAdditions::isPhoneInterface() && UIDevice_NYXAdditions::isIOS14OrNewer());
    pSettingsController_->refreshHiddenObjects(animated);
    // Dropped after one refresh, so a further call does nothing until another switch on or off
    // sets it.
    pSettingsController_ = nullptr;
}

// ---- PIN-pad callbacks -----------------------------------------------------------------

ui::PinPadJudging VLNLockScreenController::pinPad_willJudge(ui::PinPadLockScreen& screen) {
    // Runs before the pad judges an entry. The hold is handed back with the answer, so that it can
    // last through the judging and the storing of a wrong attempt.
    auto held = VLNPasscodeStore::shared()->holdGuesses();
    if (!held) {
        // Judging without it would let guesses of other runs past the count.
        ns::Log(u"App lock: the guess lock could not be taken; the PIN is not judged");
        return {false, nullptr};
    }
    // What other runs stored since this screen came up.
    ns::UserDefaults::standardUserDefaults()->synchronize();
    // Zero allowed attempts means unlimited tries, so there is no count or lock-out to check.
    if (screen.allowedAttempts() <= 0) return {true, held};
    // A start without remaining time is a lock-out that has run out: with 5 minutes set, one begun
    // 6 minutes ago.
    if (blockStart() && !lockOutRemainingSeconds()) {
        unblockApp();  // their lock-out is over: fresh attempts, as a new screen would have
    } else {
        screen.resumeFailedAttempts(VLNPasscodeStore::shared()->readAttempts().failed);
    }
    // The attempts ran out in a run that ended before it stored the lock-out.
    if (screen.failedAttempts() >= screen.allowedAttempts() && !blockStart()) startLockOut();
    if (auto remaining = lockOutRemainingSeconds()) {
        // The retry is planned together with the first showing of the lock-out, so further entries
        // on the same pad do not queue more retries.
        if (!screen.isLockedOut()) {
            screen.showLockedOut();
            after(u"retryAfterBlock", *remaining, [this] { retryAfterBlock(); });
        }
        return {false, held};
    }
    return {true, held};
}

bool VLNLockScreenController::pinPad_validatePin(ui::PinPadLockScreen&, std::string_view pin) {
    // Read afresh for each entry, so a PIN changed since the pad came up is the one compared.
    VLNPasscodeRead read = VLNPasscodeStore::shared()->read();
    switch (read.state) {
    case VLNPasscodeState::NotSet: return true;
    case VLNPasscodeState::Unreadable: return false;  // logged by the read; never "no PIN"
    case VLNPasscodeState::Set: return read.verifier->matchesPin(pin);
    }
    // Reached just for a state outside the cases above; it is refused like an unreadable PIN.
    return false;
}

void VLNLockScreenController::pinPadUnlockSucceeded(ui::PinPadLockScreen&) { unlockApp(); }

void VLNLockScreenController::pinPad_unlockFailedAttempt(ui::PinPadLockScreen& screen, int attempt) {
    ui::SystemSounds::playSystemSound(cVLNVibrationSoundID);
    if (screen.allowedAttempts() <= 0) return;
    // Kept before the next entry can be judged: ending the run now must not
    // give the attempt back.
    auto store = VLNPasscodeStore::shared();
    // The whole record is read and written back, so a stored lock-out start survives the new
    // count.
    VLNLockAttempts attempts = store->readAttempts();
    // The count must not fall: with 2 stored and attempt 1 reported, 2 is kept.
    attempts.failed = std::max(attempts.failed, attempt);
    if (ns::ErrorPtr error = store->storeAttempts(attempts))
        ns::Log(u"App lock: the count of wrong PINs could not be stored (%@)", error->localizedDescription());
}

void VLNLockScreenController::pinPadAttemptsExpired(ui::PinPadLockScreen&) { blockApp(); }

void VLNLockScreenController::pinPadUnlockCancelled(ui::ViewController& sender) {
    std::weak_ptr<VLNLockScreenController> weak = self();
    // A cancel closes the pad when it guards a settings pane. On the plain app lock neither branch
    // matches, and the lock stays up.
    if (pSettingsNextViewController_ && &sender == pLockScreenController_.get()) {
        dismissScreen(sender, true, [weak] {
            auto lock = weak.lock();
            if (!lock) return;
            lock->pSettingsNextViewController_ = nullptr;
            lock->pSettingsNavigationController_ = nullptr;
            lock->pLockScreenController_ = nullptr;
        });
    } else if (&sender == pLockSetupController_.get()) {
        // The store is not touched here, so an earlier PIN remains in force.
        dismissScreen(sender, true, [weak] {
            if (auto lock = weak.lock()) lock->pLockSetupController_ = nullptr;
        });
    }
}

void VLNLockScreenController::pinPadSetup_didSetPin(ui::PinPadSetupScreen& screen, std::string_view pin) {
    if (ns::ErrorPtr error = VLNPasscodeStore::shared()->storePin(pin)) {
        // Nothing was stored: the set-up stays up rather than locking with no PIN.
        ns::Log(u"App lock: the PIN could not be stored (%@)", error->localizedDescription());
        return;
    }
    // Wrong attempts made against the former PIN must not count against the new one.
    VLNPasscodeStore::shared()->clearAttempts();
    ns::UserDefaults::standardUserDefaults()->synchronize();
    std::weak_ptr<VLNLockScreenController> weak = self();
    // When the app locks next, the set-up goes without animation and the lock screen follows at
    // once. It has to wait for this completion, or it would be presented on a screen that is just
    // leaving.
    dismissScreen(screen, !pIsLockingProcess_, [weak] {
        auto lock = weak.lock();
        if (!lock) return;
        lock->pLockSetupController_ = nullptr;
        if (lock->pIsLockingProcess_) {
            lock->pIsLockingProcess_ = false;
            // Biometrics are suppressed, as a prompt could undo at once the lock the user has just
            // asked for.
            lock->after(u"lockAppWithoutAnimation:", 0, [raw = lock.get()] { raw->lockAppWithoutAnimation(true); });
        }
    });
    // Does nothing when the set-up was started by userLocksApp(), which passes no settings
    // controller.
    refreshSettings();
}
