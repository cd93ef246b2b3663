// The current activity of the device and the continue entry.
#include "Platform/UI/UserActivity.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/Application.hpp"

#include <mutex>

namespace ui {

namespace {

// Guards gCurrent in the functions below, which may read or replace it from different threads.
std::mutex gCurrentMutex;
UserActivityPtr gCurrent;

}  // namespace

void UserActivity::becomeCurrent() {
    if (!valid_) return;
    if (expirationDate_ && expirationDate_->timeIntervalSinceDate(ns::Date::now()) <= 0) return;
    // The listener is told before the lock is taken: std::mutex is not recursive, so a listener
    // that asks for currentActivity() here would otherwise deadlock.
    if (auto listener = delegate()) listener->userActivityWillSave(*this);
    std::lock_guard lock(gCurrentMutex);
    gCurrent = std::static_pointer_cast<UserActivity>(shared_from_this());
}

void UserActivity::invalidate() {
    valid_ = false;
    std::lock_guard lock(gCurrentMutex);
    // Invalidating an activity that is not the current one leaves the current one in place.
    if (gCurrent.get() == this) gCurrent.reset();
}

bool UserActivity::hasRequiredUserInfo() const {
    for (const ns::String& key : requiredUserInfoKeys_) {
        if (userInfo_.objectForKey(key).isNil()) return false;
    }
    return true;
}

UserActivityPtr UserActivity::currentActivity() {
    std::lock_guard lock(gCurrentMutex);
    // No timer drops an expired activity; it goes when somebody asks for it here. A date equal to
    // now already counts as expired.
    if (gCurrent && gCurrent->expirationDate_ && gCurrent->expirationDate_->timeIntervalSinceDate(ns::Date::now()) <= 0) gCurrent.reset();
    return gCurrent;
}

void UserActivity::resetCurrentActivity() {
    std::lock_guard lock(gCurrentMutex);
    gCurrent.reset();
}

void ApplicationContinueUserActivity(const UserActivityPtr& activity, ns::Block<void(bool handled)> answered) {
    ns::RunLoop::main().postEvent([activity, answered = std::move(answered)] {
        auto& application = Application::sharedApplication();
        auto taker = std::dynamic_pointer_cast<ApplicationUserActivityContinuing>(application.delegate());
        // A null activity, or a delegate without the continue entry, gives false without a call;
        // the restoration handler is passed as null.
        const bool handled = activity && taker && taker->application_continueUserActivity_restorationHandler(application, activity, nullptr);
        if (handled) {
            if (auto listener = activity->delegate()) listener->userActivityWasContinued(*activity);
        }
        if (answered) answered(handled);
    });
}

}  // namespace ui
