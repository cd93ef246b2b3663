/*
 * Checks the basic String operations: indexing, searching, splitting, number reading and path
 * handling, then in-place edits of MutableString and the text forms of ranges and geometry values.
 * Literals here are UTF-8, while every index and length counts UTF-16 units. Search and path cases
 * are tables with one row per rule. The long-text test applies each edit to a standard string as
 * well and compares the two after every step.
 */
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <gtest/gtest.h>

using ns::Range;
using ns::String;

TEST(String, CountsUTF16UnitsAroundSurrogatePairs) {
    String s = "a😀b€";  // the emoji takes two units, the euro sign one
    EXPECT_EQ(s.length(), 5);
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(s.characterAtIndex(1), 0xD83D);
    EXPECT_EQ(s.characterAtIndex(2), 0xDE00);
    EXPECT_EQ(s.rangeOfString("b"), (Range{3, 1}));
    EXPECT_EQ(s.rangeOfString("😀"), (Range{1, 2}));
    EXPECT_EQ(s.substringWithRange({1, 2}).UTF8String(), "😀");
    EXPECT_EQ(s.UTF8String(), "a😀b€");
    // Half a pair is still a valid substring; written out as UTF-8 it becomes U+FFFD.
    EXPECT_EQ(s.substringWithRange({0, 2}).UTF8String(), "a\xEF\xBF\xBD");
}

TEST(String, OutOfRangeAccessRaisesRangeException) {
    String s = "abc";
    EXPECT_THROW(s.characterAtIndex(3), ns::Exception);
    // The start is valid, but the range would end at 4 in a text of length 3.
    EXPECT_THROW(s.substringWithRange({2, 2}), ns::Exception);
    EXPECT_THROW(s.rangeOfString_options_range("a", {}, {4, 0}), ns::Exception);
    try {
        s.substringWithRange({-1, 1});
        // Reached only if nothing was raised; the name in the handler would otherwise go unchecked
        // without notice.
        FAIL();
    } catch (const ns::Exception& e) {
        EXPECT_EQ(e.name(), ns::NSRangeException);
    }
    // An empty range may start at the length itself, one place further than characterAtIndex
    // accepts.
    EXPECT_EQ(s.substringWithRange({3, 0}), String());
}

// Both ranges count UTF-16 units from the start of the haystack, so a match found inside a
// narrower range is not renumbered from that range.
struct SearchCase {
    const char* name;
    const char* haystack;
    const char* needle;
    ns::StringCompareOptions options;
    Range within;
    Range expected;
};

class StringSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(StringSearch, FindsInsideRange) {
    const auto& c = GetParam();
    EXPECT_EQ(String(c.haystack).rangeOfString_options_range(c.needle, c.options, c.within), c.expected);
}

constexpr auto kNone = Range::none();
// A match must lie wholly inside the range: within {0, 4} the backwards search passes over the
// "bc" at 4 and returns the one at 1. Anchoring allows only the start of the range, or its end
// when combined with backwards, so "ab" matches at 3 when the range ends at 5 but not when it ends
// at 6. An empty needle finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Literal, StringSearch,
    testing::Values(
        SearchCase{"Forward", "abcabc", "bc", {}, {0, 6}, {1, 2}},
        SearchCase{"ForwardInsideRange", "abcabc", "bc", {}, {2, 4}, {4, 2}},
        SearchCase{"NeedleCrossingRangeEnd", "abcabc", "bc", {}, {0, 5}, {1, 2}},
        SearchCase{"NeedleCutByRangeEnd", "abcabc", "ca", {}, {0, 3}, kNone},
        SearchCase{"Backwards", "abcabc", "bc", ns::BackwardsSearch, {0, 6}, {4, 2}},
        SearchCase{"BackwardsInsideRange", "abcabc", "bc", ns::BackwardsSearch, {0, 4}, {1, 2}},
        SearchCase{"AnchoredAtStart", "abcabc", "ab", ns::AnchoredSearch, {0, 6}, {0, 2}},
        SearchCase{"AnchoredMissesLaterMatch", "abcabc", "bc", ns::AnchoredSearch, {0, 6}, kNone},
        SearchCase{"AnchoredAtRangeStart", "abcabc", "ca", ns::AnchoredSearch, {2, 4}, {2, 2}},
        SearchCase{"AnchoredBackwardsAtEnd", "abcabc", "bc", ns::AnchoredSearch | ns::BackwardsSearch, {0, 6}, {4, 2}},
        SearchCase{"AnchoredBackwardsAtRangeEnd", "abcabc", "ab", ns::AnchoredSearch | ns::BackwardsSearch, {0, 5}, {3, 2}},
        SearchCase{"AnchoredBackwardsMiss", "abcabc", "ab", ns::AnchoredSearch | ns::BackwardsSearch, {0, 6}, kNone},
        SearchCase{"EmptyNeedleFindsNothing", "abc", "", {}, {0, 3}, kNone},
        SearchCase{"AfterSurrogatePair", "😀x😀x", "x", ns::BackwardsSearch, {0, 6}, {5, 1}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(String, SplitsReplacesAndTrims) {
    // Three separators give four pieces, so neighbouring and trailing commas produce empty
    // strings.
    EXPECT_EQ(String("a,,b,").componentsSeparatedByString(","),
              (std::vector<String>{"a", "", "b", ""}));
    // Matches are taken from the left without overlap: units 0 and 1 become "b" and the last "a"
    // remains.
    EXPECT_EQ(String("aaa").stringByReplacingOccurrencesOfString_withString("aa", "b"), String("ba"));
    // Inserted text is not searched again; otherwise a replacement containing the needle would
    // never finish.
    EXPECT_EQ(String("abab").stringByReplacingOccurrencesOfString_withString("ab", "abab"), String("abababab"));
    // The argument is a set of units, removed from both ends only, so the space between x and y
    // stays.
    EXPECT_EQ(String(" \t x y \n").stringByTrimmingCodeUnits(u" \t\n"), String("x y"));
    EXPECT_TRUE(String("Hello").hasPrefix("He"));
    EXPECT_FALSE(String("Hello").hasPrefix(""));
    EXPECT_TRUE(String("Hello").hasSuffix("llo"));
}

TEST(String, ReadsNumbersAsThePlatform) {
    // Leading blanks are skipped and reading stops at the first unit that is not a digit; with no
    // digits at the start the result is 0.
    EXPECT_EQ(String("  42abc").integerValue(), 42);
    EXPECT_EQ(String("x42").integerValue(), 0);
    EXPECT_DOUBLE_EQ(String(" -1.5e1").doubleValue(), -15.0);
    // Too large a value is held at the 32-bit maximum and does not wrap around.
    EXPECT_EQ(String("99999999999").intValue(), 2147483647);
    // A leading blank, a plus sign and zeros do not hide the nonzero digit in " +001".
    for (const char* yes : {"YES", "yes", "true", "1", " +001", "7"}) EXPECT_TRUE(String(yes).boolValue()) << yes;
    for (const char* no : {"NO", "0", "", "false", "-0"}) EXPECT_FALSE(String(no).boolValue()) << no;
}

struct PathCase {
    const char* path;
    const char* last;
    const char* extension;
    const char* deletingLast;
    const char* deletingExtension;
};

TEST(String, PathHelpers) {
    // A trailing slash does not count as an empty component, so "/tmp/" has "tmp" as its last part
    // and "/" as its parent. The root is its own last part and parent. A leading dot belongs to
    // the name, and only the final extension is split off: "b.tar.gz" gives "gz".
    const PathCase cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp", "/tmp/scratch"},
        {"/tmp/lock/", "lock", "", "/tmp", "/tmp/lock"},
        {"/tmp/", "tmp", "", "/", "/tmp"},
        {"scratch", "scratch", "", "", "scratch"},
        {"/", "/", "", "/", "/"},
        {".hidden", ".hidden", "", "", ".hidden"},
        {"a/b.tar.gz", "b.tar.gz", "gz", "a", "a/b.tar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        String p(c.path);
        EXPECT_EQ(p.lastPathComponent(), String(c.last));
        EXPECT_EQ(p.pathExtension(), String(c.extension));
        EXPECT_EQ(p.stringByDeletingLastPathComponent(), String(c.deletingLast));
        EXPECT_EQ(p.stringByDeletingPathExtension(), String(c.deletingExtension));
    }
    EXPECT_EQ(String("/tmp").stringByAppendingPathComponent("scratch.tiff"), String("/tmp/scratch.tiff"));
    // Joining leaves a single slash between the parts and drops the one at the end.
    EXPECT_EQ(String("/tmp/").stringByAppendingPathComponent("/x/"), String("/tmp/x"));
    EXPECT_EQ(String("/").stringByAppendingPathComponent("x"), String("/x"));
    // An empty base adds no slash, which would have turned the relative path into an absolute one.
    EXPECT_EQ(String("").stringByAppendingPathComponent("x"), String("x"));
    EXPECT_EQ(String("a").stringByAppendingPathExtension("txt"), String("a.txt"));
    // An extension containing a slash is refused with an empty optional, as it would add a path
    // component.
    EXPECT_EQ(String("a").stringByAppendingPathExtension("t/x"), std::nullopt);
}

TEST(MutableString, EditsAndCountsReplacements) {
    ns::MutableString s = "hello world";
    s.insertString_atIndex(",", 5);
    // Positions refer to the text as already edited: the inserted comma has moved "world" from 6
    // to 7.
    s.replaceCharactersInRange_withString({7, 5}, "there");
    s.deleteCharactersInRange({0, 1});
    EXPECT_EQ(s, String("ello, there"));
    EXPECT_EQ(s.replaceOccurrencesOfString_withString_options_range("e", "E", ns::BackwardsSearch, {0, s.length()}), 3);
    EXPECT_EQ(s, String("Ello, thErE"));
    // Anchoring limits the replacement to the start of the range, so the other two capitals stay
    // and the count is 1.
    EXPECT_EQ(s.replaceOccurrencesOfString_withString_options_range("E", "_", ns::AnchoredSearch, {0, s.length()}), 1);
    EXPECT_EQ(s, String("_llo, thErE"));
}

TEST(MutableString, LongTextsGrowAndShrinkLikeShortOnes) {
    // Long texts take another path when they outgrow their room; every
    // edit must read as on a plain string.
    std::u16string model(200000, u'a');
    // Every seventh unit becomes one of twenty letters, b to u, and the pattern repeats only after
    // 140 units, so text shifted by less than that shows up in the comparison.
    for (size_t i = 0; i < model.size(); i += 7) model[i] = static_cast<char16_t>(u'b' + i % 20);
    const ns::String made(model);
    ns::MutableString text(made);
    struct Edit {
        ns::Integer location, length;
        std::u16string replacement;
    };
    const std::u16string block(150000, u'z');
    // Each edit must fit the text left by those before it. The length runs from 200000 through
    // 200005, 200008, 200011, 199011, 349011 and 49012 to 349012, so it both grows and shrinks by
    // large amounts.
    const Edit edits[] = {{0, 0, u"start"}, {100000, 3, u"middle"}, {200002, 0, u"end"}, {5, 1000, u""},
                          {50000, 0, block}, {0, 300000, u"x"}, {1, 0, block + block}};
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.location);
        text.replaceCharactersInRange_withString({edit.location, edit.length}, ns::String(edit.replacement));
        model.replace(static_cast<size_t>(edit.location), static_cast<size_t>(edit.length), edit.replacement);
        // Stops at the first difference, because later edits build on this text and would only
        // repeat the failure.
        ASSERT_EQ(text.utf16(), model);
    }
    // The text replaced by itself.
    text.replaceCharactersInRange_withString({2, 0}, text);
    // The model inserts a separate copy of itself, so its source cannot change during the
    // insertion; the length doubles to 698024.
    model.insert(2, std::u16string(model));
    EXPECT_EQ(text.utf16(), model);
}

TEST(Range, TextFormsBothWays) {
    EXPECT_EQ(ns::StringFromRange({3, 4}), String("{3, 4}"));
    EXPECT_EQ(ns::RangeFromString("{3, 4}"), (Range{3, 4}));
    // A missing length reads as 0.
    EXPECT_EQ(ns::RangeFromString("7"), (Range{7, 0}));
    EXPECT_EQ(ns::StringFromRect(ns::MakeRect(0, 0, 320, 480.5)), String("{{0, 0}, {320, 480.5}}"));
    EXPECT_EQ(ns::RectFromString("{{1, 2}, {3, 4}}"), ns::MakeRect(1, 2, 3, 4));
    EXPECT_EQ(ns::StringFromSize({1.5, 2}), String("{1.5, 2}"));
    EXPECT_EQ(ns::PointFromString("{-1, 2.25}"), (ns::Point{-1, 2.25}));
    EXPECT_EQ(ns::IntersectionRange({0, 5}, {3, 5}), (Range{3, 2}));
    // The union also covers the gap at 2 to 4 that neither range contains, since the result is a
    // single range.
    EXPECT_EQ(ns::UnionRange({0, 2}, {5, 1}), (Range{0, 6}));
}
