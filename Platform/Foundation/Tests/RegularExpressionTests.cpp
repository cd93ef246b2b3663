/*
 * Checks pattern compilation, matching, replacing, escaping and match limits of RegularExpression.
 * Ranges are written as {location, length} in UTF-16 units of the searched text, so a character
 * outside the basic plane counts as two. The helpers compile a pattern that must be valid and
 * collect the ranges of its matches; tests of broken patterns call the factory directly to look at
 * the error. The limit tests read the flags of the final callback, which comes without a result.
 */
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Text/RegularExpression.hpp"

#include "Platform/Testing/Printers.hpp"

#include <gtest/gtest.h>

using namespace ns;

namespace {

// For patterns that must compile. Success means both a non-null expression and an untouched error;
// the checks are not fatal, so a failed compilation is reported and null is returned.
std::shared_ptr<RegularExpression> compile(const String& pattern, RegularExpressionOptions options = {}) {
    ErrorPtr error;
    auto re = RegularExpression::regularExpressionWithPattern_options_error(pattern, options, &error);
    EXPECT_NE(re, nullptr) << pattern.UTF8String();
    EXPECT_EQ(error, nullptr);
    return re;
}

// Searches the whole text and keeps only the full match of each result, without its groups.
std::vector<Range> matchRanges(const RegularExpression& re, const String& text) {
    std::vector<Range> ranges;
    for (const auto& m : re.matchesInString_options_range(text, {}, {0, text.length()})) ranges.push_back(m.range());
    return ranges;
}

}  // namespace

// One search with its expected ranges. In "😀bb😀b" the first pair fills units 0 and 1, so "bb" is
// {2, 2}; the second pair fills 4 and 5, so the last b is {6, 1}. A match may be longer than its
// pattern: "straße" has 6 units but matches the 7 of "STRASSE" when case is ignored.
struct RegexCase {
    const char* name;
    const char16_t* pattern;
    RegularExpressionOptions options;
    const char16_t* text;
    std::vector<Range> matches;
};

TEST(RegularExpression, MatchRangesAreUTF16UnitsOfTheOriginal) {
    const RegexCase cases[] = {
        {"AfterSurrogatePair", u"b+", {}, u"😀bb😀b", {{2, 2}, {6, 1}}},
        {"DotTakesWholePair", u"a.c", {}, u"a😀c", {{0, 4}}},
        {"CaseInsensitiveFullFolding", u"straße", RegularExpressionCaseInsensitive, u"STRASSE Straße", {{0, 7}, {8, 6}}},
        {"AnchorsOverLF", u"^\\w+$", RegularExpressionAnchorsMatchLines, u"ab\ncd", {{0, 2}, {3, 2}}},
        {"AnchorsOverCR", u"^\\w+$", RegularExpressionAnchorsMatchLines, u"ab\rcd", {{0, 2}, {3, 2}}},
        {"AnchorsOverCRLF", u"^\\w+$", RegularExpressionAnchorsMatchLines, u"ab\r\ncd", {{0, 2}, {4, 2}}},
        {"AnchorsOverParagraphSeparator", u"^\\w+$", RegularExpressionAnchorsMatchLines, u"ab\u2029cd",
         {{0, 2}, {3, 2}}},
        {"AnchorsWithoutOptionOnlyAtEnds", u"^\\w+$", {}, u"ab\ncd", {}},
        {"UnixLinesIgnoreCR", u"^\\w+$", RegularExpressionAnchorsMatchLines | RegularExpressionUseUnixLineSeparators,
         u"ab\rcd\nef", {{6, 2}}},
        {"DotStopsAtLineEnd", u"a.b", {}, u"a\u2028b", {}},
        {"DotMatchesLineSeparators", u"a.b", RegularExpressionDotMatchesLineSeparators, u"a\u2028b", {{0, 3}}},
        {"IgnoreMetacharacters", u"a.b", RegularExpressionIgnoreMetacharacters, u"axb a.b", {{4, 3}}},
        {"Comments", u"a b # letters", RegularExpressionAllowCommentsAndWhitespace, u"ab a b", {{0, 2}}},
        {"UnicodeClassesFromScoring", u"[äöüÄÖÜß]", {}, u"Grüße", {{2, 1}, {3, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto re = compile(c.pattern, c.options);
        // Fatal on purpose, as the next line dereferences the pointer.
        ASSERT_NE(re, nullptr);
        EXPECT_EQ(matchRanges(*re, c.text), c.matches);
        // Counting is a separate call and must agree with the list of matches, also when that list
        // is empty.
        EXPECT_EQ(re->numberOfMatchesInString_options_range(c.text, {}, {0, String(c.text).length()}),
                  static_cast<Integer>(c.matches.size()));
    }
}

TEST(RegularExpression, InvalidPatternGivesErrorRecord) {
    // An open group, an open set, a repeat whose lower bound exceeds the upper, and a backslash
    // with nothing after it.
    for (const char16_t* pattern : {u"(", u"[a-", u"a{2,1}", u"\\"}) {
        SCOPED_TRACE(String(pattern).UTF8String());
        ErrorPtr error;
        auto re = RegularExpression::regularExpressionWithPattern_options_error(pattern, {}, &error);
        EXPECT_EQ(re, nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), NSFormattingError);
    }
    // A nil error pointer is allowed.
    EXPECT_EQ(RegularExpression::regularExpressionWithPattern_options_error(u"(", {}, nullptr), nullptr);
}

TEST(RegularExpression, CapturesFirstMatchAndRangeLimits) {
    auto re = compile(u"(\\d+)-(x)?(\\d+)");
    const String text = u"😀 12-34 and 5-6";
    auto first = re->firstMatchInString_options_range(text, {}, {0, text.length()});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->range(), (Range{3, 5}));
    // Three groups plus the whole match at index 0. The count comes from the pattern, so the
    // optional group has an index even though it matched nothing, and index 4 is the first to
    // throw.
    ASSERT_EQ(first->numberOfRanges(), 4);
    EXPECT_EQ(first->rangeAtIndex(1), (Range{3, 2}));
    EXPECT_EQ(first->rangeAtIndex(2), Range::none());  // the optional group took no part
    EXPECT_EQ(first->rangeAtIndex(3), (Range{6, 2}));
    EXPECT_THROW(first->rangeAtIndex(4), Exception);
    // Inside a range only; anchors hold at the range ends by default.
    EXPECT_EQ(re->rangeOfFirstMatchInString_options_range(text, {}, {8, text.length() - 8}), (Range{13, 3}));
    auto anchored = compile(u"^\\d");
    EXPECT_EQ(anchored->rangeOfFirstMatchInString_options_range(text, {}, {3, 3}), (Range{3, 1}));
    // Unit 3 holds the digit 1 but is not the start of the text. With this option ^ no longer
    // accepts the start of the range, so nothing matches.
    EXPECT_EQ(anchored->rangeOfFirstMatchInString_options_range(text, MatchingWithoutAnchoringBounds, {3, 3}),
              Range::none());
    // Units 0 to 2 hold the emoji and a blank, so there is no digit to find.
    EXPECT_EQ(re->firstMatchInString_options_range(text, {}, {0, 3}), std::nullopt);
}

TEST(RegularExpression, EnumerationStopsWhenAsked) {
    auto re = compile(u"\\w");
    std::vector<Range> seen;
    re->enumerateMatchesInString_options_range_usingBlock(u"abcd", {}, {0, 4},
                                                          [&](const TextCheckingResult* r, MatchingFlags, bool* stop) {
                                                              // The result can be used without a null check
                                                              // because completion reports were not requested.
                                                              seen.push_back(r->range());
                                                              // The flag ends the search after the current
                                                              // callback, so "c" and "d" are never reported
                                                              // although they match.
                                                              if (seen.size() == 2) *stop = true;
                                                          });
    EXPECT_EQ(seen, (std::vector<Range>{{0, 1}, {1, 1}}));
}

TEST(RegularExpression, ReplacesWithTemplates) {
    // In a template $0 is the whole match and $n a group. For "$12" with a single group, the 1 is
    // taken as the group and the 2 is left as text, giving "a2"; braces say the same thing
    // explicitly.
    struct Row { const char16_t* pattern; const char16_t* text; const char16_t* templ; const char16_t* expected; };
    const Row rows[] = {
        {u"(\\w+)@(\\w+)", u"me@home, you@work", u"$2:$1", u"home:me, work:you"},
        {u"a", u"banana", u"[$0]", u"b[a]n[a]n[a]"},
        {u"a", u"banana", u"\\$1", u"b$1n$1n$1"},          // escaped dollar stays literal
        {u"(a)", u"a", u"$12", u"a2"},                     // only existing groups are read
        {u"(a)", u"a", u"${1}2", u"a2"},
        {u"x", u"banana", u"y", u"banana"},
        {u"😀", u"a😀b😀", u"-", u"a-b-"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(String(row.pattern).UTF8String() + " " + String(row.templ).UTF8String());
        auto re = compile(row.pattern);
        const String text = row.text;
        EXPECT_EQ(re->stringByReplacingMatchesInString_options_range_withTemplate(text, {}, {0, text.length()}, row.templ),
                  String(row.expected));
    }
    MutableString text(u"1 2 3");
    // The range {2, 3} covers "2 3", so the leading 1 stays. The text is changed in place and the
    // number of replacements is returned.
    EXPECT_EQ(compile(u"\\d")->replaceMatchesInString_options_range_withTemplate(text, {}, {2, 3}, u"#"), 2);
    EXPECT_EQ(text, String(u"1 # #"));
}

TEST(RegularExpression, EscapedPatternAndTemplateAreLiteral) {
    // Full of characters that have a meaning in patterns or templates. Without escaping, the dot
    // and star would act as operators and the text would not be found as one piece at unit 2.
    const String literal = u"a.b*c$1\\(x)";
    auto re = compile(RegularExpression::escapedPatternForString(literal));
    const String text = String(u"zz").stringByAppendingString(literal).stringByAppendingString(u"zz");
    EXPECT_EQ(re->rangeOfFirstMatchInString_options_range(text, {}, {0, text.length()}), (Range{2, literal.length()}));
    auto any = compile(u"z+");
    // Unescaped, $0 would insert the matched "zz" instead of the two characters themselves.
    EXPECT_EQ(any->stringByReplacingMatchesInString_options_range_withTemplate(
                  u"zz", {}, {0, 2}, RegularExpression::escapedTemplateForString(u"$0\\")),
              String(u"$0\\"));
}

TEST(RegularExpression, InvalidPatternNamesThePlaceOfTheFault) {
    struct Case {
        const char16_t* pattern;
        Integer offset;
    };
    // The engine names the place just behind the character where it noticed
    // the fault; lines and characters outside the basic plane count in UTF-16 units.
    const Case cases[] = {{u"ab)", 3}, {u"x\U0001F600(", 4}, {u"a\nb)", 4}};
    // In the second pattern, x takes 1 unit, the emoji 2 and the parenthesis 1, which gives 4. In
    // the third the line feed counts as one unit and the count does not restart on the new line.
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.pattern).UTF8String());
        ErrorPtr error;
        EXPECT_EQ(RegularExpression::regularExpressionWithPattern_options_error(c.pattern, {}, &error), nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->userInfo().objectForKey(RegularExpressionErrorOffsetKey).integerValue(), c.offset);
    }
}

TEST(RegularExpression, MatchLimitsEndCatastrophicBacktrackingWithAnError) {
    // Nested quantifiers over a text that almost matches take exponential
    // time; the bound ends each search early and says so.
    auto re = compile(u"(a+)+$");
    re->setMatchLimits(50, 1 << 20);
    // The final b keeps $ from matching behind the letters, so every split of them is tried. A run
    // of n letters can be split in 2^(n-1) ways, which is 2^39 for the first start alone.
    const String text(std::u16string(40, u'a') + u"b");
    MatchingFlags last{};
    int matches = 0;
    re->enumerateMatchesInString_options_range_usingBlock(text, MatchingReportCompletion, {0, text.length()},
                                                          [&](const TextCheckingResult* result, MatchingFlags flags, bool*) {
                                                              // A null result marks the completion report, and
                                                              // only its flags are kept; real matches are counted
                                                              // instead.
                                                              if (result) ++matches;
                                                              else last = flags;
                                                          });
    EXPECT_EQ(matches, 0);
    EXPECT_TRUE(last & MatchingCompleted);
    EXPECT_TRUE(last & MatchingInternalError);
    // Harmless searches under the same bounds complete without the error.
    auto plain = compile(u"a+");
    plain->setMatchLimits(50, 1 << 20);
    plain->enumerateMatchesInString_options_range_usingBlock(text, MatchingReportCompletion, {0, text.length()},
                                                             [&](const TextCheckingResult* result, MatchingFlags flags, bool*) {
                                                                 // last still holds the error flag from the first
                                                                 // search. The check below therefore also fails if
                                                                 // this completion report never arrives to overwrite
                                                                 // it.
                                                                 if (!result) last = flags;
                                                             });
    EXPECT_FALSE(last & MatchingInternalError);
}

TEST(RegularExpression, MatchLimitsBoundEachAttemptAndTheWholeSearchByItsLength) {
    // Far more work in all than the bound of one attempt, but little in each:
    // every match is found, however long the text.
    std::u16string words;
    while (words.size() < 2'000'000) words += u"they walked and talked, then opened it ";
    // The phrase has 39 units, so the loop ends after 51283 copies with 2000037 units. The
    // division by 39 below is exact and yields the number of copies; three matches in each make
    // 153849.
    const String text(words);
    const struct {
        const char16_t* pattern;
        bool cutShort;
        Integer matches;
    } cases[] = {
        {u"[a-z]+ed\\b", false, 3 * static_cast<Integer>(words.size() / 39)},
        {u"\\w+\\s+\\w+ed", false, 3 * static_cast<Integer>(words.size() / 39)},
        // Each attempt reads to the text's end without a match: quadratic in all.
        {u"t.*q", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.pattern).UTF8String());
        auto re = compile(c.pattern);
        re->setMatchLimits(50, 1 << 20);
        Integer matches = 0;
        // Fresh for each pattern, so that a flag from an earlier search cannot stand in for a
        // missing report.
        MatchingFlags last{};
        re->enumerateMatchesInString_options_range_usingBlock(text, MatchingReportCompletion, {0, text.length()},
                                                              [&](const TextCheckingResult* result, MatchingFlags flags, bool*) {
                                                                  if (result) ++matches;
                                                                  else last = flags;
                                                              });
        EXPECT_EQ(static_cast<bool>(last & MatchingInternalError), c.cutShort);
        // The count is compared only for searches that ran to the end of the text.
        if (!c.cutShort) {
            EXPECT_EQ(matches, c.matches);
        }
    }
}
