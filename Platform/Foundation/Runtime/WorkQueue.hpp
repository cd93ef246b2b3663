// The executor under the dispatch and operation queues: items run on the
// queue's own worker threads, at most `width` at a time, in order of arrival.
// In step mode nothing starts until the main thread releases it with
// runNext() or drain(); the item still runs on a worker thread, and while
// the main thread waits for it, it serves synchronous requests of workers.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace ns::detail {

class WorkQueue {
public:
    WorkQueue(std::string label, int width);
    // Items already queued still run (unless in step mode, where they are
    // dropped); the workers are joined, or detached when destroyed by one of them.
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    const std::string& label() const;
    void setWidth(int width);
    int width() const;
    void enqueue(Block<void()> item);

    void setStepMode(bool step);
    bool stepMode() const;
    // Step mode: runs the oldest waiting item and waits for it; false when none waits.
    bool runNext();
    // Step mode: runs items one by one until none is left (also those queued meanwhile).
    void drain();
    // Items queued but not started.
    std::int64_t pendingCount() const;
    // Drops the items that have not started.
    void discardPending();
    // Waits until nothing runs or may run (in step mode: until the released items are done).
    void waitUntilIdle();
    // Waits until `done` answers true; see RunLoop::serviceUntil for the main thread's rules.
    void waitFor(const Block<bool()>& done);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace ns::detail
