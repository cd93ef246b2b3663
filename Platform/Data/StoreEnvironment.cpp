// The object store's hooks into the platform.
#include "Platform/Data/StoreEnvironment.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"

#include <memory>
#include <mutex>
#include <utility>

namespace cd {

namespace {

std::mutex hooksMutex;
std::function<bool()> protectedDataProvider;
// The outer optional says whether a failure is armed; the pointer inside may be null and still
// means that the save fails.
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
        // The provider is copied under the lock but called after it is released, so a provider
        // that itself calls into these hooks does not deadlock on the non-recursive mutex.
        provider = protectedDataProvider;
    }
    return provider ? provider() : true;
}

void postNotification(const ns::String& name, const std::shared_ptr<ns::Object>& sender, const ns::Dictionary& userInfo) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(name, ns::Id(sender), userInfo);
}

// The token exists only once the observer is registered, yet the observer needs it to remove
// itself. Both therefore share a heap cell, which is filled in when the registration returns.
void scheduleAtEndOfTurn(std::function<void()> work) {
    // A one-shot end-of-turn observer: it removes itself before it works.
    auto token = std::make_shared<int>(0);
    *token = ns::RunLoop::main().addEndOfTurnObserver([token, work = std::move(work)] {
        ns::RunLoop::main().removeEndOfTurnObserver(*token);
        work();
    });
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
    // Reading and clearing happen under one lock, so an armed failure is handed out once and the
    // next call gets nullopt. Arming twice before a take keeps only the later error.
    return std::exchange(pendingSaveFailure, std::nullopt);
}

std::optional<ns::ErrorPtr> takeFetchFailure() {
    std::lock_guard lock(hooksMutex);
    return std::exchange(pendingFetchFailure, std::nullopt);
}

}  // namespace testing

}  // namespace cd
