// The fixture every subsystem's tests derive from. Each test gets:
//   - a virtual clock: time moves only when the test says so;
//   - a fresh main run loop, turned by the test on the test's thread (the main thread);
//   - log capture (log().lines() is what the test logged, word for word);
//   - singletons reset before and after (SharedInstances::resetAll), the
//     default notification centre emptied, the global queue out of step mode;
//   - locale en_US_POSIX and time zone UTC;
//   - a temporary sandbox home (ns::Sandbox::home()) with its folders, removed afterwards.
//
// Moving time and stepping queues:
//   advanceBy(2.0);        // timers fire at their due times, turns run in between
//   runUntilIdle();        // turns until nothing is due; no time passes
//   runUntil([&] { return done; }, 10.0);   // turns and moves time until done or +10 s
//   queue->setStepMode(true); … queue->runNext(); queue->drain();   // background work, one item at a time
// Background results posted with dispatchMain arrive only when the loop turns.
//
// Example:
//   class QuickSaveTests : public ns::testing::PlatformTest {};
//   TEST_F(QuickSaveTests, SavesOnceAfterTheLastChange) { … advanceBy(2.0); … }
#pragma once

#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ns::testing {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    VirtualClock& clock() { return *clock_; }
    RunLoop& runLoop() { return RunLoop::main(); }
    LogCapture& log() { return *log_; }
    // The sandbox home of this test (a fresh temporary folder).
    const std::string& sandboxHome() const { return home_; }

    void advanceBy(TimeInterval seconds) { runLoop().advanceBy(seconds); }
    bool runUntilIdle() { return runLoop().runUntilIdle(); }
    bool runUntil(const Block<bool()>& condition, TimeInterval limit) { return runLoop().runUntil(condition, limit); }

    // Sets the default locale (ICU identifier) and time zone for this test.
    static void setLocaleAndTimeZone(const char* locale, const char* timeZone);

private:
    std::shared_ptr<VirtualClock> clock_;
    std::unique_ptr<LogCapture> log_;
    std::string home_;
};

}  // namespace ns::testing
