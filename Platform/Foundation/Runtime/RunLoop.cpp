/*
 * Drives timers, main-queue blocks, input events and end-of-turn observers from one mutex-guarded
 * set of containers. Sources are added under the lock; the main thread takes them out under it and
 * runs them outside it, so callbacks can use the loop freely. runOnce() is the single turn,
 * runUntilIdle() repeats it while work is due, and advanceBy() and runUntil() alternate that with
 * moving the clock towards the next timer. serviceUntil() instead sleeps, and turns just when a
 * worker waits for the main thread. initMain() has to come before these driving calls.
 */
#include "Platform/Foundation/Runtime/RunLoop.hpp"

#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"

#include <algorithm>
#include <chrono>

namespace ns {

namespace {
// runUntilIdle gives up after this many turns: only work that keeps
// rescheduling itself at delay 0 gets there, and a test must not hang on it.
constexpr int kMaximumIdleTurns = 100000;

// A time `seconds` after `now`, in ticks; an endless limit becomes "far away"
// without overflowing.
std::int64_t ticksAfter(std::int64_t now, TimeInterval seconds) {
    // 2^61 ns is about 73 years, which leaves room to add `now` within 64 bits. The test below is
    // negated so that NaN, like zero and negative spans, yields `now`.
    constexpr std::int64_t kFarAway = std::int64_t(1) << 61;
    if (!(seconds > 0)) return now;
    if (seconds >= secondsFromNanoseconds(kFarAway)) return now + kFarAway;
    return now + nanosecondsFromSeconds(seconds);
}

// Real waits are cut into pieces of at most an hour, so a far deadline never
// overflows the system clock's arithmetic; the callers loop anyway.
constexpr std::int64_t kLongestWait = 3600LL * 1000000000LL;

// What the main thread is blocked on, so that news which cannot end its wait
// (a queue's count while it waits only for timers, blocks and events) does
// not wake it: on a busy or virtual machine every wake-up costs real CPU
// time. There is one run loop, so the state lives here; it is read and
// written under the loop's lock.
enum class Waiting { Nothing, Sources, SourcesOrBackground, Service };
Waiting mainWaiting = Waiting::Nothing;

// Sets the state for the span of one wait (the lock is held around it).
class WaitingFor {
public:
    explicit WaitingFor(Waiting what) { mainWaiting = what; }
    ~WaitingFor() { mainWaiting = Waiting::Nothing; }
    WaitingFor(const WaitingFor&) = delete;
    WaitingFor& operator=(const WaitingFor&) = delete;
};
}  // namespace

RunLoop& RunLoop::main() {
    // Never destroyed: workers may still post to it while the program exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

void RunLoop::initMain() {
    Thread::markCurrentThreadAsMain();
    main();
}

std::int64_t RunLoop::nowTicks() { return nanosecondsFromSeconds(Clock::current().monotonicNow()); }

void RunLoop::reset() {
    std::map<TimerKey, std::shared_ptr<Timer>> timers;
    std::deque<std::pair<Block<void()>, bool>> blocks;
    std::deque<Block<void()>> events;
    std::vector<std::pair<int, Block<void()>>> observers;
    {
        std::lock_guard lock(mutex_);
        // Emptied by swapping, so captures are destroyed after the unlock and may call the loop.
        // The sequence and token counters go on counting, so an old observer token cannot remove
        // an observer added after the reset.
        timers.swap(timers_);
        blocks.swap(blocks_);
        events.swap(events_);
        observers.swap(observers_);
        synchronousWaiting_ = 0;
        for (auto& [key, timer] : timers) timer->scheduled_ = false;
    }
    for (auto& [key, timer] : timers) timer->invalidate();
    // Dropping the blocks releases their captures, and a synchronous poster's
    // promise with them, so a waiting worker returns.
}

// ---- sources ---------------------------------------------------------------

void RunLoop::scheduleLocked(const std::shared_ptr<Timer>& timer, std::int64_t due) {
    timer->due_ = due;
    timer->sequence_ = nextSequence_++;
    timer->scheduled_ = true;
    timers_.emplace(TimerKey{due, timer->sequence_}, timer);
    wake_.notify_all();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer) {
    std::int64_t due = nowTicks() + nanosecondsFromSeconds(timer->timeInterval());
    std::lock_guard lock(mutex_);
    if (!timer->valid_) return;
    // A timer already in the map is re-keyed, not added twice: with a 2 s interval, added at 5 s
    // and again at 6 s, it is due at 8 s only.
    if (timer->scheduled_) timers_.erase({timer->due_, timer->sequence_});
    scheduleLocked(timer, due);
}

void RunLoop::removeTimer(const Timer& timer) {
    std::shared_ptr<Timer> removed;  // released after the lock
    std::lock_guard lock(mutex_);
    if (!timer.scheduled_) return;
    auto found = timers_.find({timer.due_, timer.sequence_});
    if (found != timers_.end()) {
        removed = std::move(found->second);
        timers_.erase(found);
    }
    const_cast<Timer&>(timer).scheduled_ = false;
}

void RunLoop::enqueueBlock(Block<void()> block) {
    std::lock_guard lock(mutex_);
    blocks_.emplace_back(std::move(block), false);
    wake_.notify_all();
}

void RunLoop::enqueueSynchronousBlock(Block<void()> block) {
    std::lock_guard lock(mutex_);
    blocks_.emplace_back(std::move(block), true);
    ++synchronousWaiting_;
    wake_.notify_all();
}

void RunLoop::postEvent(Block<void()> event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    wake_.notify_all();
}

int RunLoop::addEndOfTurnObserver(Block<void()> observer) {
    std::lock_guard lock(mutex_);
    int token = nextObserverToken_++;
    observers_.emplace_back(token, std::move(observer));
    return token;
}

void RunLoop::removeEndOfTurnObserver(int token) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

// ---- delayed calls ----------------------------------------------------------

void RunLoop::performAfterDelay(const ObjectPtr& target, const String& selector, const Id& argument, TimeInterval delay,
                                Block<void()> call) {
    auto timer = Timer::timerWithTimeInterval_repeats_block(delay, false, [call = std::move(call)](Timer&) {
        if (call) call();
    });
    // These fields are the cancellation key, so they are set before addTimer() exposes the timer
    // to searches from other threads.
    timer->isPerformRequest_ = true;
    timer->target_ = target;
    timer->selector_ = selector;
    timer->argument_ = argument;
    addTimer(timer);
}

// Matches are collected first, so invalidate() runs neither under the lock nor while the map is
// being walked. A request already taken out to fire is no longer in the map and is not matched.
void RunLoop::cancelPreviousPerformRequestsWithTarget(const ObjectPtr& target) {
    std::vector<std::shared_ptr<Timer>> cancelled;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, timer] : timers_)
            if (timer->isPerformRequest_ && timer->target_ == target) cancelled.push_back(timer);
    }
    for (auto& timer : cancelled) timer->invalidate();
}

void RunLoop::cancelPreviousPerformRequestsWithTarget_selector_object(const ObjectPtr& target, const String& selector,
                                                                      const Id& argument) {
    std::vector<std::shared_ptr<Timer>> cancelled;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, timer] : timers_)
            if (timer->isPerformRequest_ && timer->target_ == target && timer->selector_ == selector &&
                timer->argument_.isEqual(argument))
                cancelled.push_back(timer);
    }
    for (auto& timer : cancelled) timer->invalidate();
}

Integer RunLoop::pendingPerformRequestCount(const ObjectPtr& target, const std::optional<String>& selector) const {
    std::lock_guard lock(mutex_);
    Integer count = 0;
    for (const auto& [key, timer] : timers_)
        if (timer->isPerformRequest_ && timer->target_ == target && (!selector || timer->selector_ == *selector)) ++count;
    return count;
}

// ---- turns -------------------------------------------------------------------

std::shared_ptr<Timer> RunLoop::takeDueTimer(std::int64_t now, std::uint64_t boundary) {
    std::lock_guard lock(mutex_);
    for (auto it = timers_.begin(); it != timers_.end() && it->first.due <= now; ++it) {
        // Passed over rather than stopped at: with the boundary at 12, a timer of sequence 12 due
        // at 5 is skipped, and one of sequence 9 due at 6 behind it can still fire.
        if (it->first.sequence >= boundary) continue;  // scheduled during this turn: next turn
        auto timer = std::move(it->second);
        timers_.erase(it);
        timer->scheduled_ = false;
        return timer;
    }
    return nullptr;
}

void RunLoop::runOnce() {
    NS_ASSERT_MAIN_THREAD();
    // Time, boundary and block count are fixed here, which bounds the turn: with 3 blocks queued,
    // a fourth added by the first stays in the deque for the next turn.
    std::int64_t now = nowTicks();
    std::uint64_t boundary;
    size_t blockCount;
    {
        std::lock_guard lock(mutex_);
        boundary = nextSequence_;
        blockCount = blocks_.size();
    }

    while (auto timer = takeDueTimer(now, boundary)) timer->fireFromLoop(timer->due_, now);

    for (size_t i = 0; i < blockCount; ++i) {
        std::pair<Block<void()>, bool> block;
        {
            std::lock_guard lock(mutex_);
            if (blocks_.empty()) break;  // reset during the turn
            block = std::move(blocks_.front());
            blocks_.pop_front();
        }
        if (block.first) block.first();
        if (block.second) {
            std::lock_guard lock(mutex_);
            // The count may already be 0 if the block called reset().
            if (synchronousWaiting_ > 0) --synchronousWaiting_;
        }
    }

    Block<void()> event;
    {
        std::lock_guard lock(mutex_);
        if (!events_.empty()) {
            event = std::move(events_.front());
            events_.pop_front();
        }
    }
    if (event) event();

    std::vector<std::pair<int, Block<void()>>> observers;
    {
        std::lock_guard lock(mutex_);
        // Runs from a copy, so observers may add or remove others. One added now waits for the
        // next turn, and one removed by an earlier observer is caught by the lookup below.
        observers = observers_;
    }
    for (auto& [token, observer] : observers) {
        bool stillRegistered;
        {
            std::lock_guard lock(mutex_);
            stillRegistered = std::any_of(observers_.begin(), observers_.end(),
                                          [token = token](const auto& entry) { return entry.first == token; });
        }
        if (stillRegistered && observer) observer();
    }
}

// The caller holds the lock. The map is ordered by due time, so the first timer decides; timers
// still in the future do not count as work.
bool RunLoop::hasWorkLocked(std::int64_t now) const {
    if (!blocks_.empty() || !events_.empty()) return true;
    return !timers_.empty() && timers_.begin()->first.due <= now;
}

std::optional<std::int64_t> RunLoop::nextDue() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.due;
}

bool RunLoop::runUntilIdle() {
    for (int turn = 0; turn < kMaximumIdleTurns; ++turn) {
        runOnce();
        std::lock_guard lock(mutex_);
        if (!hasWorkLocked(nowTicks())) return true;
    }
    Log("RunLoop: still busy after %d turns; work keeps rescheduling itself", kMaximumIdleTurns);
    return false;
}

// May return with nothing ready: a wait for a time two hours away ends after one hour, so callers
// check again. Without `until` it sleeps until a source is ready or, if `background` is given, the
// count has changed.
void RunLoop::waitForWork(std::optional<std::int64_t> until, std::optional<std::int64_t> background) {
    std::unique_lock lock(mutex_);
    auto ready = [&] {
        if (!blocks_.empty() || !events_.empty()) return true;
        if (background && backgroundWork_.load() != *background) return true;
        return !timers_.empty() && timers_.begin()->first.due <= nowTicks();
    };
    WaitingFor waiting(background ? Waiting::SourcesOrBackground : Waiting::Sources);
    if (!until) {
        wake_.wait(lock, ready);
    } else if (std::int64_t remaining = std::min(*until - nowTicks(), kLongestWait); remaining > 0) {
        wake_.wait_for(lock, std::chrono::nanoseconds(remaining), ready);
    }
}

// May stop short of `ticks`: queued blocks or events, or under a real clock a timer that has come
// due, send it back so the caller can run turns and call again. A virtual clock jumps straight
// there, so a time beyond the next timer's would make that timer late.
void RunLoop::moveTimeTo(std::int64_t ticks) {
    {
        // Blocks that arrived from workers since the last turn come first.
        std::lock_guard lock(mutex_);
        if (!blocks_.empty() || !events_.empty()) return;
    }
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(&Clock::current())) {
        virtualClock->setElapsedNanoseconds(ticks);
        return;
    }
    while (nowTicks() < ticks) {
        std::optional<std::int64_t> due = nextDue();
        if (due && *due <= nowTicks()) return;
        waitForWork(due && *due < ticks ? *due : ticks, std::nullopt);
        std::lock_guard lock(mutex_);
        if (!blocks_.empty() || !events_.empty()) return;
    }
}

void RunLoop::advanceBy(TimeInterval seconds) {
    NS_ASSERT_MAIN_THREAD();
    std::int64_t target = ticksAfter(nowTicks(), seconds);
    if (!runUntilIdle()) return;
    // From 0 with timers due at 2 s and 4 s, advancing 5 s under a virtual clock stops at 2, 4 and
    // 5 and runs turns at each.
    while (nowTicks() < target) {
        std::optional<std::int64_t> due = nextDue();
        moveTimeTo(due && *due < target ? *due : target);
        if (!runUntilIdle()) return;
    }
}

bool RunLoop::runUntil(const Block<bool()>& condition, TimeInterval limit) {
    NS_ASSERT_MAIN_THREAD();
    std::int64_t deadline = ticksAfter(nowTicks(), limit);
    while (true) {
        if (!runUntilIdle()) return condition();
        if (condition()) return true;
        std::optional<std::int64_t> due = nextDue();
        std::int64_t until = due && *due < deadline ? *due : deadline;
        // Read before the wait and compared again under its lock, so a change in between ends the
        // wait at once instead of being slept through.
        std::int64_t background = backgroundWork_.load();
        if (background > 0) {
            // Background work takes no virtual time: its results arrive
            // before time moves on. Under the real clock time passes anyway.
            bool isVirtual = dynamic_cast<VirtualClock*>(&Clock::current()) != nullptr;
            waitForWork(isVirtual ? std::nullopt : std::optional<std::int64_t>(until), background);
            if (!isVirtual && nowTicks() >= deadline) return condition();
            continue;
        }
        // Checked after the turns, so a timer due exactly at the deadline still fires and can
        // satisfy the condition before false is returned.
        if (nowTicks() >= deadline) return false;
        moveTimeTo(until);
    }
}

// ---- co-operation with the queues ------------------------------------------

void RunLoop::serviceUntil(const Block<bool()>& done) {
    while (!done()) {
        bool turn;
        {
            std::unique_lock lock(mutex_);
            {
                WaitingFor waiting(Waiting::Service);
                wake_.wait(lock, [&] { return synchronousWaiting_ > 0 || done(); });
            }
            turn = synchronousWaiting_ > 0;
        }
        if (turn) runOnce();
    }
}

bool RunLoop::serviceUntil(const Block<bool()>& done, double realSeconds) {
    // Measured on the steady clock, not ns::Clock, so a virtual clock standing still cannot hold
    // up the timeout. The limit ends waits only: a turn that has begun runs to its end.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(realSeconds));
    while (!done()) {
        bool turn;
        {
            std::unique_lock lock(mutex_);
            bool woken;
            {
                WaitingFor waiting(Waiting::Service);
                woken = wake_.wait_until(lock, deadline, [&] { return synchronousWaiting_ > 0 || done(); });
            }
            if (!woken) return false;
            turn = synchronousWaiting_ > 0;
        }
        if (turn) runOnce();
    }
    return true;
}

// A worker's news can end only a wait for background work or for a worker.
void RunLoop::wakeUp() {
    // Taking the lock closes the gap between the main thread's test and its sleep: what `done`
    // reads may change without the lock, and a signal sent in that gap would be lost. In state
    // Nothing no signal is needed, since each wait tests its predicate before sleeping.
    std::lock_guard lock(mutex_);
    if (mainWaiting == Waiting::SourcesOrBackground || mainWaiting == Waiting::Service) wake_.notify_all();
}

void RunLoop::adjustBackgroundWork(std::int64_t delta) {
    if (delta == 0) return;
    std::lock_guard lock(mutex_);
    backgroundWork_ += delta;
    if (mainWaiting == Waiting::SourcesOrBackground || mainWaiting == Waiting::Service) wake_.notify_all();
}

}  // namespace ns
