/*
 * Checks the surroundings that the PlatformTest fixture gives a test: virtual time, fixed locale
 * and zone, a sandbox folder and captured log lines. The second test calls TearDown and SetUp by
 * hand to act as two tests in a row, and shows that timers, observers and files of the first do
 * not reach the second.
 */
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <filesystem>
#include <memory>

namespace {

class PlatformTestFixture : public ns::testing::PlatformTest {};

TEST_F(PlatformTestFixture, GivesAVirtualClockAFixedLocaleAndATemporarySandbox) {
    EXPECT_TRUE(ns::Thread::isMainThread());
    EXPECT_DOUBLE_EQ(clock().monotonicNow(), 0.0);
    ns::Date start = ns::Date::now();
    advanceBy(2.5);
    EXPECT_DOUBLE_EQ(ns::Date::now().timeIntervalSinceDate(start), 2.5);

    EXPECT_STREQ(icu::Locale::getDefault().getName(), "en_US_POSIX");
    EXPECT_EQ(ns::Locale::currentLocale().localeIdentifier(), ns::String(u"en_US_POSIX"));
    icu::UnicodeString zone;
    // createDefault hands over ownership, so the unique_ptr frees the zone at the end of this
    // statement.
    std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault())->getID(zone);
    EXPECT_TRUE(zone == icu::UnicodeString("UTC"));

    EXPECT_EQ(ns::Sandbox::home().UTF8String(), sandboxHome());
    EXPECT_TRUE(std::filesystem::is_directory(ns::Sandbox::documentsPath().UTF8String()));

    ns::Log("[%@] %@", "Dockra", "ready");
    EXPECT_EQ(log().lines(), std::vector<std::string>{"[Dockra] ready"});
}

TEST_F(PlatformTestFixture, TearDownRemovesTheSandboxAndLeavesNothingBehind) {
    // A copy, since SetUp below gives the fixture another sandbox path.
    std::string home = sandboxHome();
    bool ran = false;
    runLoop().performAfterDelay(nullptr, "leftover", nullptr, 1.0, [&] { ran = true; });
    // The token stays alive to the end, so only TearDown can have silenced this observer.
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        u"Leftover", nullptr, [&](const ns::Notification&) { ran = true; });

    TearDown();
    EXPECT_FALSE(std::filesystem::exists(home));
    SetUp();  // the next test's start
    // Goes well past the leftover timer's delay of 1 second, so a surviving timer would fire here.
    advanceBy(5.0);
    ns::NotificationCenter::defaultCenter().postNotificationName_object(u"Leftover");
    EXPECT_FALSE(ran);
    EXPECT_NE(sandboxHome(), home);
}

}  // namespace
