/*
 * Keeps the running background tasks in one shared table keyed by identifier, where ending a task,
 * expiring it or resetting means removing its entry.
 */
#include "Platform/UI/BackgroundTasks.hpp"

#include <vector>

namespace ui {

BackgroundTasks& BackgroundTasks::shared() {
    static BackgroundTasks tasks;
    return tasks;
}

BackgroundTaskIdentifier BackgroundTasks::beginBackgroundTaskWithName_expirationHandler(const ns::String& name, ns::Block<void()> expiry) {
    const BackgroundTaskIdentifier identifier = next_++;
    tasks_[identifier] = Task{name, std::move(expiry)};
    return identifier;
}

void BackgroundTasks::endBackgroundTask(BackgroundTaskIdentifier identifier) { tasks_.erase(identifier); }

ns::String BackgroundTasks::nameOf(BackgroundTaskIdentifier identifier) const {
    auto found = tasks_.find(identifier);
    return found == tasks_.end() ? ns::String() : found->second.name;
}

void BackgroundTasks::expireAll() {
    // Handlers may begin or end tasks while this runs, so it walks a copy of the identifiers and
    // looks each one up again.
    std::vector<BackgroundTaskIdentifier> running;
    for (const auto& [identifier, task] : tasks_) running.push_back(identifier);
    for (auto identifier : running) {
        auto found = tasks_.find(identifier);
        if (found == tasks_.end()) continue;
        auto expiry = found->second.expiry;
        if (expiry) expiry();
        tasks_.erase(identifier);
    }
}

// The counter next_ runs on, so identifiers from before a reset aren't handed out again.
void BackgroundTasks::reset() { tasks_.clear(); }

}  // namespace ui
