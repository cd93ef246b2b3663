/*
 * Runs queued blocks on worker threads started on demand and tells the main run loop how much work
 * is outstanding. The state sits in a Core that each worker co-owns. enqueue(), setStepMode() and
 * runNext() change it under its mutex, refresh the loop's count, then start or wake workers, which
 * take items from the front in work(). Waits go through the run loop on the main thread and
 * through the condition variable elsewhere.
 */
#include "Platform/Foundation/Runtime/WorkQueue.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Thread.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace ns::detail {

struct WorkQueue::Core : std::enable_shared_from_this<Core> {
    std::string label;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Block<void()>> items;
    int width = 1;
    int running = 0;
    std::int64_t released = 0;  // step mode: items allowed to start
    bool step = false;
    bool stopping = false;
    std::vector<std::thread> threads;
    int idleThreads = 0;
    std::atomic<std::uint64_t> completed{0};
    // What this queue adds to the loop's background count. Atomic so that a
    // waiting main thread can read it under the loop's lock (the queue takes
    // the loop's lock inside its own, never the other way round).
    std::atomic<std::int64_t> runnable{0};

    // Needs the mutex held. Lowering the width below running stops no item; it only holds back new
    // starts.
    bool canStartLocked() const {
        return !items.empty() && running < width && (!step || released > 0);
    }

    // Items that run or will run without anyone's help; the main loop waits
    // for them before it moves virtual time.
    void updateContributionLocked() {
        // With 1 running, 5 queued and 2 released, step mode counts 1 + 2 = 3; otherwise it is 1 +
        // 5 = 6. The loop is told only the difference from the last count.
        std::int64_t count = running + (step ? std::min<std::int64_t>(released, static_cast<std::int64_t>(items.size()))
                                                : static_cast<std::int64_t>(items.size()));
        std::int64_t delta = count - runnable.load();
        runnable.store(count);
        RunLoop::main().adjustBackgroundWork(delta);
    }

    void spawnIfNeededLocked() {
        // Adds at most one thread a call, and none while a worker is idle.
        if (!canStartLocked() || idleThreads > 0 || static_cast<int>(threads.size()) >= width) return;
        threads.emplace_back([self = shared_from_this()] { self->work(); });
    }

    void work() {
        std::unique_lock lock(mutex);
        while (true) {
            ++idleThreads;
            changed.wait(lock, [&] { return stopping || canStartLocked(); });
            --idleThreads;
            // Stopping ends a worker only when there is nothing it may start, so startable items
            // still run during destruction.
            if (!canStartLocked()) {
                if (stopping) break;
                continue;
            }
            Block<void()> item = std::move(items.front());
            items.pop_front();
            if (step) --released;
            // Moving an item from waiting to running leaves the sum in updateContributionLocked()
            // unchanged, so the loop needs no update here.
            ++running;
            // Unlocked so that the item can itself call enqueue() or other methods of this queue.
            lock.unlock();
            if (item) item();
            item = nullptr;  // captures are released on the worker, before the item counts as done
            lock.lock();
            --running;
            completed.fetch_add(1);
            updateContributionLocked();
            changed.notify_all();
            lock.unlock();
            // A main thread in serviceUntil() does not wait on changed, so it has to be woken
            // separately.
            RunLoop::main().wakeUp();
            lock.lock();
        }
    }
};

WorkQueue::WorkQueue(std::string label, int width) : core_(std::make_shared<Core>()) {
    core_->label = std::move(label);
    core_->width = width < 1 ? 1 : width;
}

WorkQueue::~WorkQueue() {
    std::vector<std::thread> threads;
    std::deque<Block<void()>> dropped;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->step) dropped.swap(core_->items);
        core_->stopping = true;
        core_->updateContributionLocked();
        // Taken out so the joins happen without the mutex, which the workers need in order to
        // finish.
        threads.swap(core_->threads);
        core_->changed.notify_all();
    }
    for (auto& thread : threads) {
        // An item may destroy its own queue, and a thread cannot join itself. The detached worker
        // goes on using the Core through its own reference.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

const std::string& WorkQueue::label() const { return core_->label; }

void WorkQueue::setWidth(int width) {
    std::lock_guard lock(core_->mutex);
    core_->width = width < 1 ? 1 : width;
    core_->spawnIfNeededLocked();
    core_->changed.notify_all();
}

int WorkQueue::width() const {
    std::lock_guard lock(core_->mutex);
    return core_->width;
}

void WorkQueue::enqueue(Block<void()> item) {
    std::lock_guard lock(core_->mutex);
    core_->items.push_back(std::move(item));
    core_->updateContributionLocked();
    core_->spawnIfNeededLocked();
    core_->changed.notify_all();
}

void WorkQueue::setStepMode(bool step) {
    std::lock_guard lock(core_->mutex);
    core_->step = step;
    // Earlier releases do not carry over: after a switch to step mode, each waiting item needs a
    // new runNext().
    core_->released = 0;
    core_->updateContributionLocked();
    core_->spawnIfNeededLocked();
    core_->changed.notify_all();
}

bool WorkQueue::stepMode() const {
    std::lock_guard lock(core_->mutex);
    return core_->step;
}

bool WorkQueue::runNext() {
    NS_ASSERT_MAIN_THREAD();
    std::uint64_t target;
    {
        std::lock_guard lock(core_->mutex);
        NS_ASSERT(core_->step, "runNext() needs step mode on queue %@", String(core_->label));
        // False when each waiting item has already been released: 1 queued with 1 released leaves
        // nothing to add.
        if (static_cast<std::int64_t>(core_->items.size()) <= core_->released) return false;
        // Items finish one at a time here, so "one more finished" is this one.
        target = core_->completed.load() + static_cast<std::uint64_t>(core_->running) + 1;
        ++core_->released;
        core_->updateContributionLocked();
        core_->spawnIfNeededLocked();
        core_->changed.notify_all();
    }
    // The predicate holds the Core instead of this, so it stays valid if the queue is destroyed
    // during the wait.
    auto core = core_;
    waitFor([core, target] { return core->completed.load() >= target; });
    return true;
}

void WorkQueue::drain() {
    while (runNext()) {}
}

std::int64_t WorkQueue::pendingCount() const {
    std::lock_guard lock(core_->mutex);
    return static_cast<std::int64_t>(core_->items.size());
}

void WorkQueue::discardPending() {
    // Declared before the lock so that it is destroyed after unlocking; a captured object's
    // destructor may call back into this queue.
    std::deque<Block<void()>> dropped;
    std::lock_guard lock(core_->mutex);
    dropped.swap(core_->items);
    core_->released = 0;
    core_->updateContributionLocked();
}

// Not for an item of this same queue: it counts as running, so the count could not reach zero
// while it waits.
void WorkQueue::waitUntilIdle() {
    auto core = core_;
    waitFor([core] { return core->runnable.load() == 0; });
}

void WorkQueue::waitFor(const Block<bool()>& done) {
    if (Thread::isMainThread()) {
        RunLoop::main().serviceUntil(done);
        return;
    }
    std::unique_lock lock(core_->mutex);
    // Here done runs with the mutex held, so it must not call methods that lock it, such as
    // pendingCount(). It is checked again when changed is notified.
    core_->changed.wait(lock, [&] { return done(); });
}

}  // namespace ns::detail
