// What the object store needs from the rest of the platform, as small hooks
// that the layers above install at start-up: whether protected files may be
// opened (the device profile), where context notifications are posted (the
// notification centre) and how work is put at the end of the current
// run-loop turn. Tests install their own.
#pragma once

#include "Platform/Foundation/Error.hpp"

#include <functional>
#include <optional>

namespace cd {

// False while the device is locked before its first unlock; protected stores
// then fail to open. Without a provider protected data is available.
void setProtectedDataAvailabilityProvider(std::function<bool()> provider);
bool isProtectedDataAvailable();

// Receives the context notifications (name, sending context, user info).
// Without a poster they are dropped.
using NotificationPoster =
    std::function<void(const ns::String& name, const std::shared_ptr<ns::Object>& sender, const ns::Dictionary& userInfo)>;
void setNotificationPoster(NotificationPoster poster);
void postNotification(const ns::String& name, const std::shared_ptr<ns::Object>& sender, const ns::Dictionary& userInfo);

// Runs `work` at the end of the current run-loop turn. Without a scheduler
// the work waits until the context processes its changes itself (on save,
// or when processPendingChanges is called).
using EndOfTurnScheduler = std::function<void(std::function<void()> work)>;
void setEndOfTurnScheduler(EndOfTurnScheduler scheduler);
bool scheduleAtEndOfTurn(std::function<void()> work);

namespace testing {
// The next save of any context that has changes, or the next fetch, fails
// before it reaches the store, with this error (a null error: failure without
// an error record, which callers must also survive).
void failNextSave(ns::ErrorPtr error);
void failNextFetch(ns::ErrorPtr error);
std::optional<ns::ErrorPtr> takeSaveFailure();
std::optional<ns::ErrorPtr> takeFetchFailure();
}  // namespace testing

}  // namespace cd
