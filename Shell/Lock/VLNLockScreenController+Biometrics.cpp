// Biometric unlock: prepared off the main thread, answered on it.
#include "Shell/Lock/VLNLockScreenController.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/LocalAuthentication.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"

namespace {

// Sensor codes kept in pBiometricInProgress after an unlock.
enum : unsigned { cSensorTouchID = 1, cSensorFaceID = 2, cSensorOther = 3, cPromptUp = 100 };

// The unknown name is capitalised where it opens a log line and lower case where it stands inside
// one.
const char16_t* sensorName(unsigned sensor, bool capitalUnknown) {
    switch (sensor) {
    case cSensorTouchID: return u"Touch ID";
    case cSensorFaceID: return u"Face ID";
    default: return capitalUnknown ? u"Unknown" : u"unknown";
    }
}

}  // namespace

void VLNLockScreenController::showBiometricIDInterface() {
    std::weak_ptr<VLNLockScreenController> weak = self();
    // The delay, the sensor check on a background queue and the prompt on the main thread are
    // three separate steps. The controller is held weakly across them, so a late step finds it
    // gone and stops.
    after(u"showBiometricIDInterface", 0.75, [weak] {
        ns::DispatchQueue::global(ns::QualityOfService::UserInteractive).async([weak] {
            ui::LAContext context;
            bool usable = context.canEvaluatePolicy_error(ui::LAPolicyDeviceOwnerAuthenticationWithBiometrics, nullptr);
            // Read after canEvaluatePolicy, because the system fills in the biometry type during
            // that call.
            ui::BiometryType type = context.biometryType();
            ns::dispatchMain([weak, usable, type] {
                auto lock = weak.lock();
                if (!lock) return;
                if (!usable) {
                    ns::Log(u"Device doesn't support biometric ID. May not be enrolled.");
                    return;
                }
                auto defaults = ns::UserDefaults::standardUserDefaults();
                // Touch ID and Face ID each have their own setting. A sensor of another type has
                // none and is allowed as it is.
                unsigned sensor = cSensorOther;
                bool allowed = true;
                if (type == ui::BiometryType::TouchID) {
                    sensor = cSensorTouchID;
                    allowed = defaults->boolForKey(VLN_Settings_Pass_TouchID);
                } else if (type == ui::BiometryType::FaceID) {
                    sensor = cSensorFaceID;
                    allowed = defaults->boolForKey(VLN_Settings_Pass_FaceID);
                }
                if (!allowed) {
                    ns::Log(u"Device supports biometric ID, but user disabled it for ZV");
                    return;
                }
                lock->evaluateBiometrics(sensor);
            });
        });
    });
}

void VLNLockScreenController::evaluateBiometrics(unsigned sensor) {
    // Nothing to unlock any more (the PIN was quicker, its screen may still
    // be on its way out): no prompt.
    if (!isLocked() || pLockScreenController_->isLockedOut() || pUnlockingScreen_.lock() == pLockScreenController_) return;
    pBiometricFailed_ = false;
    // Set before the sheet goes up, since the sheet makes the app inactive. On the return
    // appComesToForeground() sees a value other than zero, clears it and does not lock again.
    pBiometricInProgress_ = cPromptUp;
    std::weak_ptr<VLNLockScreenController> weak = self();
    auto context = std::make_shared<ui::LAContext>();
    // Kept so that unlockApp() can dismiss the sheet, and so that the reply can tell whether its
    // prompt is still the current one.
    pBiometricContext_ = context;
    context->canEvaluatePolicy_error(ui::LAPolicyDeviceOwnerAuthenticationWithBiometrics, nullptr);
    // Weak, because the context may hold its reply block; a strong reference here would let the
    // two keep each other alive.
    std::weak_ptr<ui::LAContext> asked = context;
    context->evaluatePolicy_localizedReason_reply(
        ui::LAPolicyDeviceOwnerAuthenticationWithBiometrics, ns::LocalizedString(u"VLN_Lockscreen_UnlockReason"),
        [weak, sensor, asked](bool success, ns::ErrorPtr error) {
            ns::dispatchMain([weak, sensor, asked, success, error] {
                auto lock = weak.lock();
                if (!lock) return;
                // The PIN unlocked while the sheet was up and dismissed it:
                // its answer must neither count nor undo the unlock (the
                // sheet's activation is swallowed by the prompt's mark).
                auto prompt = asked.lock();
                if (!prompt || lock->pBiometricContext_ != prompt) return;
                lock->pBiometricContext_ = nullptr;
                if (success) {
                    // The sensor code replaces the prompt's mark. If it is still there when the
                    // lock screen has gone, Face ID (2) and other sensors (3) give a wait of 2.5 s
                    // and Touch ID (1) gives 0.75 s.
                    lock->pBiometricInProgress_ = sensor;
                    ns::Log(u"Unlock by %@ sensor", ns::String(sensorName(sensor, false)));
                    lock->after(u"unlockApp", 0, [raw = lock.get()] { raw->unlockApp(); });
                    return;
                }
                ns::Integer code = error ? error->code() : 0;
                // A cancel by the user is not logged, but it still counts as a failed prompt
                // below.
                if (code != ui::LAErrorUserCancel) {
                    ns::Log(u"%@ sensor error: %@ (%@)", ns::String(sensorName(sensor, true)),
                            error ? error->localizedDescription() : ns::String(), ns::Id(code));
                }
                lock->pBiometricInProgress_ = 0;
                // Tells the next appComesToForeground() to leave the lock screen as it is. A
                // relock there would start a new prompt straight after the one that just ended.
                lock->pBiometricFailed_ = true;
                if (code == ui::LAErrorAuthenticationFailed) {
                    ns::Log(u"%@ sensor error: Authentication failed!", ns::String(sensorName(sensor, true)));
                    // A finger or face that was not recognised counts on the PIN pad like a wrong
                    // PIN.
                    if (lock->pLockScreenController_) lock->pLockScreenController_->countFailedAttempt();
                    // The new prompt comes about 1.75 s later: 1.0 s here and 0.75 s inside
                    // showBiometricIDInterface(). If the pad is locked out by then,
                    // evaluateBiometrics() stops before prompting.
                    lock->after(u"showBiometricIDInterface", 1.0, [raw = lock.get()] { raw->showBiometricIDInterface(); });
                }
            });
        });
}
