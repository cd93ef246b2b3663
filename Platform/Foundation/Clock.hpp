// Time sources. The app and the host use the real clock; tests install a
// virtual clock and move it on purpose. Wall time and monotonic time come from
// the same clock so that timers and dates never disagree.
#pragma once

#include "Platform/Foundation/Types.hpp"

#include <memory>

namespace ns {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary start; never goes back.
    virtual TimeInterval monotonicNow() const = 0;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual TimeInterval wallNow() const = 0;

    // The clock every date and timer reads.
    static Clock& current();
    static void setCurrent(std::shared_ptr<Clock> clock);  // null restores the real clock
};

class RealClock final : public Clock {
public:
    TimeInterval monotonicNow() const override;
    TimeInterval wallNow() const override;
};

// Time stands still until advanced. Wall time is a fixed epoch plus the elapsed time.
class VirtualClock final : public Clock {
public:
    // 2026-01-01 00:00:00 UTC unless told otherwise.
    explicit VirtualClock(TimeInterval wallEpoch = 1767225600.0) : epoch_(wallEpoch) {}
    TimeInterval monotonicNow() const override { return elapsed_; }
    TimeInterval wallNow() const override { return epoch_ + elapsed_; }
    void advance(TimeInterval seconds) { if (seconds > 0) elapsed_ += seconds; }
    void setElapsed(TimeInterval elapsed) { if (elapsed > elapsed_) elapsed_ = elapsed; }

private:
    TimeInterval epoch_;
    TimeInterval elapsed_ = 0;
};

}  // namespace ns
