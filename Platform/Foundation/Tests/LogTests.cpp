#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Values/LogFile.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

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

// Past its size the file moves aside; only the newest `keep` files stay, and
// reading gives every kept line oldest first.
TEST(LogFile, RotatesAndKeepsTheNewestFiles) {
    const std::string folder = ::testing::TempDir() + "logfile-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ns::LogFile log(folder + "/velmora.log", 20, 3);  // two 9-byte lines fit, a third rotates
    for (int i = 0; i < 7; ++i) log.append("line " + std::to_string(i) + "..");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"line 2..", "line 3..", "line 4..", "line 5..", "line 6.."}));
    EXPECT_FALSE(std::filesystem::exists(folder + "/velmora.log.3"));
    EXPECT_EQ(std::filesystem::file_size(folder + "/velmora.log"), 9u);

    ns::LogFile unwritable(folder + "/missing/velmora.log");
    unwritable.append("lost quietly");  // the log never fails its caller
    EXPECT_TRUE(unwritable.lines().empty());
    std::filesystem::remove_all(folder);
}
