// The app lock put up over a screen for tests that need a locked app: a PIN
// in an in-memory keychain (cheap records), then the lock without animation.
#pragma once

#include "Platform/Security/KeychainStore.hpp"
#include "Shell/Lock/VLNLockActivation.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Lock/VLNPasscodeStore.hpp"

#include "Platform/UI/Application.hpp"

#include <gtest/gtest.h>

// Locks the app over `root` with `pin`; the caller turns the loop, then unlocks with enterPin.
inline std::shared_ptr<VLNLockScreenController> lockAppWithPin(const ui::ViewControllerPtr& root, const char* pin) {
    auto keychain = std::make_shared<sec::MemoryKeychainStore>();
    VLNPasscodeStore::setShared(std::make_shared<VLNPasscodeStore>(sec::Keychain(keychain), 1000, 1000));
    EXPECT_EQ(VLNPasscodeStore::shared()->storePin(pin), nullptr);
    auto lock = VLNLockScreenController::getInstance();
    lock->setMainViewContoller(root);
    lock->lockAppWithoutAnimation(true);
    return lock;
}

// The app delegate's part in the lock: its activation callbacks.
class LockingAppDelegate : public ui::ApplicationDelegate {
public:
    void applicationDidBecomeActive(ui::Application&) override { VLNLockActivation::shared().applicationDidBecomeActive(); }
    void applicationWillResignActive(ui::Application&) override { VLNLockActivation::shared().applicationWillResignActive(); }
    void applicationDidEnterBackground(ui::Application&) override { VLNLockActivation::shared().applicationDidEnterBackground(); }
    void applicationWillEnterForeground(ui::Application&) override {
        VLNLockActivation::shared().applicationWillEnterForeground();
    }
};
