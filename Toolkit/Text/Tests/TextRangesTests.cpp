#include "Platform/Testing/Printers.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/Text/Tests/TextTestSupport.hpp"

#include <gtest/gtest.h>

using namespace NSString_NYXAdditions;
using ns::Range;
using texttest::marked;
using texttest::textOf;

struct RangeCase {
    const char16_t* drawn;  // '|' caret, '[' ']' selection
    const char* expected;   // the text of the answer; "" an empty range, "<none>" none
};

TEST(TextRanges, WordAtCaretOrSelection) {
    const RangeCase cases[] = {
        {u"hel|lo world", "hello"},
        {u"hello| world", "hello"},          // right after a word
        {u"hello |world", "world"},          // right before a word
        {u"hello | world", ""},              // blanks on both sides
        {u"|hello", "hello"},                // text start
        {u"hello|", "hello"},                // text end
        {u"[  ]word", "word"},               // only blanks selected, a word follows
        {u"a [ bc d ]e", "bc d"},            // blanks trimmed from both ends of a selection
        {u"don'|t stop", "don't"},           // ASCII apostrophe joins
        {u"rock'n'r|oll", "n'roll"},         // a second apostrophe does not join further
        {u"l'é|té", "l'été"},
        {u"don’|t", "t"},                    // typographic apostrophe never joins
        {u"(br|acket)", "bracket"},
        {u"end.|", "<empty-at-end>"},
        {u"a-b_c|", "a-b_c"},                // hyphen and underscore are word characters
        {u"x★y|", "y"},
        {u"", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.drawn).UTF8String());
        auto m = marked(c.drawn);
        Range r = wordRangeAt(m.text, m.range);
        if (std::string(c.expected) == "<empty-at-end>") {
            EXPECT_EQ(r, (Range{m.text.length(), 0}));
        } else {
            EXPECT_EQ(textOf(m.text, r), c.expected);
            if (std::string(c.expected).empty()) {
                EXPECT_EQ(r, m.range);
            }
        }
    }
    EXPECT_EQ(wordRangeAt(u"abc", {2, 2}), Range::none());  // past the end
}

TEST(TextRanges, NearestWordPrefersShorterDistanceThenDirection) {
    struct Row { const char16_t* drawn; ns::Integer direction; const char* expected; };
    const Row rows[] = {
        {u"one | two", 1, "two"},           // equal distance: right by default
        {u"one | two", -1, "one"},
        {u"one|  two", 1, "one"},           // a word at the caret wins
        {u"one\n\n|    two", 1, "two"},     // two line feeds weigh 6, four blanks 4
        {u"one    |\n\ntwo", 1, "one"},     // four blanks before beat two line feeds after
        {u"   |   ", 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ns::String(row.drawn).UTF8String());
        auto m = marked(row.drawn);
        EXPECT_EQ(textOf(m.text, nearestWordRangeAt_preferDirection(m.text, m.range, row.direction)), row.expected);
    }
}

TEST(TextRanges, SentenceAtCaret) {
    const RangeCase cases[] = {
        {u"One two|. Three.", "One two."},          // before a full stop: with it
        {u"One two.| Three four.", "Three four."},  // after it: the next sentence
        {u"One.| \"Two\" three.", "\"Two\" three."},
        {u"One.\"Two|\" three.", "Two\" three."},   // a leading quote is dropped inside the text
        {u"\"One| two.\" Three", "\"One two.\""},   // but kept at the text start, closers join
        {u"Wait… wh|at?! Yes", "what?!"},
        {u"Line one\nLine| two\n", "Line two"},
        {u"  lead|ing", "leading"},
        {u"", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.drawn).UTF8String());
        auto m = marked(c.drawn);
        EXPECT_EQ(textOf(m.text, sentenceRangeAt(m.text, m.range)), c.expected);
    }
    // A caret at the very end of a text ending with a terminator.
    EXPECT_EQ(sentenceRangeAt(u"Done.", {5, 0}), (Range{5, 0}));
}

TEST(TextRanges, ParagraphAndChapter) {
    const ns::String text = u"First line. Second sentence here.\nNext para\n\nChapter two\nmore\n\n\nThree";
    EXPECT_EQ(textOf(text, paragraphRangeAt(text, {3, 0})), "First line. Second sentence here.\n");
    // A selection: the paragraph of its nearest word (the sentence only when longer).
    EXPECT_EQ(textOf(text, paragraphRangeAt(text, {36, 3})), "Next para\n");
    EXPECT_EQ(paragraphRangeAt(text, Range::none()), Range::none());
    EXPECT_EQ(paragraphRangeAt(text, {text.length(), 1}), Range::none());

    EXPECT_EQ(textOf(text, chapterRangeAt(text, {3, 0})), "First line. Second sentence here.\nNext para");
    EXPECT_EQ(textOf(text, chapterRangeAt(text, {44, 0})), "First line. Second sentence here.\nNext para");  // on the blank line
    EXPECT_EQ(textOf(text, chapterRangeAt(text, {50, 0})), "Chapter two\nmore");
    EXPECT_EQ(textOf(text, chapterRangeAt(text, {text.length(), 0})), "Three");
    EXPECT_EQ(chapterRangeAt(u"", {0, 0}), Range::none());
}

TEST(TextRanges, ExpandByUnit) {
    struct Row { const char16_t* drawn; ns::Integer unit; ns::Integer direction; const char* expected; };
    const Row rows[] = {
        {u"one [two]", ExpandByWord, -1, "one two"},
        {u"[one] two", ExpandByWord, 1, "one two"},
        {u"one [two]", ExpandByWord, 1, "two"},            // text end: unchanged
        {u"[one] two", ExpandByWord, -1, "one"},           // text start: unchanged
        {u"ab[c]d", ExpandByCharacter, -1, "bc"},
        {u"ab[c]d", ExpandByCharacter, 1, "cd"},
        {u"One. [Two] three.", ExpandBySentence, 1, "Two three."},
        {u"One. [Two] three.", ExpandBySentence, -1, "Two three."},  // the caret after "." is in this sentence
        {u"a\n[b]\nc", ExpandByParagraph, 1, "b\nc"},
        {u"x [y]   ", ExpandByWord, 1, "y   "},             // nothing grows it: to the text end
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ns::String(row.drawn).UTF8String());
        auto m = marked(row.drawn);
        EXPECT_EQ(textOf(m.text, expandRange_by_withDirection(m.text, m.range, row.unit, row.direction)), row.expected);
    }
}

TEST(TextRanges, MarkersAndBrackets) {
    const ns::String text = u"a **b** c **d";
    EXPECT_EQ(textOf(text, rangeEnclosedBy_and_startingAt_including(text, u"**", u"**", 0, true)), "**b**");
    EXPECT_EQ(textOf(text, rangeEnclosedBy_and_startingAt_including(text, u"**", u"**", 0, false)), "b");
    EXPECT_EQ(rangeEnclosedBy_and_startingAt_including(text, u"**", u"**", 7, true), Range::none());
    EXPECT_EQ(textOf(text, rangeEnclosedBy_andEndOr_startingAt_including(text, u"**", u"**", 7, true)), "**d");
    EXPECT_EQ(textOf(text, rangeEnclosedBy_andEndOr_startingAt_including(text, u"**", u"**", 7, false)), "d");
    // Two end markers: the shorter range, the second on a tie.
    const ns::String both = u"<a>b]";
    EXPECT_EQ(textOf(both, rangeEnclosedBy_and_or_startingAt_including(both, u"<", u">", u"]", 0, false)), "a");
    const ns::String tie = u"<ab>";
    EXPECT_EQ(rangeEnclosedBy_and_or_startingAt_including(tie, u"<", u">", u"b>", 0, true), (Range{0, 4}));
    EXPECT_EQ(rangeEnclosedBy_and_or_startingAt_including(tie, u"<", u"x", u"b>", 0, true), (Range{0, 4}));
    EXPECT_EQ(rangeEnclosedBy_and_or_startingAt_including(tie, u"<", u"x", u"y", 0, true), Range::none());

    const ns::String nested = u"f(a(b)c) d";
    EXPECT_EQ(textOf(nested, rangeEnclosedByBracket_and_startingAt(nested, u'(', u')', 1)), "(a(b)c)");
    const ns::String open = u"f(a(b c";
    EXPECT_EQ(textOf(open, rangeEnclosedByBracket_and_startingAt(open, u'(', u')', 1)), "(a(b c");

    ns::MutableString markup(u"x [[a]] y [[b]] z");
    NSMutableString_NYXAdditions::replaceAllEnclosedBy_and_including_withString(markup, u"[[", u"]]", true, u"#");
    EXPECT_EQ(markup, ns::String(u"x # y # z"));
    // A replacement that holds the markers is not matched again.
    ns::MutableString loop(u"<a>");
    NSMutableString_NYXAdditions::replaceAllEnclosedBy_and_including_withString(loop, u"<", u">", true, u"<b>");
    EXPECT_EQ(loop, ns::String(u"<b>"));
}

TEST(TextRanges, WordsNextToPosition) {
    const ns::String text = u"alpha beta. gamma   delta";
    EXPECT_EQ(textOf(text, wordNextToLeftForPosition(text, 8)), "alpha");  // inside "beta"
    EXPECT_EQ(wordNextToLeftForPosition(text, 1), Range::none());
    EXPECT_EQ(textOf(text, wordNextToRightForPosition_sameSentence(text, 2, true)), "beta");
    EXPECT_EQ(textOf(text, wordNextToRightForPosition_sameSentence(text, 8, false)), "gamma");
    EXPECT_EQ(wordNextToRightForPosition_sameSentence(text, 8, true), Range::none());   // a full stop between
    EXPECT_EQ(wordNextToRightForPosition_sameSentence(text, 14, true), Range::none());  // three blanks between
    EXPECT_EQ(textOf(text, wordNextToRightForPosition_sameSentence(text, 14, false)), "delta");
    EXPECT_EQ(wordNextToRightForPosition_sameSentence(text, text.length(), false), Range::none());
}

TEST(TextRanges, SeparatorSetsAndCounts) {
    const auto words = wordSeparatorSet();
    for (char16_t c : std::u16string(u" \n.,'<>★–")) EXPECT_TRUE(words.characterIsMember(c)) << int(c);
    for (char16_t c : std::u16string(u"-_†‰&a")) EXPECT_FALSE(words.characterIsMember(c)) << int(c);
    const auto sentences = sentenceSeparatorSet();
    for (char16_t c : std::u16string(u".:!?…\n\u2029")) EXPECT_TRUE(sentences.characterIsMember(c)) << int(c);
    EXPECT_FALSE(sentences.characterIsMember(u';'));

    EXPECT_EQ(wordCountInRange(u"one two, three", {0, 14}), 3);
    EXPECT_EQ(wordCountInRange(u"one two", {0, 0}), 0);
    EXPECT_EQ(wordCountInRange(u"", {0, 0}), 0);
    EXPECT_EQ(countCharactersOfSet(u"a b\tc", ns::CharacterSet::whitespaceCharacterSet()), 2);
}
