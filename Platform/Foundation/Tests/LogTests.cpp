#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Values/LogFile.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

// A record's arguments pass the display filter: a name with an escape
// sequence, a line feed or a right-to-left override stays on its record's
// line with the controls made visible, while the format's own line feeds
// stay as written.
TEST(Log, ArgumentsCannotStartALineOrReachTheTerminal) {
    ns::testing::LogCapture capture;
    const std::string hostile = "a\033[2J\nb\xE2\x80\xAEtxt.exe";
    ns::Log("file %@ as text %s, object %@\nnext", ns::String(hostile), hostile.c_str(), ns::Id(ns::String(hostile)));
    const std::string shown = "a\xEF\xBF\xBD[2J\xEF\xBF\xBD" "btxt.exe";
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"file " + shown + " as text " + shown + ", object " + shown + "\nnext"}));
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

// The file stays open between lines; when someone else moves it aside,
// removes it or puts another file at its path, the next line still lands in
// the file at the path.
TEST(LogFile, LineAfterTheFileWasMovedAsideLandsAtThePath) {
    namespace fs = std::filesystem;
    const std::string folder = ::testing::TempDir() + "logfile-moved-" + std::to_string(::getpid());
    const std::string path = folder + "/velmora.log";
    struct Case {
        const char* name;
        std::function<void()> disturb;
        std::vector<std::string> atPath;      // after the next line
        std::vector<std::string> movedAside;  // the file "<name>.1"
    };
    const Case cases[] = {
        {"removed", [&] { fs::remove(path); }, {"after"}, {}},
        {"rotated by another writer",
         [&] {
             ns::LogFile other(path, 20, 3);
             other.append("other..");  // 8 bytes beside the first line's 7: still fits
             other.append("rotates");  // past 20 bytes: the file moves to ".1"
         },
         {"rotates", "after"},
         {"before", "other.."}},
        {"replaced",
         [&] {
             std::ofstream(folder + "/new", std::ios::binary) << "new\n";
             fs::rename(folder + "/new", path);
         },
         {"new", "after"},
         {}},
    };
    auto linesOf = [](const std::string& file) {
        std::vector<std::string> out;
        std::ifstream in(file, std::ios::binary);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        ns::LogFile log(path, 20, 3);
        log.append("before");
        ASSERT_EQ(linesOf(path), std::vector<std::string>{"before"}) << "the line is in the file at once";
        c.disturb();
        log.append("after");
        EXPECT_EQ(linesOf(path), c.atPath);
        EXPECT_EQ(linesOf(path + ".1"), c.movedAside);
    }
    fs::remove_all(folder);
}
