// The object store's hooks into the platform, with their defaults.
#include "Platform/Data/StoreEnvironment.hpp"

#include <mutex>
#include <utility>

namespace cd {

namespace {

std::mutex hooksMutex;
std::function<bool()> protectedDataProvider;
NotificationPoster notificationPoster;
EndOfTurnScheduler endOfTurnScheduler;
std::optional<ns::ErrorPtr> pendingSaveFailure;
std::optional<ns::ErrorPtr> pendingFetchFailure;

}  // namespace

void setProtectedDataAvailabilityProvider(std::function<bool()> provider) {
    std::lock_guard lock(hooksMutex);
    protectedDataProvider = std::move(provider);
}

bool isProtectedDataAvailable() {
    std::function<bool()> provider;
    {
        std::lock_guard lock(hooksMutex);
        provider = protectedDataProvider;
    }
    return provider ? provider() : true;
}

void setNotificationPoster(NotificationPoster poster) {
    std::lock_guard lock(hooksMutex);
    notificationPoster = std::move(poster);
}

void postNotification(const ns::String& name, const std::shared_ptr<ns::Object>& sender, const ns::Dictionary& userInfo) {
    NotificationPoster poster;
    {
        std::lock_guard lock(hooksMutex);
        poster = notificationPoster;
    }
    if (poster) poster(name, sender, userInfo);
}

void setEndOfTurnScheduler(EndOfTurnScheduler scheduler) {
    std::lock_guard lock(hooksMutex);
    endOfTurnScheduler = std::move(scheduler);
}

bool scheduleAtEndOfTurn(std::function<void()> work) {
    EndOfTurnScheduler scheduler;
    {
        std::lock_guard lock(hooksMutex);
        scheduler = endOfTurnScheduler;
    }
    if (!scheduler) return false;
    scheduler(std::move(work));
    return true;
}

namespace testing {

void failNextSave(ns::ErrorPtr error) {
    std::lock_guard lock(hooksMutex);
    pendingSaveFailure = std::move(error);
}

void failNextFetch(ns::ErrorPtr error) {
    std::lock_guard lock(hooksMutex);
    pendingFetchFailure = std::move(error);
}

std::optional<ns::ErrorPtr> takeSaveFailure() {
    std::lock_guard lock(hooksMutex);
    return std::exchange(pendingSaveFailure, std::nullopt);
}

std::optional<ns::ErrorPtr> takeFetchFailure() {
    std::lock_guard lock(hooksMutex);
    return std::exchange(pendingFetchFailure, std::nullopt);
}

}  // namespace testing

}  // namespace cd
