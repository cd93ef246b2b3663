/*
 * Keeps one process-wide list of callbacks and runs them on request, so singletons can be dropped
 * together.
 */
#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <vector>

namespace ns {

namespace {
std::mutex hooksMutex;
std::vector<Block<void()>>& hooks() {
    static std::vector<Block<void()>> all;
    return all;
}
}  // namespace

void SharedInstances::addResetHook(Block<void()> hook) {
    std::lock_guard lock(hooksMutex);
    hooks().push_back(std::move(hook));
}

void SharedInstances::resetAll() {
    std::vector<Block<void()>> all;
    {
        std::lock_guard lock(hooksMutex);
        // Copied so that hooks run unlocked; one that calls addResetHook() would otherwise
        // deadlock.
        all = hooks();
    }
    for (auto& hook : all)
        if (hook) hook();
}

}  // namespace ns
