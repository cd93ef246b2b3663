/*
 * Runs a block once or repeatedly from the main run loop, with the timer's scheduling state
 * guarded by that loop's mutex. The loop enters through fireFromLoop(), which books a repeating
 * timer's next firing before it runs the block, while fire() runs the block without booking
 * anything. invalidate() ends both for good: it clears valid_, takes the timer off the loop and
 * lets go of the block and target.
 */
#include "Platform/Foundation/Runtime/Timer.hpp"

#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"

namespace ns {

namespace {
// A repeating timer needs some interval, or it would fire in every turn
// forever; the platform uses the same floor.
constexpr TimeInterval kMinimumRepeatInterval = 0.0001;
}  // namespace

// The floor also keeps the step that fireFromLoop() divides by above zero. A one-shot timer may
// keep 0, and its negative intervals become 0.
Timer::Timer(TimeInterval interval, bool repeats, Action block)
    : interval_(repeats && interval < kMinimumRepeatInterval ? kMinimumRepeatInterval : (interval < 0 ? 0 : interval)),
      repeats_(repeats),
      action_(std::move(block)) {}

std::shared_ptr<Timer> Timer::timerWithTimeInterval_repeats_block(TimeInterval interval, bool repeats, Action block) {
    return std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(block)));
}

std::shared_ptr<Timer> Timer::scheduledTimerWithTimeInterval_repeats_block(TimeInterval interval, bool repeats,
                                                                           Action block) {
    auto timer = timerWithTimeInterval_repeats_block(interval, repeats, std::move(block));
    schedule(timer);
    return timer;
}

void Timer::schedule(const std::shared_ptr<Timer>& timer) { RunLoop::main().addTimer(timer); }

void Timer::fire() {
    if (!isValid()) return;
    // A copy, because the block may invalidate its own timer while it runs.
    Action action = action_;
    ObjectPtr keepTarget = target_;
    if (action) action(*this);
    if (!repeats_) invalidate();
}

void Timer::fireFromLoop(std::int64_t dueTicks, std::int64_t nowTicks) {
    if (repeats_) {
        // Missed firings are skipped, as the platform does; the next one keeps the rhythm.
        std::int64_t step = nanosecondsFromSeconds(interval_);
        std::int64_t next = dueTicks + step;
        // With step 100, due 1000 and now 1350, next starts at 1100 and gains (250 / 100 + 1) *
        // 100, giving 1400: later than now and still on the original grid.
        if (next <= nowTicks) next += ((nowTicks - next) / step + 1) * step;
        auto& loop = RunLoop::main();
        std::lock_guard lock(loop.mutex_);
        if (valid_) loop.scheduleLocked(std::static_pointer_cast<Timer>(shared_from_this()), next);
    }
    Action action = action_;
    ObjectPtr keepTarget = target_;
    Id keepArgument = argument_;
    if (action) action(*this);
    if (!repeats_) {
        // A one-shot block may have booked its own timer again, for instance with setFireDate();
        // invalidating it then would cancel that booking.
        bool rescheduled;
        {
            std::lock_guard lock(RunLoop::main().mutex_);
            rescheduled = scheduled_;
        }
        if (!rescheduled) invalidate();
    }
}

void Timer::invalidate() {
    auto& loop = RunLoop::main();
    {
        std::lock_guard lock(loop.mutex_);
        if (!valid_) return;
        // Cleared under the lock before anything is released, so a repeated or nested call returns
        // early.
        valid_ = false;
    }
    loop.removeTimer(*this);
    releaseAction();
}

void Timer::releaseAction() {
    // Released outside the loop's lock: what the block captured may schedule or cancel in its destructor.
    Action action = std::move(action_);
    action_ = nullptr;
    ObjectPtr target = std::move(target_);
    Id argument = std::move(argument_);
    argument_ = Id();
}

bool Timer::isValid() const {
    std::lock_guard lock(RunLoop::main().mutex_);
    return valid_;
}

Date Timer::fireDate() const {
    std::int64_t due;
    {
        std::lock_guard lock(RunLoop::main().mutex_);
        if (!valid_ || !scheduled_) return Date::distantFuture();
        due = due_;
    }
    std::int64_t now = nanosecondsFromSeconds(Clock::current().monotonicNow());
    return Date::dateWithTimeIntervalSinceNow(secondsFromNanoseconds(due - now));
}

void Timer::setFireDate(const Date& date) {
    auto& loop = RunLoop::main();
    std::int64_t now = nanosecondsFromSeconds(Clock::current().monotonicNow());
    std::int64_t due = now + nanosecondsFromSeconds(date.timeIntervalSinceNow());
    std::lock_guard lock(loop.mutex_);
    if (!valid_) return;
    // Entries are keyed by due time and sequence, so the old one must go while due_ still holds
    // the time it was filed under.
    if (scheduled_) loop.timers_.erase({due_, sequence_});
    scheduled_ = false;
    loop.scheduleLocked(std::static_pointer_cast<Timer>(shared_from_this()), due);
}

}  // namespace ns
