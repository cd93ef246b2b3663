/*
 * Tests the small helpers around defaults, URLs, the stopwatch, notifications and call stacks. The
 * fixtures build on PlatformTest, whose clock is moved by hand, so periods and laps are checked
 * without waiting, and whose log can be read back line by line. The defaults tests share one store
 * and clear their keys before each run. The call stack tests need real frames, which is why two
 * probe functions stand outside the unnamed namespace and are kept from being inlined.
 */
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Toolkit/Additions/NSThread+NYXAdditions.hpp"
#include "Toolkit/Additions/NSURL+NYXAdditions.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"
#include "Toolkit/Additions/NYXNotificationObserver.hpp"
#include "Toolkit/Additions/NYXPerformance.hpp"

#include "Platform/Foundation/Values/Thread.hpp"

#include <gtest/gtest.h>

namespace {

using NSUserDefaults_NYXAdditions::counterForKey_increment_startWith;
using NSUserDefaults_NYXAdditions::dateForKey;
using NSUserDefaults_NYXAdditions::hasKey;
using NSUserDefaults_NYXAdditions::periodInDaysForKey;
using NSUserDefaults_NYXAdditions::periodInHoursForKey;
using NSUserDefaults_NYXAdditions::periodInMinutesForKey;
using NSUserDefaults_NYXAdditions::periodInSecondsForKey;
using NSUserDefaults_NYXAdditions::setDateNowForKey;
using NSUserDefaults_NYXAdditions::setDate_forKey;
using NSURL_NYXAdditions::URLValueForQueryItemWithName;
using NSURL_NYXAdditions::boolValueForQueryItemWithName_defaultValue;
using NSURL_NYXAdditions::valueForQueryItemWithName;

// Clears a fixed list of keys before each test; a test that stores under another key must add it
// to that list, or its value may carry over.
class DefaultsAdditionsTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The defaults file may outlive a test run: start from absent keys.
        for (const char* key : {"launches", "other", "date", "lock", "future"}) defaults->removeObjectForKey(key);
    }
    // Initialised when the fixture is built, so it is ready before SetUp uses it.
    ns::UserDefaultsPtr defaults = ns::UserDefaults::standardUserDefaults();
};

// Traced: the absent key answers the start value 0 and stores 1, the next call answers 1 and
// stores 2, and the call without increment answers 2 and stores nothing.
TEST_F(DefaultsAdditionsTests, CounterAnswersTheValueBeforeTheIncrement) {
    EXPECT_FALSE(hasKey(*defaults, u"launches"));
    EXPECT_EQ(counterForKey_increment_startWith(*defaults, u"launches", true, 0), 0);
    EXPECT_EQ(defaults->integerForKey(u"launches"), 1);
    EXPECT_EQ(counterForKey_increment_startWith(*defaults, u"launches", true, 0), 1);
    EXPECT_EQ(counterForKey_increment_startWith(*defaults, u"launches", false, 0), 2);
    EXPECT_EQ(defaults->integerForKey(u"launches"), 2);
    // The start value is answered for an absent key but not written, so the key stays absent.
    EXPECT_EQ(counterForKey_increment_startWith(*defaults, u"other", false, 5), 5);
    EXPECT_FALSE(hasKey(*defaults, u"other"));
}

TEST_F(DefaultsAdditionsTests, RegisteredDefaultsCountAsKeys) {
    defaults->registerDefaults(ns::Dictionary{{u"registered", ns::Id(true)}});
    // No value was set for this key; the registered fallback alone makes it count as present.
    EXPECT_TRUE(hasKey(*defaults, u"registered"));
}

TEST_F(DefaultsAdditionsTests, DatesReadBackInBothTextForms) {
    // An empty since1970 means that the text must not read as a date.
    struct Case { const char* text; std::optional<double> since1970; };
    // The numbers are UTC: midnight of that day is 1583020800, and 10:15 adds 36900. Text without
    // seconds counts as second 0. A day without a time is refused.
    const Case cases[] = {
        {"2020-03-01 10:15", 1583057700.0},
        {"2020-03-01 10:15:30", 1583057730.0},
        {"yesterday", std::nullopt},
        {"2020-03-01", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        defaults->setObject_forKey(ns::Id(ns::String(c.text)), u"date");
        auto date = dateForKey(*defaults, u"date");
        // Presence must match before the values are compared, since the expected number is
        // dereferenced whenever a date was read.
        ASSERT_EQ(date.has_value(), c.since1970.has_value());
        if (date) {
            EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), *c.since1970);
        }
    }
    EXPECT_FALSE(dateForKey(*defaults, u"missing"));
}

TEST_F(DefaultsAdditionsTests, StoredDatesAreTextThatSurvivesALocaleChange) {
    auto date = ns::Date::dateWithTimeIntervalSince1970(1583057730.0);
    // The Buddhist calendar would call this year 2563, so the stored text shows whether the user's
    // calendar leaks into it.
    setLocaleAndTimeZone("th_TH@calendar=buddhist", "UTC");
    setDate_forKey(*defaults, date, u"date");
    EXPECT_EQ(defaults->stringForKey(u"date"), ns::String(u"2020-03-01 10:15:30"));
    // Reads under a different locale from the one used for writing, which must give the same
    // moment.
    setLocaleAndTimeZone("en_US_POSIX", "UTC");
    ASSERT_TRUE(dateForKey(*defaults, u"date"));
    EXPECT_DOUBLE_EQ(dateForKey(*defaults, u"date")->timeIntervalSince1970(), 1583057730.0);
    // Storing no date removes the key instead of leaving the old text.
    setDate_forKey(*defaults, std::nullopt, u"date");
    EXPECT_FALSE(hasKey(*defaults, u"date"));
}

TEST_F(DefaultsAdditionsTests, PeriodsCountFromTheStoredDateToNow) {
    // -1 stands for "no date stored".
    EXPECT_EQ(periodInSecondsForKey(*defaults, u"lock"), -1);
    EXPECT_EQ(periodInDaysForKey(*defaults, u"lock"), -1);
    setDateNowForKey(*defaults, u"lock");
    // Moves the test clock by 172800 seconds, which is 2880 minutes, 48 hours or 2 days.
    clock().advance(2 * 24 * 3600.0);
    EXPECT_DOUBLE_EQ(periodInSecondsForKey(*defaults, u"lock"), 2 * 24 * 3600.0);
    EXPECT_DOUBLE_EQ(periodInMinutesForKey(*defaults, u"lock"), 2 * 24 * 60.0);
    EXPECT_DOUBLE_EQ(periodInHoursForKey(*defaults, u"lock"), 48.0);
    EXPECT_DOUBLE_EQ(periodInDaysForKey(*defaults, u"lock"), 2.0);

    setDate_forKey(*defaults, ns::Date::dateWithTimeIntervalSinceNow(3600), u"future");
    // Seconds keep their sign for a date still to come, while minutes and days answer -1 and not
    // -60 or a fraction. A caller of those two cannot tell a future date from an absent one.
    EXPECT_DOUBLE_EQ(periodInSecondsForKey(*defaults, u"future"), -3600.0);
    EXPECT_EQ(periodInMinutesForKey(*defaults, u"future"), -1);
    EXPECT_EQ(periodInDaysForKey(*defaults, u"future"), -1);
}

struct QueryCase {
    const char* url;
    bool defaultValue;
    bool expected;
};

// Several URLs run with both defaults, which separates an accepted word from the fallback: "Yes"
// gives true either way, while "1" follows the default and so was not understood. The words match
// in any of the letter cases tried.
TEST(URLQueryAdditionsTests, BoolValuesAcceptOnlyWordsAndOtherwiseTheDefault) {
    const QueryCase cases[] = {
        {"app://x?ignoreSuccessURL=Yes", false, true},  {"app://x?ignoreSuccessURL=Yes", true, true},
        {"app://x?ignoreSuccessURL=TRUE", false, true}, {"app://x?ignoreSuccessURL=no", true, false},
        {"app://x?ignoreSuccessURL=False", true, false}, {"app://x?ignoreSuccessURL=1", false, false},
        {"app://x?ignoreSuccessURL=1", true, true},      {"app://x?other=yes", true, true},
        {"app://x?ignoreSuccessURL", false, false},      {"app://x", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = ns::URL::URLWithString(c.url);
        // Stops the test if the URL does not parse, as it is dereferenced next.
        ASSERT_TRUE(url);
        EXPECT_EQ(boolValueForQueryItemWithName_defaultValue(*url, u"ignoreSuccessURL", c.defaultValue), c.expected);
    }
}

TEST(URLQueryAdditionsTests, ValuesComeFromTheFirstItemWithTheExactName) {
    // Packs the cases into one URL: a repeated name, the same name in another case, a name without
    // a value, and a percent-encoded URL as a value.
    auto url = ns::URL::URLWithString(u"app://x-callback-url/append?text=one&Text=upper&text=two&flag&x-success=app2%3A%2F%2Fdone%3Fa%3D1");
    ASSERT_TRUE(url);
    EXPECT_EQ(valueForQueryItemWithName(*url, u"text"), ns::String(u"one"));
    EXPECT_EQ(valueForQueryItemWithName(*url, u"Text"), ns::String(u"upper"));
    // The item exists but has no value, which gives the same empty answer as a missing item.
    EXPECT_FALSE(valueForQueryItemWithName(*url, u"flag"));
    EXPECT_FALSE(valueForQueryItemWithName(*url, u"missing"));
    auto success = URLValueForQueryItemWithName(*url, u"x-success");
    ASSERT_TRUE(success);
    // The escapes are decoded before the URL is built: %3A becomes a colon, %2F a slash, %3F a
    // question mark and %3D an equals sign.
    EXPECT_EQ(success->absoluteString(), ns::String(u"app2://done?a=1"));
    EXPECT_FALSE(URLValueForQueryItemWithName(*url, u"missing"));
}

class StopwatchTests : public ns::testing::PlatformTest {};

TEST_F(StopwatchTests, TotalIsTheSumOfRunningTimeAndLapsAreLogged) {
    auto watch = NYXPerformance::stopWatchStarted(ns::String(u"lookup"));
    clock().advance(0.25);
    // With returnDelta true the answer is the lap. It equals the total here because this is the
    // first lap with time in it.
    EXPECT_NEAR(watch->timestamp_ReturnDelta(ns::String(u"first"), true), 250.0, 0.01);
    clock().advance(0.5);
    // stop answers the total, 250 + 500, while its log line also shows the lap of 500.
    EXPECT_NEAR(watch->stop(ns::String(u"done")), 750.0, 0.01);
    clock().advance(10);
    // The 10 seconds passed while the watch was stopped, so they do not count.
    EXPECT_NEAR(watch->stop(std::nullopt), 750.0, 0.01);
    // start continues from the old total; clearing it takes reset or restart.
    EXPECT_NEAR(watch->start(std::nullopt), 750.0, 0.01);
    clock().advance(0.1);
    EXPECT_NEAR(watch->stop(std::nullopt), 850.0, 0.01);

    auto lines = log().lines();
    // The labelled start, lap and stop give three lines and the stop of a stopped watch the
    // fourth. The last start and stop have no label and log nothing.
    ASSERT_EQ(lines.size(), 4u);
    const std::string prefix = watch->description().UTF8String();
    EXPECT_EQ(lines[0], prefix + " time in ms: 0.00 (0.00) - lookup (start)\n");
    EXPECT_EQ(lines[1], prefix + " time in ms: 250.00 (250.00) - first\n");
    EXPECT_EQ(lines[2], prefix + " time in ms: 750.00 (500.00) - done (stop)\n");
    EXPECT_EQ(lines[3], prefix + " time in ms: 750.00 (0.00) - already stopped\n");
}

TEST_F(StopwatchTests, StartWhileRunningRestartsTheLapAndResetClearsTheTotal) {
    auto watch = NYXPerformance::stopWatchStarted(std::nullopt);
    clock().advance(0.2);
    // The 200 ms so far go into the total and a new lap begins, which is why the next lap reads
    // 300 and not 500.
    EXPECT_NEAR(watch->start(std::nullopt), 200.0, 0.01);
    EXPECT_TRUE(watch->isRunning());
    clock().advance(0.3);
    EXPECT_NEAR(watch->timestamp_ReturnDelta(std::nullopt, true), 300.0, 0.01);
    watch->reset();
    EXPECT_FALSE(watch->isRunning());
    EXPECT_EQ(watch->value(), 0);
    // The reset inside finds the watch already stopped and logs nothing, so two lines remain in
    // the end.
    watch->restart();
    clock().advance(0.1);
    EXPECT_NEAR(watch->stop(std::nullopt), 100.0, 0.01);
    auto lines = log().lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("- already running"), std::string::npos);
    EXPECT_NE(lines[1].find("- stopped by reset"), std::string::npos);
}

class NotificationObserverTests : public ns::testing::PlatformTest {};

// The blocks capture calls by reference, so it is declared outside the inner scope and outlives
// the observer.
TEST_F(NotificationObserverTests, GoingAwayUnregistersEveryKeptObserver) {
    int calls = 0;
    auto sender = std::make_shared<ns::Object>();
    auto& center = ns::NotificationCenter::defaultCenter();
    {
        // Destroyed at the closing brace of this scope, which is the event under test.
        NYXNotificationObserver observer;
        observer.observeNotificationName_withBlock(u"A", [&](const ns::Notification&) { ++calls; });
        observer.observeNotificationName_withBlock(u"A", [&](const ns::Notification&) { ++calls; });
        observer.observeNotificationName_forObject_withBlock(u"B", ns::Id(sender), [&](const ns::Notification&) { ++calls; });
        // A second observer of the same name is added beside the first and does not replace it.
        EXPECT_EQ(observer.countObserversForNotificationName(u"A"), 2u);
        center.postNotificationName_object(u"A");
        center.postNotificationName_object(u"B");  // another sender: not delivered
        center.postNotificationName_object(u"B", ns::Id(sender));
        // Two deliveries for A and one for B from the matching sender.
        EXPECT_EQ(calls, 3);
    }
    // Repeats the posts that were delivered before; tokens still registered would bring the count
    // to 6.
    center.postNotificationName_object(u"A");
    center.postNotificationName_object(u"B", ns::Id(sender));
    EXPECT_EQ(calls, 3);
}

TEST(CallerLineTests, CutsTheThirdSymbolLine) {
    using NSThread_NYXAdditions::callerFromSymbols;
    // Two lines hold no third one to cut, so the fixed text is answered.
    EXPECT_EQ(callerFromSymbols({u"0 a", u"1 b"}), ns::String(u"n/a"));
    // The frame number and the padding go, and colons follow the module and the address.
    EXPECT_EQ(callerFromSymbols({u"0", u"1", u"2   App      0x0001  -[Page load] + 12"}),
              ns::String(u"App: 0x0001: -[Page load] + 12"));
    EXPECT_NE(NSThread_NYXAdditions::getCaller(), ns::String());
}

}  // namespace

// Outside the unnamed namespace: the test program exports these names, so
// that its call stack names them.
namespace caller_probe {

// Needs a frame of its own: inlined, it would shift the stack by one and getCaller would name
// another function.
[[gnu::noinline]] ns::String askingFunction() {
    ns::String caller = NSThread_NYXAdditions::getCaller();
    asm volatile("");  // no tail call: this frame stays on the stack
    return caller;
}

// The int is unused; it shows up in the demangled name that the test expects.
[[gnu::noinline]] ns::String callingFunction(int) {
    ns::String caller = askingFunction();
    // Keeps the call above from being the last action, as in askingFunction.
    asm volatile("");
    return caller;
}

}  // namespace caller_probe

namespace {

TEST(CallerLineTests, NamesTheCallerOfARealCallStack) {
    // The asker's caller, demangled, in the program's module.
    const std::string caller = caller_probe::callingFunction(1).UTF8String();
    // rfind from position 0 tests for a prefix. The digits after 0x depend on the build, so they
    // are left out.
    EXPECT_EQ(caller.rfind("ToolkitTextTests: caller_probe::callingFunction(int) + 0x", 0), 0u) << caller;

    // A frame without an exported name (the C library's start code calls
    // main through one) gives its module and offset.
    const std::vector<ns::String> stack = ns::Thread::callStackSymbols(64);
    std::optional<ns::String> unnamed;
    for (const ns::String& line : stack) {
        // Later matches overwrite earlier ones, so the last unnamed frame in the list is used.
        if (line.containsString(u"(+0x")) unnamed = line;
    }
    ASSERT_TRUE(unnamed) << "no frame without a name";
    // Two empty lines put the frame in third place, the one that is cut.
    const std::string cut = NSThread_NYXAdditions::callerFromSymbols({u"", u"", *unnamed}).UTF8String();
    // The result must have the module, a colon and the offset, with neither the bracketed address
    // nor a directory path left.
    EXPECT_NE(cut.find(": +0x"), std::string::npos) << cut;
    EXPECT_EQ(cut.find('['), std::string::npos) << cut;
    EXPECT_EQ(cut.find('/'), std::string::npos) << cut;
}

}  // namespace
