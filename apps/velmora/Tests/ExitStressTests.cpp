// The app ends cleanly while its background threads are still starting: the
// internet watch and the network thread load libcurl and its TLS library
// during a launch, and a process that exits under them used to die of a
// signal now and then. Many `velmora launch` runs on a home of many pages
// (whose launch takes long enough for those threads to be mid-start at the
// end) must all end with a status, never a signal. VELMORA_EXIT_RUNS and
// VELMORA_EXIT_PAGES change the number of runs and pages (default 200 and
// 1000); the runs stop early at a time budget so the test stays bounded.
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "bench/StartupHomeFill.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Wall time the launch loop may take before it stops counting runs.
constexpr double cLaunchBudgetSeconds = 150;

int fromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// Runs `velmora --home HOME launch` with its output discarded; the wait status.
int launchOnce(const std::string& home) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::setenv("VELMORA_LOG", "0", 1);
        execl(VELMORA_PATH, VELMORA_PATH, "--home", home.c_str(), "launch", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

class ExitStressTest : public ns::testing::PlatformTest {};

TEST_F(ExitStressTest, LaunchesOnALargeHomeNeverEndBySignal) {
    const std::string home = ns::Sandbox::home().UTF8String() + "/stress-home";
    const int pages = fromEnvironment("VELMORA_EXIT_PAGES", 1000);
    const int runs = fromEnvironment("VELMORA_EXIT_RUNS", 200);
    // One launch makes the store; then it is filled straight through the store's classes.
    const int first = launchOnce(home);
    ASSERT_TRUE(WIFEXITED(first) && WEXITSTATUS(first) == 0) << "the first launch ended with status " << first;
    ASSERT_TRUE(bench::fillStartupHome(home, VELMORA_RESOURCES, pages, 0));

    const auto started = std::chrono::steady_clock::now();
    int done = 0;
    int signalled = 0;
    int lastSignal = 0;
    for (; done < runs; ++done) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > cLaunchBudgetSeconds) break;
        const int status = launchOnce(home);
        if (WIFSIGNALED(status)) {
            ++signalled;
            lastSignal = WTERMSIG(status);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << done << " ended with status " << status;
        }
    }
    std::cout << done << " launches on " << pages << " pages\n";
    EXPECT_GT(done, 0);
    EXPECT_EQ(signalled, 0) << signalled << " of " << done << " launches ended by signal " << lastSignal;
}

}  // namespace
