// Timers of the main run loop: one-shot or repeating, invalidated by their
// owner. The run loop holds a scheduled timer (and what its block captures)
// until the timer is invalidated; a one-shot timer invalidates itself after
// it fired. Timers belong to the main thread: schedule, fire and invalidate them there.
//
// Example:
//   pTimer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(0.04, true, [w](ns::Timer&) { … });
//   …
//   pTimer->invalidate();
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Id.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace ns {

class RunLoop;

class Timer final : public Object {
public:
    using Action = Block<void(Timer&)>;

    // A timer that is not yet scheduled; RunLoop::addTimer schedules it.
    static std::shared_ptr<Timer> timerWithTimeInterval_repeats_block(TimeInterval interval, bool repeats, Action block);
    // A timer scheduled on the main run loop, first firing `interval` seconds from now.
    static std::shared_ptr<Timer> scheduledTimerWithTimeInterval_repeats_block(TimeInterval interval, bool repeats,
                                                                               Action block);
    // The target form: the timer holds the target until it is invalidated.
    template <class T>
    static std::shared_ptr<Timer> scheduledTimerWithTimeInterval_target_selector_userInfo_repeats(
        TimeInterval interval, const std::shared_ptr<T>& target, void (T::*method)(Timer&), const Id& userInfo,
        bool repeats) {
        auto timer = timerWithTimeInterval_repeats_block(interval, repeats, [target, method](Timer& t) { ((*target).*method)(t); });
        timer->userInfo_ = userInfo;
        schedule(timer);
        return timer;
    }

    // Fires now, outside the schedule; a one-shot timer is invalidated by it.
    void fire();
    // Removes the timer from the run loop and releases its block; harmless when repeated.
    void invalidate();
    bool isValid() const;
    TimeInterval timeInterval() const { return interval_; }
    const Id& userInfo() const { return userInfo_; }
    // When the timer fires next (distant future when not scheduled).
    Date fireDate() const;
    // Moves the next firing; a date in the past fires in the next turn.
    void setFireDate(const Date& date);

    String className() const override { return u"NSTimer"; }

private:
    friend class RunLoop;
    Timer(TimeInterval interval, bool repeats, Action block);
    static void schedule(const std::shared_ptr<Timer>& timer);
    // Called by the run loop when the timer is due.
    void fireFromLoop(std::int64_t dueTicks, std::int64_t nowTicks);
    void releaseAction();

    TimeInterval interval_;
    bool repeats_;
    Action action_;
    Id userInfo_;
    // Guarded by the run loop's lock.
    bool valid_ = true;
    bool scheduled_ = false;
    std::int64_t due_ = 0;
    std::uint64_t sequence_ = 0;
    // Delayed calls: the key they are cancelled by, and the target they keep alive.
    bool isPerformRequest_ = false;
    ObjectPtr target_;
    String selector_;
    Id argument_;
};

}  // namespace ns
