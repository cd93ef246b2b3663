// The clean-up on hand-made lists and on diffs of sentences.
#include "Toolkit/Diff/NYXTextDiff.hpp"
#include "Toolkit/Diff/NYXTextDiffChecks.hpp"

#include <gtest/gtest.h>

using NYXTextDiff::Runs;
using NYXTextDiffChecks::del;
using NYXTextDiffChecks::eq;
using NYXTextDiffChecks::ins;

// Checks the semantic clean-up from two sides. A table feeds hand-made lists through it and
// compares the exact runs, covering folding, sliding, overlaps and surrogate pairs; a second test
// cleans the raw diff of two sentences and expects whole words. Each list is rewritten in place,
// so the table test works on a copy and keeps the input for comparing the spellings.
TEST(SemanticCleanup, RewritesListsAsAPersonWouldDescribeTheChange) {
    struct Row {
        const char* what;
        Runs before, after;
    };
    // In the backwards row, "f" (1 unit) folds first between changes of 1 and 1, which makes a
    // change of 2 deleted and 2 inserted; only then is "cd" (2) no longer than both its
    // neighbours. For overlaps, "xxx" is half of six units and is taken, while "xx" is a third and
    // stays.
    const Row rows[] = {
        {"empty list", {}, {}},
        {"one equal run", {eq(u"abc")}, {eq(u"abc")}},
        {"empty runs and neighbours of one operation are joined", {eq(u""), del(u"a"), del(u"b"), ins(u"c"), eq(u"")},
         {del(u"ab"), ins(u"c")}},
        {"a trivial equality is folded into the changes around it", {del(u"a"), eq(u"b"), del(u"c")},
         {del(u"abc"), ins(u"b")}},
        {"folding goes on backwards as the change grows",
         {del(u"ab"), eq(u"cd"), del(u"e"), eq(u"f"), ins(u"g")},
         {del(u"abcdef"), ins(u"cdfg")}},
        {"an equality longer than a side's change stays", {eq(u"ab"), del(u"cd"), eq(u"12"), del(u"e")},
         {eq(u"ab"), del(u"cd"), eq(u"12"), del(u"e")}},
        {"a lone insertion moves to word boundaries", {eq(u"The c"), ins(u"ow and the c"), eq(u"at.")},
         {eq(u"The "), ins(u"cow and the "), eq(u"cat.")}},
        {"a lone deletion moves to line ends, the end of the text best", {eq(u"one\ntw"), del(u"o\ntw"), eq(u"o\n")},
         {eq(u"one\ntwo\n"), del(u"two\n")}},
        {"the end of a deletion that starts the insertion becomes equal", {del(u"abcxxx"), ins(u"xxxdef")},
         {del(u"abc"), eq(u"xxx"), ins(u"def")}},
        {"and the other way round", {del(u"xxxabc"), ins(u"defxxx")}, {ins(u"def"), eq(u"xxx"), del(u"abc")}},
        {"a small overlap stays a change", {del(u"abcdxx"), ins(u"xxefgh")}, {del(u"abcdxx"), ins(u"xxefgh")}},
        {"an overlap is not cut inside a pair", {del(u"ab\U0001F600"), ins(u"\xDE00" u"cd")},
         {del(u"ab\U0001F600"), ins(u"\xDE00" u"cd")}},
        {"a shorter overlap is taken when the longest would cut a pair",
         {del(u"a\U0001F600x\xDE00x"), ins(u"\xDE00x\xDE00x")},
         {del(u"a\U0001F600x"), eq(u"\xDE00x"), ins(u"\xDE00x")}},
        {"a lone change does not move into a pair", {eq(u"a\U0001F600"), ins(u"\U0001F600"), eq(u"b")},
         {eq(u"a\U0001F600"), ins(u"\U0001F600"), eq(u"b")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Runs runs = row.before;
        NYXTextDiff::semanticCleanup(runs);
        EXPECT_EQ(runs, row.after);
        // Comparing with the input's spellings also exposes a table row whose expected list spells
        // different texts.
        EXPECT_EQ(NYXTextDiffChecks::oldSpelling(runs), NYXTextDiffChecks::oldSpelling(row.before));
        EXPECT_EQ(NYXTextDiffChecks::newSpelling(runs), NYXTextDiffChecks::newSpelling(row.before));
    }
}

TEST(SemanticCleanup, ChangedWordsReadAsWholeWords) {
    NYXTextDiff::Options options;
    // Zero lifts the time limit, so the raw list does not depend on the machine's speed.
    options.timeBudget = std::chrono::seconds(0);
    const std::u16string oldText = u"The quick brown fox jumps over the lazy dog.";
    const std::u16string newText = u"The slow green turtle jumps over the lazy dog.";
    auto runs = NYXTextDiff::diff(oldText, newText, options);
    ASSERT_TRUE(runs);
    EXPECT_GT(runs->size(), 3u);  // the raw diff matches stray letters
    NYXTextDiff::semanticCleanup(*runs);
    // The outer equal runs survive because folding needs a change on both sides, whereas short
    // matches between the changed words have one on each side and are absorbed.
    const Runs expected{eq(u"The "), del(u"quick brown fox"), ins(u"slow green turtle"),
                        eq(u" jumps over the lazy dog.")};
    EXPECT_EQ(*runs, expected);
}
