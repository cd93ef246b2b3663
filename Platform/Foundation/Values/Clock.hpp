// Time sources. The app and the host use the real clock; tests install a
// virtual clock and move it on purpose. Wall time and monotonic time come from
// the same clock so that timers and dates never disagree.
#pragma once

#include "Platform/Foundation/Values/Types.hpp"

#include <atomic>
#include <cmath>
#include <cstdint>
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

// Seconds to whole nanoseconds and back. Timers compare nanoseconds, so ten
// steps of 0.1 s reach a timer due at 1.0 s exactly.
inline std::int64_t nanosecondsFromSeconds(TimeInterval seconds) { return std::llround(seconds * 1e9); }
inline TimeInterval secondsFromNanoseconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1e9; }

// Time stands still until advanced. Wall time is a fixed epoch plus the
// elapsed time, kept in whole nanoseconds. Workers may read it while the main
// thread advances it.
class VirtualClock final : public Clock {
public:
    // 2026-01-01 00:00:00 UTC unless told otherwise.
    explicit VirtualClock(TimeInterval wallEpoch = 1767225600.0) : epoch_(wallEpoch) {}
    TimeInterval monotonicNow() const override { return secondsFromNanoseconds(elapsed_.load()); }
    TimeInterval wallNow() const override { return epoch_ + monotonicNow(); }
    void advance(TimeInterval seconds) { if (seconds > 0) elapsed_ += nanosecondsFromSeconds(seconds); }
    // Never goes back: an earlier time is ignored.
    void setElapsed(TimeInterval elapsed) { setElapsedNanoseconds(nanosecondsFromSeconds(elapsed)); }
    void setElapsedNanoseconds(std::int64_t elapsed) {
        std::int64_t current = elapsed_.load();
        while (elapsed > current && !elapsed_.compare_exchange_weak(current, elapsed)) {}
    }

private:
    TimeInterval epoch_;
    std::atomic<std::int64_t> elapsed_{0};
};

}  // namespace ns
