// The application events as the app lock must see them: each activation
// reaches the lock exactly once. Launch and the return to the foreground
// consult the lock and set the handled flag; resigning and entering the
// background clear it; becoming active consults the lock only when the flag
// is clear (an activation without a trip to the background, such as after a
// system sheet or the biometric prompt). Resigning also stores the date the
// auto-lock period is measured from.
//
// The app delegate makes these calls from its own callbacks, in its own
// order of start-up steps; tests and the host call them directly.
#pragma once

class VLNLockActivation {
public:
    static VLNLockActivation& shared();

    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    bool pLockscreenHandled() const { return pLockscreenHandled_; }

private:
    bool pLockscreenHandled_ = true;
};
