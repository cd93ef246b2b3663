// What the object store needs from the rest of the platform: context
// notifications go to the default notification centre, objects-did-change
// waits for the end of the main run loop's turn, and whether protected files
// may be opened comes from a provider that the device profile installs.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <functional>
#include <optional>

namespace cd {

// False while the device is locked before its first unlock; protected stores
// then fail to open. Without a provider protected data is available.
void setProtectedDataAvailabilityProvider(std::function<bool()> provider);
bool isProtectedDataAvailable();

// Posts on the default notification centre with the context as sender.
void postNotification(const ns::String& name, const std::shared_ptr<ns::Object>& sender, const ns::Dictionary& userInfo);
// Runs `work` once, at the end of the current (or, outside a turn, the next)
// turn of the main run loop.
void scheduleAtEndOfTurn(std::function<void()> work);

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
