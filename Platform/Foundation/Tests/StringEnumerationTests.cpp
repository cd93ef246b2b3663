/*
 * Checks how String splits text into lines, paragraphs, words, sentences and composed characters,
 * with ranges counted in UTF-16 units. The first tests ask for the range around a caret, written
 * as a range of length 0. The later ones walk a whole text: enumerate collects the ranges handed
 * to the callback, and substrings turns them back into text for comparison. The last test calls
 * the enumeration directly, since it needs the stop flag that enumerate ignores.
 */
#include "Platform/Foundation/Values/String.hpp"

#include "Platform/Testing/Printers.hpp"

#include <gtest/gtest.h>

using namespace ns;

// One terminator with its effect: each one ends a line, but where endsParagraph is false the
// paragraph runs on across it.
struct TerminatorCase {
    const char* name;
    const char16_t* terminator;
    bool endsParagraph;
};

// "ab" T "cd": the line and paragraph ranges at a caret in each half.
TEST(StringEnumeration, LineAndParagraphRangesOverEveryTerminator) {
    const TerminatorCase cases[] = {
        {"LF", u"\n", true},       {"CR", u"\r", true},           {"CRLF", u"\r\n", true},
        {"NEL", u"\u0085", true},  {"LineSeparator", u"\u2028", false}, {"ParagraphSeparator", u"\u2029", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const String terminator = c.terminator;
        const String text = String(u"ab").stringByAppendingString(terminator).stringByAppendingString(u"cd");
        // The length is 2 for CRLF and 1 for the others, so for CRLF first is {0, 4} and second is
        // {4, 2}.
        const Integer t = terminator.length();
        const Range first{0, 2 + t};
        const Range second{2 + t, 2};
        EXPECT_EQ(text.lineRangeForRange({1, 0}), first);
        EXPECT_EQ(text.lineRangeForRange({2 + t + 1, 0}), second);
        EXPECT_EQ(text.lineRangeForRange({2, 0}), first);  // a caret on the terminator
        // This range starts in the first line and ends after "c", so the result widens to both
        // lines in full.
        EXPECT_EQ(text.lineRangeForRange({1, 2 + t}), (Range{0, text.length()}));
        const Range whole{0, text.length()};
        EXPECT_EQ(text.paragraphRangeForRange({1, 0}), c.endsParagraph ? first : whole);
        EXPECT_EQ(text.paragraphRangeForRange({text.length(), 0}), c.endsParagraph ? second : whole);
        // No expected result is -1, so an output left unwritten would fail the checks below.
        Integer start = -1, end = -1, contentsEnd = -1;
        text.getLineStart_end_contentsEnd_forRange(&start, &end, &contentsEnd, {0, 0});
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 2 + t);
        // The contents stop before the terminator while end lies after it: 2 against 4 for CRLF.
        EXPECT_EQ(contentsEnd, 2);
    }
}

TEST(StringEnumeration, CRLFIsOneTerminatorEvenFromItsLineFeed) {
    const String text = u"ab\r\ncd";
    EXPECT_EQ(text.paragraphRangeForRange({3, 0}), (Range{0, 4}));  // the caret sits between CR and LF
    EXPECT_EQ(text.paragraphRangeForRange({4, 0}), (Range{4, 2}));
    const String trailing = u"ab\n";
    EXPECT_EQ(trailing.paragraphRangeForRange({3, 0}), (Range{3, 0}));  // the empty last paragraph
    EXPECT_EQ(String().paragraphRangeForRange({0, 0}), (Range{0, 0}));
    const String blank = u"a\n\nb";
    // Index 2 is the second line feed; a blank paragraph consists of its terminator alone.
    EXPECT_EQ(blank.paragraphRangeForRange({2, 0}), (Range{2, 1}));
}

namespace {

// Returns one pair per callback, the substring's range first and its enclosing range second. When
// text is supplied it must equal the text cut out by the range; a mismatch fails the calling test
// without ending the walk.
std::vector<std::pair<Range, Range>> enumerate(const String& text, StringEnumerationOptions options) {
    std::vector<std::pair<Range, Range>> seen;
    text.enumerateSubstringsInRange_options_usingBlock({0, text.length()}, options,
                                                        [&](const std::optional<String>& s, Range r, Range e, bool*) {
                                                            if (s) {
                                                                EXPECT_EQ(*s, text.substringWithRange(r));
                                                            }
                                                            seen.emplace_back(r, e);
                                                        });
    return seen;
}

std::vector<String> substrings(const String& text, StringEnumerationOptions options) {
    std::vector<String> out;
    for (auto [r, e] : enumerate(text, options)) out.push_back(text.substringWithRange(r));
    return out;
}

}  // namespace

TEST(StringEnumeration, WordsFollowTheWordBreakRules) {
    const String text = u"It's 3.5 km—l'été, 😀 ok.";
    // Apostrophes inside a word and the point between digits do not split, the dash does, and
    // punctuation and the emoji are not reported as words.
    EXPECT_EQ(substrings(text, StringEnumerationByWords),
              (std::vector<String>{u"It's", u"3.5", u"km", u"l'été", u"ok"}));
    // The enclosing range of a word runs on to the next word.
    auto words = enumerate(u"one,  two", StringEnumerationByWords);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].first, (Range{0, 3}));
    // The comma and two spaces at 3 to 5 belong to the first word's enclosing range, which ends
    // where "two" starts at 6.
    EXPECT_EQ(words[0].second, (Range{0, 6}));
    EXPECT_TRUE(enumerate(u" ,; ", StringEnumerationByWords).empty());
}

TEST(StringEnumeration, SentencesLinesAndComposedCharacters) {
    EXPECT_EQ(substrings(u"One. Two? Three", StringEnumerationBySentences),
              (std::vector<String>{u"One.", u"Two?", u"Three"}));
    // CRLF yields no empty line between its two units, and the terminators are left out of the
    // substrings.
    EXPECT_EQ(substrings(u"a\r\nb\u2028c", StringEnumerationByLines), (std::vector<String>{u"a", u"b", u"c"}));
    EXPECT_EQ(substrings(u"a\r\nb\u2028c", StringEnumerationByParagraphs),
              (std::vector<String>{u"a", u"b\u2028c"}));
    EXPECT_EQ(substrings(u"e\u0301👍🏽x", StringEnumerationByComposedCharacterSequences),
              (std::vector<String>{u"e\u0301", u"👍🏽", u"x"}));
    // Index 2 is the combining accent, so the range reaches back to its base letter at 1.
    EXPECT_EQ(String(u"ae\u0301b").rangeOfComposedCharacterSequenceAtIndex(2), (Range{1, 2}));
    // Asked at the second half of a surrogate pair: the pair alone, not the character before it.
    EXPECT_EQ(String(u"ab\U0001F600").rangeOfComposedCharacterSequenceAtIndex(3), (Range{2, 2}));
    EXPECT_EQ(String(u"\U0001F600").rangeOfComposedCharacterSequenceAtIndex(1), (Range{0, 2}));
}

TEST(StringEnumeration, ReverseAndStop) {
    std::vector<String> seen;
    String(u"one two three").enumerateSubstringsInRange_options_usingBlock(
        {0, 13}, StringEnumerationByWords | StringEnumerationReverse | StringEnumerationSubstringNotRequired,
        [&](const std::optional<String>& s, Range r, Range, bool* stop) {
            // With the substring not required the callback gets no text, yet the range still
            // locates the word in forward order.
            EXPECT_FALSE(s.has_value());
            seen.push_back(String(u"one two three").substringWithRange(r));
            *stop = seen.size() == 2;
        });
    // The flag is set during the second callback, so "one" is not visited.
    EXPECT_EQ(seen, (std::vector<String>{u"three", u"two"}));
}
