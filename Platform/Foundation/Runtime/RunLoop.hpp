// The main run loop: timers and delayed calls, main-queue blocks, input events
// and end-of-turn observers, all turned on the main thread against ns::Clock.
//
// One turn, in order:
//   1. every timer due at the turn's start fires, by due time, ties in scheduling order;
//   2. the main-queue blocks queued before the turn began run (later ones wait a turn);
//   3. at most one input event is delivered;
//   4. the end-of-turn observers run.
// A timer or delayed call scheduled during a turn fires in a later turn, so a
// delay of 0 never runs inside its caller.
//
// Example (tests, virtual clock):
//   auto& loop = ns::RunLoop::main();
//   loop.performAfterDelay(page, "quickSave:", nullptr, 2.0, [&] { ++saves; });
//   loop.advanceBy(1.999);   // nothing yet
//   loop.advanceBy(0.001);   // fires exactly at +2.0
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Id.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace ns {

class Timer;

class RunLoop {
public:
    // The one main run loop; it lives for the whole program.
    static RunLoop& main();
    // Marks the calling thread as the main thread (the host and the test fixture call it first).
    static void initMain();

    // Drops every timer, delayed call, queued block, event and observer, so a
    // test starts from a fresh loop. Pending synchronous requests are released.
    void reset();

    // ---- sources (any thread) -------------------------------------------------
    void addTimer(const std::shared_ptr<Timer>& timer);
    void removeTimer(const Timer& timer);
    // A block for the main queue; it runs in the first turn that begins after this call.
    void enqueueBlock(Block<void()> block);
    // An input event; one is delivered per turn, in posting order.
    void postEvent(Block<void()> event);
    // Observers run at the end of every turn, in registration order.
    int addEndOfTurnObserver(Block<void()> observer);
    void removeEndOfTurnObserver(int token);

    // ---- delayed calls ----------------------------------------------------------
    // Calls `call` on the main thread after `delay` seconds. The request is keyed
    // by (target identity, selector name, argument) for cancellation, and holds
    // the target (and the argument) until it has run or is cancelled.
    void performAfterDelay(const ObjectPtr& target, const String& selector, const Id& argument, TimeInterval delay,
                           Block<void()> call);
    // The same for a member taking the argument: target->*method(argument).
    template <class T>
    void performSelector_withObject_afterDelay(const std::shared_ptr<T>& target, void (T::*method)(const Id&),
                                               const String& selector, const Id& argument, TimeInterval delay) {
        T* receiver = target.get();  // kept alive by the request until the call returns
        performAfterDelay(target, selector, argument, delay, [receiver, method, argument] { (receiver->*method)(argument); });
    }
    // Cancels every pending request of the target.
    void cancelPreviousPerformRequestsWithTarget(const ObjectPtr& target);
    // Cancels the target's pending requests for this selector whose argument is equal to `argument`.
    void cancelPreviousPerformRequestsWithTarget_selector_object(const ObjectPtr& target, const String& selector,
                                                                 const Id& argument);
    // How many requests of the target are pending (all selectors when none is given).
    Integer pendingPerformRequestCount(const ObjectPtr& target, const std::optional<String>& selector = std::nullopt) const;

    // ---- driving (main thread) -------------------------------------------------
    // One turn.
    void runOnce();
    // Turns until no due timer, queued block or event is left; time does not
    // move. Runs at least one turn. Returns false when it gave up after a very
    // large number of turns (work that keeps rescheduling itself at delay 0).
    bool runUntilIdle();
    // Moves time forward by `seconds`, firing timers at their due times and
    // running turns in between; stops exactly at the new time. Under the real
    // clock it waits for the time to pass.
    void advanceBy(TimeInterval seconds);
    // Turns and advances time until `condition` holds or `limit` seconds have
    // passed; returns the condition's last answer. While background work that
    // may post to the main queue is running, it waits for that work before it
    // moves (virtual) time.
    bool runUntil(const Block<bool()>& condition, TimeInterval limit);

    // ---- co-operation with the queues ------------------------------------------
    // Main thread: waits until `done` answers true, running turns whenever a
    // worker waits synchronously for the main thread (so it cannot deadlock).
    // `done` is asked under the loop's lock: it may read atomics only. The
    // thread that makes it true calls wakeUp() afterwards.
    void serviceUntil(const Block<bool()>& done);
    // The same, giving up after `realSeconds` of wall time; false then.
    bool serviceUntil(const Block<bool()>& done, double realSeconds);
    // Wakes a waiting main thread (a worker finished something it may wait for).
    void wakeUp();
    // Queues report how many of their items are running or free to run.
    void adjustBackgroundWork(std::int64_t delta);
    std::int64_t backgroundWork() const { return backgroundWork_.load(); }
    // A block for the main queue whose poster waits for it (dispatchMainSync).
    void enqueueSynchronousBlock(Block<void()> block);

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    RunLoop() = default;
    friend class Timer;

    struct TimerKey {
        std::int64_t due;
        std::uint64_t sequence;
        friend auto operator<=>(const TimerKey&, const TimerKey&) = default;
    };

    static std::int64_t nowTicks();
    void scheduleLocked(const std::shared_ptr<Timer>& timer, std::int64_t due);
    std::shared_ptr<Timer> takeDueTimer(std::int64_t now, std::uint64_t boundary);
    bool hasWorkLocked(std::int64_t now) const;
    std::optional<std::int64_t> nextDue() const;
    // Waits (really) until work is queued, `until` (clock ticks) passes or the
    // background count differs from `background`.
    void waitForWork(std::optional<std::int64_t> until, std::optional<std::int64_t> background);
    void moveTimeTo(std::int64_t ticks);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<TimerKey, std::shared_ptr<Timer>> timers_;
    std::uint64_t nextSequence_ = 1;
    std::deque<std::pair<Block<void()>, bool>> blocks_;  // block, synchronous
    std::deque<Block<void()>> events_;
    std::vector<std::pair<int, Block<void()>>> observers_;
    int nextObserverToken_ = 1;
    int synchronousWaiting_ = 0;
    std::atomic<std::int64_t> backgroundWork_{0};
};

}  // namespace ns
