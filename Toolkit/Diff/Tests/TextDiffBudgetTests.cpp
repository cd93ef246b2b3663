// The time budget, on a clock the test moves: the clock is read only when
// there is a budget, and past the deadline the list is coarser but correct.
#include "Toolkit/Diff/NYXTextDiff.hpp"
#include "Toolkit/Diff/NYXTextDiffChecks.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A clock that stands still for `readsBeforeJump` reads, then jumps a minute on.
NYXTextDiff::Options jumpingClock(int readsBeforeJump, std::shared_ptr<int> reads) {
    NYXTextDiff::Options options;
    options.timeBudget = std::chrono::seconds(1);
    options.clock = [readsBeforeJump, reads] {
        return Clock::time_point{} + (++*reads > readsBeforeJump ? std::chrono::minutes(1) : std::chrono::seconds(0));
    };
    return options;
}

// Scattered one-letter changes in a text without line feeds, with a pair at every change.
std::pair<std::u16string, std::u16string> scatteredChanges() {
    std::u16string oldText, newText;
    for (int word = 0; word < 400; ++word) {
        const std::u16string body = u"word" + std::u16string(1, static_cast<char16_t>(u'a' + word % 26)) + u" ";
        oldText += body;
        newText += word % 9 == 4 ? u"w\U0001F600rd " : body;
    }
    return {oldText, newText};
}

void expectCorrect(const NYXTextDiff::Runs& runs, const std::u16string& oldText, const std::u16string& newText) {
    EXPECT_EQ(NYXTextDiffChecks::oldSpelling(runs), oldText);
    EXPECT_EQ(NYXTextDiffChecks::newSpelling(runs), newText);
    EXPECT_FALSE(NYXTextDiffChecks::splitsSurrogatePair(runs));
    EXPECT_FALSE(NYXTextDiffChecks::hasEmptyOrUnmergedRuns(runs));
}

}  // namespace

TEST(TextDiffBudget, NoBudgetNeverReadsTheClock) {
    NYXTextDiff::Options options;
    options.timeBudget = std::chrono::seconds(0);
    options.clock = []() -> Clock::time_point {
        ADD_FAILURE() << "the clock was read without a budget";
        return {};
    };
    const auto [oldText, newText] = scatteredChanges();
    const auto runs = NYXTextDiff::diff(oldText, newText, options);
    ASSERT_TRUE(runs);
    expectCorrect(*runs, oldText, newText);
}

TEST(TextDiffBudget, PastTheDeadlineTheRestIsOneChange) {
    const auto [oldText, newText] = scatteredChanges();
    NYXTextDiff::Options unlimited;
    unlimited.timeBudget = std::chrono::seconds(0);
    const auto exact = NYXTextDiff::diff(oldText, newText, unlimited);
    ASSERT_TRUE(exact);

    struct Row {
        int readsBeforeJump;
        const char* why;
    };
    const Row rows[] = {
        {1, "expired before the comparison starts"},
        {40, "expired in the middle"},
        {1000000, "never expires"},
    };
    std::size_t previousEdits = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto reads = std::make_shared<int>(0);
        const auto runs = NYXTextDiff::diff(oldText, newText, jumpingClock(row.readsBeforeJump, reads));
        ASSERT_TRUE(runs);
        expectCorrect(*runs, oldText, newText);
        const std::size_t edits = NYXTextDiffChecks::editedUnits(*runs);
        EXPECT_GE(edits, NYXTextDiffChecks::editedUnits(*exact));
        if (previousEdits) {
            EXPECT_LE(edits, previousEdits);  // a later jump never gives a coarser list
        }
        previousEdits = edits;
        if (row.readsBeforeJump == 1) {
            // Common prefix and suffix, and one deletion and one insertion between.
            ASSERT_EQ(runs->size(), 4u);
            EXPECT_EQ((*runs)[1].operation, NYXTextDiff::Operation::Delete);
            EXPECT_EQ((*runs)[2].operation, NYXTextDiff::Operation::Insert);
        }
        if (row.readsBeforeJump == 1000000) {
            EXPECT_EQ(*runs, *exact);
        }
    }
}

TEST(TextDiffBudget, PathologicalPairsEndCoarseButCorrect) {
    const std::u16string repeated(20000, u'a');
    std::u16string repeatedChanged = repeated;
    for (std::size_t at = 7; at < repeatedChanged.size(); at += 97) repeatedChanged[at] = u'b';
    std::u16string unrelatedOld, unrelatedNew;
    for (int i = 0; i < 20000; ++i) {
        unrelatedOld += static_cast<char16_t>(u'a' + (i * 7) % 13);
        unrelatedNew += static_cast<char16_t>(u'n' + (i * 5) % 11);
    }
    struct Row {
        const std::u16string& oldText;
        const std::u16string& newText;
    };
    const Row rows[] = {{repeated, repeatedChanged}, {unrelatedOld, unrelatedNew}};
    for (const Row& row : rows) {
        auto reads = std::make_shared<int>(0);
        const auto runs = NYXTextDiff::diff(row.oldText, row.newText, jumpingClock(100, reads));
        ASSERT_TRUE(runs);
        expectCorrect(*runs, row.oldText, row.newText);
        EXPECT_GT(*reads, 100);  // the deadline was reached and the diff still ended
    }
}
