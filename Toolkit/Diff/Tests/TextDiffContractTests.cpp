// The contract the page comparison relies on, case by case.
#include "Toolkit/Diff/NYXTextDiff.hpp"
#include "Toolkit/Diff/NYXTextDiffChecks.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using NYXTextDiff::Operation;
using NYXTextDiff::Runs;
using NYXTextDiffChecks::del;
using NYXTextDiffChecks::eq;
using NYXTextDiffChecks::ins;

namespace {

std::string utf8Of(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

// A budget of zero means no time limit, so the expected lists can't depend on how fast the machine
// runs.
NYXTextDiff::Options unlimitedOptions() {
    NYXTextDiff::Options options;
    options.timeBudget = std::chrono::seconds(0);
    return options;
}

}  // namespace

TEST(TextDiffContract, RunListsOfTheTable) {
    struct Row {
        std::optional<std::u16string> oldText, newText;
        // No value means the diff must give no list at all, which differs from Runs{}, the empty
        // list for two empty texts.
        std::optional<Runs> expected;
    };
    const Row rows[] = {
        {std::nullopt, u"abc", std::nullopt},
        {u"abc", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {u"", u"", Runs{}},
        {u"same text", u"same text", Runs{eq(u"same text")}},
        {u"abc", u"", Runs{del(u"abc")}},
        {u"", u"abc", Runs{ins(u"abc")}},
        {u"kitten", u"sitting",
         Runs{del(u"k"), ins(u"s"), eq(u"itt"), del(u"e"), ins(u"i"), eq(u"n"), ins(u"g")}},
        {u"abcd", u"axcd", Runs{eq(u"a"), del(u"b"), ins(u"x"), eq(u"cd")}},
        // The two faces share their lead surrogate: the change takes the whole code point.
        {u"x\U0001F600", u"x\U0001F601", Runs{eq(u"x"), del(u"\U0001F600"), ins(u"\U0001F601")}},
        // ... and here their trail surrogate.
        {u"\U0001F600y", u"\U0001FA00y", Runs{del(u"\U0001F600"), ins(u"\U0001FA00"), eq(u"y")}},
        // A lone lead surrogate at the end stays where it is.
        {u"ab\xD83D", u"a\xD83D", Runs{eq(u"a"), del(u"b"), eq(u"\xD83D")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(utf8Of(row.oldText.value_or(u"(nil)")) + " -> " + utf8Of(row.newText.value_or(u"(nil)")));
        // The views borrow the row's strings, and a missing text stays missing instead of turning
        // into an empty one.
        std::optional<std::u16string_view> oldView, newView;
        if (row.oldText) oldView = *row.oldText;
        if (row.newText) newView = *row.newText;
        const auto runs = NYXTextDiff::diff(oldView, newView, unlimitedOptions());
        // Must be an ASSERT, since the lines below dereference both optionals. Rows that expect no
        // list end at the check after it.
        ASSERT_EQ(runs.has_value(), row.expected.has_value());
        if (!runs) continue;
        EXPECT_EQ(*runs, *row.expected);
        // Equal and deleted runs joined give the old text, equal and inserted ones the new:
        // k+itt+e+n is "kitten", s+itt+i+n+g is "sitting".
        EXPECT_EQ(NYXTextDiffChecks::oldSpelling(*runs), *row.oldText);
        EXPECT_EQ(NYXTextDiffChecks::newSpelling(*runs), *row.newText);
    }
}

TEST(TextDiffContract, DistanceTakesTheLargerSideOfEachStretch) {
    struct Row {
        std::optional<Runs> runs;
        std::size_t expected;
    };
    const Row rows[] = {
        {std::nullopt, 0},
        {Runs{}, 0},
        {Runs{eq(u"abc")}, 0},
        {Runs{del(u"ab"), ins(u"xyz")}, 3},
        // Interleaved changes count as one stretch until an equal run ends it.
        {Runs{eq(u"a"), del(u"bc"), ins(u"x"),
              del(u"d"), eq(u"e"), ins(u"yz")},
         5},
    };
    // In the last row the first stretch deletes 3 units (bc, d) and inserts 1, so it counts 3;
    // after the equal "e" come 2 inserted units, 5 in all.
    for (const Row& row : rows) EXPECT_EQ(NYXTextDiff::distance(row.runs), row.expected);
    EXPECT_EQ(NYXTextDiff::distance(NYXTextDiff::diff(u"kitten", u"sitting")), 3u);
}

// The old text has 200 lines of 19 units, 3800 in all, far above the threshold of 100 set below.
// The letter repeats every 26 lines, so equal lines occur many times and the pass can't rely on
// unique ones.
TEST(TextDiffContract, LongTextsGoThroughTheLinePassAndStaySpelled) {
    std::u16string oldText, newText;
    for (int line = 0; line < 200; ++line) {
        std::u16string text = u"line " + std::u16string(1, static_cast<char16_t>(u'A' + line % 26)) + u" of the text\n";
        oldText += text;
        if (line % 17 == 3) newText += u"changed " + text;  // a changed line
        else if (line % 23 != 5) newText += text;            // or a dropped one
        // Independent of the branches above, so an added line can follow a kept, changed or
        // dropped one.
        if (line % 31 == 7) newText += u"an added line\n";
    }
    NYXTextDiff::Options options = unlimitedOptions();
    options.linePassThreshold = 100;
    const auto runs = NYXTextDiff::diff(oldText, newText, options);
    ASSERT_TRUE(runs);
    EXPECT_EQ(NYXTextDiffChecks::oldSpelling(*runs), oldText);
    EXPECT_EQ(NYXTextDiffChecks::newSpelling(*runs), newText);
    EXPECT_FALSE(NYXTextDiffChecks::hasEmptyOrUnmergedRuns(*runs));
    // The changed lines differ by their inserted word, which the unit pass finds.
    std::size_t insertedChanged = 0;
    for (const auto& run : *runs)
        if (run.operation == Operation::Insert && run.text == u"changed ") ++insertedChanged;
    // Twelve lines are changed (3, 20, ... 190). The bound of 10 leaves room for a few whose
    // insertion is cut differently while the texts are still spelled right.
    EXPECT_GE(insertedChanged, 10u);
}
