#include "Platform/Testing/PlatformTest.hpp"

#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace ns::testing {

namespace {
constexpr double kBackgroundWorkWait = 10.0;  // wall-clock seconds
}  // namespace

void PlatformTest::setLocaleAndTimeZone(const char* locale, const char* timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    Locale::setCurrentLocaleIdentifier(String(locale));
    icu::Locale::setDefault(icu::Locale(locale), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    setenv("TZ", timeZone, 1);
    tzset();
}

void PlatformTest::SetUp() {
    RunLoop::initMain();
    clock_ = std::make_shared<VirtualClock>();
    Clock::setCurrent(clock_);
    // The loop first: shared instances may register with the fresh loop when they reset.
    RunLoop::main().reset();
    SharedInstances::resetAll();
    LogStore::clear();
    log_ = std::make_unique<LogCapture>();
    setLocaleAndTimeZone("en_US_POSIX", "UTC");

    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot create a temporary sandbox";
    home_ = pattern;
    Sandbox::setHome(String(home_));
    ASSERT_EQ(Sandbox::createFolders(), nullptr);
}

void PlatformTest::TearDown() {
    // Work the test left running would finish during the next test, posting
    // and logging into it: it gets a while to end, and keeping on past that
    // fails the test that started it.
    auto& loop = RunLoop::main();
    if (!loop.serviceUntil([&loop] { return loop.backgroundWork() == 0; }, kBackgroundWorkWait))
        ADD_FAILURE() << "background work still running " << kBackgroundWorkWait << " s after the test ended";
    // Background work first: it may still post to the loop or log.
    SharedInstances::resetAll();
    RunLoop::main().reset();
    log_.reset();
    Clock::setCurrent(nullptr);
    Locale::setCurrentLocaleIdentifier(std::nullopt);
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

}  // namespace ns::testing
