// What Compare and Changes find for two texts: equal, a clamped percentage,
// a change page, or (for a side without any text) no verdict at all. The
// pairs differ in one place only, so any minimal diff gives the same runs.
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Shell/Comparison/VLNChangeMarkup.hpp"
#include "Shell/Comparison/VLNPageComparison.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <gtest/gtest.h>

namespace {

using VLNPageComparison::Mode;
using Kind = VLNPageComparison::Outcome::Kind;

// No time budget: the runs do not depend on the machine's speed.
NYXTextDiff::Options unlimited() {
    // Each call builds its options afresh, so a change made for one comparison cannot leak into
    // the next.
    NYXTextDiff::Options options;
    options.timeBudget = std::chrono::seconds(0);
    return options;
}

// All comparisons in these tests go through here, so none runs under the time budget a default
// Options would carry.
VLNPageComparison::Outcome compare(const std::optional<ns::String>& a, const std::optional<ns::String>& b, Mode mode) {
    return VLNPageComparison::compareTexts(a, b, mode, unlimited());
}

// 1000 characters, the middle `changed` of them replaced.
std::pair<ns::String, ns::String> pairDifferingIn(std::size_t changed) {
    // Both texts start as the same 1000 letters and only b is altered, from index 500 on, so
    // `changed` must not exceed 500 or the loop writes past the end of b.
    std::u16string a(1000, u'a'), b(1000, u'a');
    for (std::size_t i = 500; i < 500 + changed; ++i) b[i] = u'b';
    return {ns::String(a), ns::String(b)};
}

class OverviewComparisonTest : public ns::testing::PlatformTest {};

TEST_F(OverviewComparisonTest, IdenticalTextsAreEqualInEveryMode) {
    for (Mode mode : {Mode::Percentage, Mode::WholeText, Mode::Changes}) {
        SCOPED_TRACE(static_cast<int>(mode));
        EXPECT_EQ(compare(ns::String(u"same text"), ns::String(u"same text"), mode).kind, Kind::Equal);
    }
}

TEST_F(OverviewComparisonTest, ThePercentageIsTheDistanceOverTheLongerTextClamped) {
    struct Case {
        std::size_t changed;
        double fraction;
    };
    // 10 of 1000 is exactly 0.01, and 370 of 1000 is 0.37. 3 of 1000 would be 0.003, which is
    // raised to 0.01 so that differing texts do not read as 0 percent.
    for (const Case& c : {Case{10, 0.01}, Case{3, 0.01}, Case{370, 0.37}}) {
        SCOPED_TRACE(c.changed);
        auto [a, b] = pairDifferingIn(c.changed);
        const auto outcome = compare(a, b, Mode::Percentage);
        EXPECT_EQ(outcome.kind, Kind::Different);
        EXPECT_DOUBLE_EQ(outcome.fraction, c.fraction);
    }
    // The lengths are 3 and 7 with no letter in common. Deletions plus insertions would come to 10
    // over 7, so this pair shows that the fraction stays capped at 1.
    const auto unrelated = compare(ns::String(u"abc"), ns::String(u"xyz1234"), Mode::Percentage);
    EXPECT_EQ(unrelated.kind, Kind::Different);
    EXPECT_LE(unrelated.fraction, 1.0);
}

TEST_F(OverviewComparisonTest, ASideWithoutTextIsNeverCalledEqual) {
    for (Mode mode : {Mode::Percentage, Mode::WholeText, Mode::Changes}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Two missing texts match as values, yet the result must be NotComparable and not Equal,
        // whichever mode asks.
        EXPECT_EQ(compare(std::nullopt, std::nullopt, mode).kind, Kind::NotComparable);
        EXPECT_EQ(compare(ns::String(u"text"), std::nullopt, mode).kind, Kind::NotComparable);
    }
}

TEST_F(OverviewComparisonTest, TwoEmptyTextsOpenAPageWithOnlyTheMarkerLine) {
    // An empty string is a text that is present, unlike nullopt above. The pair still does not
    // come out as Equal: it yields a page of one line break and the marker.
    const auto outcome = compare(ns::String(), ns::String(), Mode::WholeText);
    EXPECT_EQ(outcome.kind, Kind::ChangePage);
    EXPECT_EQ(outcome.markup.utf16(), u"\n" + cZVMarkdownTag.utf16());
}

TEST_F(OverviewComparisonTest, OneChangeGivesItsMarkedPage) {
    // The replaced run "a{b}" comes first in blue and its replacement "c" follows in green. Braces
    // from the source text are escaped with a backslash so they cannot be taken for markup.
    const auto outcome = compare(ns::String(u"keep a{b} keep"), ns::String(u"keep c keep"), Mode::WholeText);
    ASSERT_EQ(outcome.kind, Kind::ChangePage);
    EXPECT_TRUE(outcome.markup.hasPrefix(u"keep {blue#{-a\\{b\\}-}#}{green#{_c_}#} keep\n"));
}

TEST_F(OverviewComparisonTest, LatinOneKeepsEveryByteApart) {
    // Bytes no ASCII reading accepts still give texts, and different ones.
    const ns::Data first = ns::Data::fromString(std::string("\x25\x50\x44\x46\xE2\xE3\xCF\xD3 one", 12));
    // The length is 8 escaped bytes plus the 4 characters of " two". The space also ends the last
    // hex escape, which would otherwise swallow any hex digit after it.
    const ns::Data second = ns::Data::fromString(std::string("\x25\x50\x44\x46\xE2\xE3\xCF\xD3 two", 12));
    const auto a = VLNPageComparison::latin1StringFromData(first), b = VLNPageComparison::latin1StringFromData(second);
    ASSERT_TRUE(a && b);
    // Latin-1 maps each byte to one character, so 12 bytes must give a length of 12.
    EXPECT_EQ(a->length(), 12);
    EXPECT_EQ(compare(a, b, Mode::Percentage).kind, Kind::Different);
    // Absent data gives no string rather than an empty one, which is what lets a comparison tell
    // the two apart.
    EXPECT_FALSE(VLNPageComparison::latin1StringFromData(std::nullopt));
}

TEST_F(OverviewComparisonTest, ThePercentFollowsTheLocale) {
    // The current locale is shared state, so it is put back to nullopt at the end. The checks
    // between are EXPECTs, which do not return early and skip that reset.
    ns::Locale::setCurrentLocaleIdentifier(ns::String(u"en_US"));
    EXPECT_EQ(VLNChangeMarkup::percentStringForFraction(0.37), ns::String(u"37%"));
    ns::Locale::setCurrentLocaleIdentifier(ns::String(u"de_DE"));
    // German puts a no-break space between the number and the sign; a plain space would fail here.
    EXPECT_EQ(VLNChangeMarkup::percentStringForFraction(0.37), ns::String(u"37\u00A0%"));
    ns::Locale::setCurrentLocaleIdentifier(std::nullopt);
}

}  // namespace
