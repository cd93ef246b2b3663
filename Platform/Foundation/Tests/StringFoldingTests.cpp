/*
 * Checks searching and comparing when case, accents, width or digit runs are folded. Folding can
 * change the number of units, so the search table states its results as ranges of the original
 * haystack, and one parameterized test runs every row. The comparison tests cover ordering with
 * explicit options and then the locale-aware order, which depends on a current locale shared
 * beyond the test and therefore set first and reset at the end.
 */
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include "Platform/Testing/Printers.hpp"

#include <gtest/gtest.h>

using namespace ns;

constexpr auto kCase = CaseInsensitiveSearch;
constexpr auto kDiacritics = DiacriticInsensitiveSearch;
constexpr auto kWidth = WidthInsensitiveSearch;

// One search and the range it must return. The expected length counts haystack units and may
// differ from the needle's: "STRASSE" has 7 units but matches the 6 of "Straße".
struct FoldedSearchCase {
    const char* name;
    const char16_t* haystack;
    const char16_t* needle;
    StringCompareOptions options;
    Range within;  // {0, -1}: the whole haystack
    Range expected;
};

class FoldedSearch : public ::testing::TestWithParam<FoldedSearchCase> {};

TEST_P(FoldedSearch, ReturnsRangeInOriginalText) {
    const auto& c = GetParam();
    const String haystack = c.haystack;
    // The length is known only once the haystack is a String, so the table uses a negative length
    // as a marker and it is replaced here before the search.
    Range within = c.within.length < 0 ? Range{0, haystack.length()} : c.within;
    EXPECT_EQ(haystack.rangeOfString_options_range(c.needle, c.options, within), c.expected);
}

// A match has to cover whole folded characters: "stras" would end inside the two letters of ß, so
// it finds nothing. An accent ignored by the options still belongs to the match, giving {3, 5} for
// the decomposed "café", but one standing before the match is left out. A literal search alone may
// stop before a combining mark; combined with case folding it may not, so "<html" is found at 7
// and not at 0. The row names become part of the test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, FoldedSearch,
    ::testing::Values(
        FoldedSearchCase{"CaseInsensitive", u"Hello WORLD", u"world", kCase, {0, -1}, {6, 5}},
        FoldedSearchCase{"SharpSFoldsToTwoLetters", u"Die Straße hier", u"STRASSE", kCase, {0, -1}, {4, 6}},
        FoldedSearchCase{"NeedleWithSharpSInLongText", u"die STRASSE", u"straße", kCase, {0, -1}, {4, 7}},
        FoldedSearchCase{"HalfOfFoldedLetterDoesNotMatch", u"Straße", u"stras", kCase, {0, -1}, Range::none()},
        FoldedSearchCase{"DiacriticsIgnored", u"le café noir", u"cafe", kDiacritics, {0, -1}, {3, 4}},
        FoldedSearchCase{"DecomposedAccentBelongsToMatch", u"le cafe\u0301 noir", u"cafe", kDiacritics, {0, -1},
                         {3, 5}},
        FoldedSearchCase{"CaseAndDiacritics", u"x ÉCOLE", u"ecole", kCase | kDiacritics, {0, -1}, {2, 5}},
        FoldedSearchCase{"AccentMattersWithoutOption", u"cafe café", u"café", kCase, {0, -1}, {5, 4}},
        FoldedSearchCase{"CanonicalEquivalenceWithoutLiteral", u"cafe\u0301", u"café", {}, {0, -1}, {0, 5}},
        FoldedSearchCase{"LiteralKeepsCodeUnits", u"cafe\u0301", u"café", LiteralSearch, {0, -1}, Range::none()},
        FoldedSearchCase{"BaseLetterNotMatchedInsideAccented", u"cafe\u0301", u"cafe", {}, {0, -1}, Range::none()},
        FoldedSearchCase{"LiteralMatchesBaseLetter", u"cafe\u0301", u"cafe", LiteralSearch, {0, -1}, {0, 4}},
        FoldedSearchCase{"BaseLetterCaseInsensitiveBeforeMark", u"CAFE\u0301", u"cafe", kCase, {0, -1},
                         Range::none()},
        FoldedSearchCase{"FullwidthIgnored", u"ｈｅｌｌｏ world", u"hello", kWidth, {0, -1}, {0, 5}},
        FoldedSearchCase{"AfterSurrogatePair", u"😀Äpfel", u"apfel", kCase | kDiacritics, {0, -1}, {2, 5}},
        FoldedSearchCase{"Backwards", u"Ab ab AB", u"ab", kCase | BackwardsSearch, {0, -1}, {6, 2}},
        FoldedSearchCase{"AnchoredAtStart", u"Ábc ab", u"ab", kCase | kDiacritics | AnchoredSearch, {0, -1}, {0, 2}},
        FoldedSearchCase{"AnchoredMisses", u"xab", u"ab", kCase | AnchoredSearch, {0, -1}, Range::none()},
        FoldedSearchCase{"AnchoredBackwards", u"ab xÀB", u"ab", kCase | kDiacritics | AnchoredSearch | BackwardsSearch,
                         {0, -1}, {4, 2}},
        FoldedSearchCase{"DroppedAccentBeforeMatchIsLeftOut", u"\u0301abc", u"ABC", kCase | kDiacritics, {0, -1},
                         {1, 3}},
        FoldedSearchCase{"AnchoredAfterDroppedAccent", u"\u0301abc", u"ab", kDiacritics | AnchoredSearch, {0, -1},
                         {1, 2}},
        FoldedSearchCase{"SharpSNeedleBackwards", u"Maße MASSE", u"masse", kCase | BackwardsSearch, {0, -1}, {5, 5}},
        // A needle led by a character no case folding begins with is looked
        // for only where that character stands; the rest of it still folds.
        FoldedSearchCase{"SignatureAnywhere", u"text <HTML> <html", u"<html", kCase | LiteralSearch, {0, -1}, {5, 5}},
        FoldedSearchCase{"SignatureWithFoldedLetters", u"x <STRASSE", u"<straße", kCase | LiteralSearch, {0, -1}, {2, 8}},
        FoldedSearchCase{"SignatureBeforeItsMark", u"<html\u0301 <html", u"<html", kCase | LiteralSearch, {0, -1}, {7, 5}},
        FoldedSearchCase{"SignatureAfterSurrogatePair", u"😀<Html", u"<html", kCase | LiteralSearch, {0, -1}, {2, 5}},
        FoldedSearchCase{"SignatureInsideRange", u"<a <a <a", u"<A", kCase | LiteralSearch, {1, 6}, {3, 2}},
        FoldedSearchCase{"SignatureCutByRange", u"<abc", u"<abc", kCase | LiteralSearch, {0, 3}, Range::none()},
        FoldedSearchCase{"DecomposedSignatureWithoutLiteral", u"\u226E!", u"<\u0338!", kCase, {0, -1}, {0, 2}},
        FoldedSearchCase{"InsideRange", u"ab AB ab", u"ab", kCase, {1, 6}, {3, 2}},
        FoldedSearchCase{"RangeCutsMatch", u"ab AB ab", u"ab", kCase, {1, 3}, Range::none()}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StringCompare, FoldsAndComparesNumbersByValue) {
    // The expected value states how a sorts relative to b, so swapping the two texts would reverse
    // an unequal result.
    struct Row { const char16_t* a; const char16_t* b; StringCompareOptions options; ComparisonResult expected; };
    // Without options code units decide, so "a" (0x61) sorts after "A" (0x41) and "file9" after
    // "file10". The numeric option compares each digit run as a whole number: "010" is 10 and
    // beats 9, so the point does not act as a decimal point, and "007" equals "7". The literal
    // option compares é (0xE9) with a plain e (0x65), hence descending.
    const Row rows[] = {
        {u"abc", u"ABC", {}, OrderedDescending},
        {u"abc", u"ABC", kCase, OrderedSame},
        {u"Äpfel", u"apfel", kCase | kDiacritics, OrderedSame},
        {u"file9", u"file10", NumericSearch, OrderedAscending},
        {u"file9", u"file10", {}, OrderedDescending},
        {u"v2.010", u"v2.9", NumericSearch, OrderedDescending},
        {u"a007", u"a7", NumericSearch, OrderedSame},
        {u"café", u"cafe\u0301", {}, OrderedSame},  // canonically equivalent
        {u"café", u"cafe\u0301", LiteralSearch, OrderedDescending},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(String(row.a).UTF8String() + " vs " + String(row.b).UTF8String());
        EXPECT_EQ(String(row.a).compare(row.b, row.options), row.expected);
    }
}

TEST(StringCompare, LocalizedStandardCompareSortsLikeAFileBrowser) {
    // Set before any comparison so that the expected order does not depend on the settings of the
    // machine running the test.
    Locale::setCurrentLocaleIdentifier(u"en_US");
    EXPECT_EQ(String(u"File 9").localizedStandardCompare(u"file 10"), OrderedAscending);
    // By code units "B" (0x42) would come before "a" (0x61); here the letters decide before their
    // case does.
    EXPECT_EQ(String(u"apple").localizedStandardCompare(u"Banana"), OrderedAscending);
    // The accent counts once the base letters are equal, and places the accented word second.
    EXPECT_EQ(String(u"école").localizedStandardCompare(u"ecole"), OrderedDescending);
    EXPECT_EQ(String(u"same").localizedStandardCompare(u"same"), OrderedSame);
    // The checks above use EXPECT, which carries on after a failure, so this reset is still
    // reached and en_US is not left set for later tests.
    Locale::setCurrentLocaleIdentifier(std::nullopt);
}
