/*
 * Holds the one process-wide clock and reads real time from the standard library. The mutex guards
 * replacing and looking up the clock, not the calls made on it afterwards.
 */
#include "Platform/Foundation/Clock.hpp"

#include <chrono>
#include <mutex>

namespace ns {

namespace {

std::mutex clockMutex;
std::shared_ptr<Clock>& currentClock() {
    static std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
    return clock;
}

}  // namespace

// The reference does not keep the clock alive, so it must not be used after setCurrent has
// replaced the clock.
Clock& Clock::current() {
    std::lock_guard lock(clockMutex);
    return *currentClock();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(clockMutex);
    currentClock() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

TimeInterval RealClock::monotonicNow() const {
    using namespace std::chrono;
    // The steady clock is not moved by changes to the system time, so differences between readings
    // can be used as durations.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TimeInterval RealClock::wallNow() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace ns
