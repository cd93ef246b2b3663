// The activation bookkeeping in front of the app lock.
#include "Shell/Lock/VLNLockActivation.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"

VLNLockActivation& VLNLockActivation::shared() { return *ns::SharedInstance<VLNLockActivation>::get(); }

void VLNLockActivation::applicationDidFinishLaunching() {
    // Set before the lock is asked, so the activation that follows launch returns at once.
    pLockscreenHandled_ = true;
    VLNLockScreenController::getInstance()->appComesToForeground();
}

void VLNLockActivation::applicationDidBecomeActive() {
    // The flag starts out true, so an activation that arrives before any resigning does nothing.
    if (pLockscreenHandled_) return;
    pLockscreenHandled_ = true;
    VLNLockScreenController::getInstance()->appComesToForeground();
}

void VLNLockActivation::applicationWillResignActive() {
    pLockscreenHandled_ = false;
    VLNLockScreenController::getInstance()->appGoesToBackground();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Stored on each resigning, with or without a PIN. The lock's minutesAway() reads it, and a
    // missing date counts as having been away forever.
    NSUserDefaults_NYXAdditions::setDateNowForKey(*defaults, cVLN_Settings_ResignedActivity);
    // Written out now, because the system may end the app in the background without another call.
    defaults->synchronize();
}

void VLNLockActivation::applicationDidEnterBackground() { pLockscreenHandled_ = false; }

void VLNLockActivation::applicationWillEnterForeground() {
    pLockscreenHandled_ = true;
    VLNLockScreenController::getInstance()->appComesToForeground();
}
