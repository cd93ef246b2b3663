/*
 * Checks how log records are read back: in the order they were logged, filtered by date, and with
 * their time turned into a date again. The first two tests write through ns::Log on the fixture's
 * clock, while the last builds its records by hand so that it can hold missing and malformed
 * times.
 */
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Toolkit/Pickers/NYXLog.hpp"

#include <gtest/gtest.h>

namespace {

// The fixture starts every test with an empty log ring.
class NYXLogTests : public ns::testing::PlatformTest {};

TEST_F(NYXLogTests, RecordsCarryTheirTimeAndMessageAsTexts) {
    ns::Log(u"first");
    advanceBy(1.25);
    // Read with no advance before the next log call, so it equals that record's time and can serve
    // as the filter's exact boundary.
    auto second = ns::Date::now();
    ns::Log(u"second %d", 2);

    auto all = NYXLog::fetchAllConsoleLogs();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].at(NYXLogKeyMessage), ns::String(u"first"));
    EXPECT_EQ(all[1].at(NYXLogKeyMessage), ns::String(u"second 2"));
    auto date = NYXLog::dateForConsoleLog(all[1]);
    ASSERT_TRUE(date.has_value());
    // The time has been through text and back, so the text must keep enough digits to restore the
    // same double.
    EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), second.timeIntervalSince1970());

    auto since = NYXLog::fetchConsoleLogsAfterDate(second);
    ASSERT_EQ(since.size(), 1u) << "a record at the very date counts";
    EXPECT_EQ(since[0].at(NYXLogKeyMessage), ns::String(u"second 2"));
    EXPECT_TRUE(NYXLog::fetchConsoleLogsAfterDate(second.dateByAddingTimeInterval(0.001)).empty());
}

TEST_F(NYXLogTests, MessageThatIsNotValidTextIsLeftOutOfItsRecord) {
    // 0xD800 is a high surrogate and needs a low one after it; followed by 'b', it makes the
    // string invalid UTF-16.
    ns::Log(u"%@", ns::String(std::u16string{u'a', char16_t(0xD800), u'b'}));
    auto all = NYXLog::fetchAllConsoleLogs();
    ASSERT_EQ(all.size(), 1u);
    // The key is absent rather than mapped to an empty text, so a reader has to test for it before
    // using it.
    EXPECT_EQ(all[0].count(NYXLogKeyMessage), 0u);
    EXPECT_EQ(all[0].count(NYXLogKeyTime), 1u);
}

TEST_F(NYXLogTests, DateOfARecordNeedsANumericTime) {
    struct Case {
        const char* name;
        NYXLogRecord record;
        std::optional<double> seconds;
    };
    // The whole text must be a number: a parser that stopped at the first letter would turn
    // "12abc" into 12 seconds.
    const Case cases[] = {
        {"whole seconds", {{NYXLogKeyTime, u"1765704600"}}, 1765704600.0},
        {"fractions", {{NYXLogKeyTime, u"86400.5"}}, 86400.5},
        {"no time", {{NYXLogKeyMessage, u"hello"}}, std::nullopt},
        {"not a number", {{NYXLogKeyTime, u"soon"}}, std::nullopt},
        {"trailing text", {{NYXLogKeyTime, u"12abc"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto date = NYXLog::dateForConsoleLog(c.record);
        // Ends the test on a mismatch, so the optional read below holds a value whenever the date
        // does.
        ASSERT_EQ(date.has_value(), c.seconds.has_value());
        if (date) {
            EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), *c.seconds);
        }
    }
}

}  // namespace
