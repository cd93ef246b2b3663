// Background tasks: work the app asks to finish after it left the
// foreground. Each task has an identifier (never cInvalidBackgroundTask) and
// a name; its expiry handler runs when the system's time for it ends. Here
// the system's time ends when the host or a test calls expireAll (the host
// does so after its grace period on the run loop's clock).
//
// Example:
//   auto& tasks = ui::BackgroundTasks::shared();
//   auto id = tasks.beginBackgroundTaskWithName_expirationHandler(u"app.waiting", [&] { tasks.endBackgroundTask(id); });
//   …
//   tasks.endBackgroundTask(id);
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <map>

namespace ui {

using BackgroundTaskIdentifier = unsigned long;
inline constexpr BackgroundTaskIdentifier cInvalidBackgroundTask = 0;

class BackgroundTasks {
public:
    static BackgroundTasks& shared();

    BackgroundTaskIdentifier beginBackgroundTaskWithName_expirationHandler(const ns::String& name, ns::Block<void()> expiry);
    // Ends a running task; unknown or invalid identifiers change nothing.
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    bool isRunning(BackgroundTaskIdentifier identifier) const { return tasks_.count(identifier) != 0; }
    std::size_t runningCount() const { return tasks_.size(); }
    ns::String nameOf(BackgroundTaskIdentifier identifier) const;
    // The time is up: each running task's expiry handler runs once (oldest
    // first); a task its handler did not end is ended afterwards.
    void expireAll();
    // Forgets every task (tests).
    void reset();

private:
    struct Task {
        ns::String name;
        ns::Block<void()> expiry;
    };
    std::map<BackgroundTaskIdentifier, Task> tasks_;
    BackgroundTaskIdentifier next_ = 1;
};

}  // namespace ui
