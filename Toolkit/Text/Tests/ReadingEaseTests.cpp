/*
 * Checks the reading-ease score against its formula written out by hand, then the syllable count
 * and the blank-trimming of the text statistics.
 */
#include "Toolkit/Text/NSString+NYXAdditions_ReadingEase.hpp"
#include "Toolkit/Text/NYXTextStatistics.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ReadingEase, FleschFormulaOverTheStatistics) {
    // 6 words in 1 sentence, one syllable each.
    EXPECT_FLOAT_EQ(NSString_NYXAdditions::fleschKincaidReadingEase("The cat sat on the mat.", nullptr),
                    206.835f - 1.015f * 6 - 84.6f * 1);
    // 4 words in 2 sentences; "table" and "water" have two syllables each.
    EXPECT_FLOAT_EQ(NSString_NYXAdditions::fleschKincaidReadingEase("A  table.\n\nSome water!", nullptr),
                    206.835f - 1.015f * 2 - 84.6f * 1.5f);
    // With no words and no sentences neither ratio takes anything off, so the bare constant is
    // left instead of a division by zero.
    EXPECT_FLOAT_EQ(NSString_NYXAdditions::fleschKincaidReadingEase("", nullptr), 206.835f);
}

TEST(ReadingEase, CancelledOperationAnswersMinusOne) {
    // Cancelled before the call and never started: the cancelled state alone has to replace the
    // score with -1.
    ns::BlockOperation operation([] {});
    operation.cancel();
    EXPECT_EQ(NSString_NYXAdditions::fleschKincaidReadingEase("The cat sat on the mat.", &operation), -1);
}

TEST(ReadingEase, SyllablesAreVowelGroups) {
    struct Row {
        const char* word;
        ns::Integer syllables;
    };
    // One run of vowels is one syllable: "reading" has "ea" and "i", hence 2. The final "e" adds
    // nothing in "make" but counts in "table", and "y" carries "rhythm".
    const Row rows[] = {{"cat", 1}, {"make", 1}, {"table", 2}, {"free", 1}, {"reading", 2}, {"élève", 2}, {"rhythm", 1}, {"42", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(NYXTextStatistics::syllablesInWord(row.word), row.syllables);
    }
    EXPECT_EQ(NYXTextStatistics(" a \t b\n\nc ").cleanedText(), ns::String("a b c"));
}

}  // namespace
