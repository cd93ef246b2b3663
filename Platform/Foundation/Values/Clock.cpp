#include "Platform/Foundation/Values/Clock.hpp"

#include <chrono>
#include <mutex>
#include <vector>

namespace ns {

namespace {

std::mutex clockMutex;
std::shared_ptr<Clock>& currentClock() {
    static std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
    return clock;
}

}  // namespace

Clock& Clock::current() {
    std::lock_guard lock(clockMutex);
    return *currentClock();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    // current() hands out a reference that a worker may still be reading
    // through; replaced clocks are therefore kept (they are a few bytes each).
    static std::vector<std::shared_ptr<Clock>> retired;
    std::lock_guard lock(clockMutex);
    retired.push_back(currentClock());
    currentClock() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

TimeInterval RealClock::monotonicNow() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TimeInterval RealClock::wallNow() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace ns
