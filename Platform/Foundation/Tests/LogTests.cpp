#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <thread>

TEST(Log, CapturesExactLinesAndKeepsRecentRecords) {
    ns::LogStore::clear();  // records of earlier tests in this process were stamped by the real clock
    auto clock = std::make_shared<ns::VirtualClock>();
    ns::Clock::setCurrent(clock);
    ns::testing::LogCapture capture;
    ns::Log("[%@] %@", "Dockra", "Opened");
    clock->advance(5);
    ns::Date mark = ns::Date::now();
    ns::Log("[%@][%@] %@ %d%%", "Dockra", "LOCAL", "Done", 100);
    std::thread([] { ns::Log("from a worker"); }).join();

    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[Dockra] Opened", "[Dockra][LOCAL] Done 100%", "from a worker"}));
    auto recent = ns::LogStore::recordsSince(mark);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].message, ns::String("[Dockra][LOCAL] Done 100%"));
    EXPECT_EQ(recent[0].time, mark);
    ns::Clock::setCurrent(nullptr);
}
