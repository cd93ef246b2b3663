// Watches the kernel's announcements of network changes (links and
// addresses coming and going) on a thread of its own and calls a block for
// each batch. Where the kernel offers no such announcements it watches
// nothing, and the owner only learns what it probes itself.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"

#include <atomic>
#include <thread>

namespace ns {

class NetworkChangeWatcher {
public:
    NetworkChangeWatcher() = default;
    // Stops the thread and waits for it.
    ~NetworkChangeWatcher();
    NetworkChangeWatcher(const NetworkChangeWatcher&) = delete;
    NetworkChangeWatcher& operator=(const NetworkChangeWatcher&) = delete;

    // Starts watching; `changed` runs on the watcher's thread. Later calls do nothing.
    void start(Block<void()> changed);
    void stop();

private:
    void watch();

    Block<void()> changed_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace ns
