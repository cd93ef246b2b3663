/*
 * Checks date and number formatting, parsing, and locale lookups against fixed expected texts. The
 * date tests share one fixed instant and set the time zone to UTC wherever the result depends on
 * it, so the machine's own zone does not matter. Most formatters are given an explicit locale; the
 * calendar test changes the process's current locale instead and has to restore it before it ends.
 */
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Text/NumberFormatter.hpp"

#include "Platform/Testing/Printers.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ns;

namespace {

// 2026-03-01 14:05:09 UTC
const Date kDate = Date::dateWithTimeIntervalSince1970(1772373909.0);

}  // namespace

// Parsing must match the whole pattern and the whole text: a date without its time and a date with
// trailing words both give no value. The German locale shows only in the second pattern, which
// spells out day and month names.
TEST(DateFormatter, FormatsAndParsesLDMLPatterns) {
    DateFormatter formatter;
    formatter.setLocale(Locale(u"de_DE"));
    formatter.setTimeZoneName(u"UTC");
    formatter.setDateFormat(u"yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(formatter.stringFromDate(kDate), String(u"2026-03-01 14:05:09"));
    EXPECT_EQ(formatter.dateFromString(u"2026-03-01 14:05:09"), kDate);
    EXPECT_EQ(formatter.dateFromString(u"2026-03-01"), std::nullopt);
    EXPECT_EQ(formatter.dateFromString(u"2026-03-01 14:05:09 trailing"), std::nullopt);
    formatter.setDateFormat(u"EEEE, d. MMMM");
    EXPECT_EQ(formatter.stringFromDate(kDate), String(u"Sonntag, 1. März"));
}

TEST(DateFormatter, StoredDatesIgnoreTheUsersCalendar) {
    // A user whose region uses another calendar still writes and reads the same text.
    Locale::setCurrentLocaleIdentifier(u"th_TH@calendar=buddhist");
    // Given no locale of its own, this formatter takes up the Buddhist calendar set just above,
    // whose years run 543 ahead: 2026 becomes 2569.
    DateFormatter user;
    user.setTimeZoneName(u"UTC");
    user.setDateFormat(u"yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(user.stringFromDate(kDate), String(u"2569-03-01 14:05:09"));
    // The same pattern under the same current locale, but the storage formatter must still write
    // 2026 and read it back as the same instant.
    DateFormatter stored = DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd HH:mm:ss");
    stored.setTimeZoneName(u"UTC");
    EXPECT_EQ(stored.stringFromDate(kDate), String(u"2026-03-01 14:05:09"));
    EXPECT_EQ(stored.dateFromString(u"2026-03-01 14:05:09"), kDate);
    // The current locale is shared state that outlives this test, so it is cleared to keep the
    // Buddhist calendar out of later ones. The checks above are EXPECTs, which carry on after a
    // failure, so this line is still reached.
    Locale::setCurrentLocaleIdentifier(std::nullopt);
}

TEST(DateFormatter, StylesFollowTheLocale) {
    DateFormatter formatter;
    formatter.setLocale(Locale(u"en_US"));
    formatter.setTimeZoneName(u"UTC");
    formatter.setDateStyle(DateFormatterMediumStyle);
    EXPECT_EQ(formatter.stringFromDate(kDate), String(u"Mar 1, 2026"));
    // With neither a style nor a pattern set, the result is an empty string.
    DateFormatter none;
    EXPECT_EQ(none.stringFromDate(kDate), String());
}

// German groups with a point and marks decimals with a comma, so 1234.5 is "1.234,5" both ways.
// Text that is only partly a number, such as "12abc", gives no value. The percent style multiplies
// by 100 and puts a no-break space before the sign.
TEST(NumberFormatter, FormatsStylesAndParses) {
    NumberFormatter formatter;
    formatter.setLocale(Locale(u"de_DE"));
    formatter.setNumberStyle(NumberFormatterDecimalStyle);
    EXPECT_EQ(formatter.stringFromNumber(1234.5), String(u"1.234,5"));
    EXPECT_EQ(formatter.numberFromString(u"1.234,5"), 1234.5);
    EXPECT_EQ(formatter.numberFromString(u"12abc"), std::nullopt);
    formatter.setNumberStyle(NumberFormatterPercentStyle);
    EXPECT_EQ(formatter.stringFromNumber(0.25), String(u"25\u00A0%"));
    // No style is set yet, so 1234 comes out without grouping.
    NumberFormatter plain;
    plain.setLocale(Locale(u"en_US"));
    EXPECT_EQ(plain.stringFromNumber(1234.0), String(u"1234"));
    plain.setNumberStyle(NumberFormatterDecimalStyle);
    plain.setMaximumFractionDigits(2);
    EXPECT_EQ(plain.stringFromNumber(3.14159), String(u"3.14"));
}

// The answer is empty for an unknown code, for an empty one, and for a full identifier such as
// "de_DE" where a bare language code is expected.
TEST(Locale, NamesLanguageCodesInItsLanguage) {
    EXPECT_EQ(Locale(u"en_US").localizedStringForLanguageCode(u"de"), String(u"German"));
    EXPECT_EQ(Locale(u"de_DE").localizedStringForLanguageCode(u"de"), String(u"Deutsch"));
    EXPECT_EQ(Locale(u"en").localizedStringForLanguageCode(u"qq"), std::nullopt);
    EXPECT_EQ(Locale(u"en").localizedStringForLanguageCode(u""), std::nullopt);
    EXPECT_EQ(Locale(u"en").localizedStringForLanguageCode(u"de_DE"), std::nullopt);
}

TEST(Locale, ListsBareAndRegionalIdentifiers) {
    const std::vector<String> all = Locale::availableLocaleIdentifiers();
    // Looks for an exact match anywhere in the list, so the tests assume nothing about its order.
    auto has = [&](const char16_t* id) { return std::find(all.begin(), all.end(), String(id)) != all.end(); };
    EXPECT_TRUE(has(u"de"));
    EXPECT_TRUE(has(u"de_AT"));
    EXPECT_TRUE(has(u"ko"));
}
