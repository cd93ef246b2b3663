#include "Platform/Text/Hyphenator.hpp"

#include <gtest/gtest.h>

using ns::Integer;
using ns::Locale;
using ns::String;
using ui::Hyphenator;

// These rows use Debian's real pattern files, so they pin only words whose
// division is beyond doubt.
struct HyphenationCase {
    const char* locale;
    const char* word;
    std::vector<Integer> points;
};

TEST(Hyphenator, FindsPointsWithInstalledPatterns) {
    const HyphenationCase cases[] = {
        {"de_DE", "Donaudampfschiff", {2, 5, 10}},   // Do-nau-dampf-schiff
        {"de", "Silbentrennung", {3, 6, 10}},        // language alone finds the patterns
        {"de_DE", "Müllabfuhr", {4, 6}},             // umlaut in an 8-bit pattern file
        {"en_US", "hyphenation", {2, 6}},
        {"es", "ordenador", {2, 4, 6}},              // only hyph_es_ES exists
        {"fr_FR", "électricité", {4, 7, 9}},         // UTF-8 pattern file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.word);
        auto hyphenator = Hyphenator::hyphenatorForLocale(Locale(c.locale));
        ASSERT_NE(hyphenator, nullptr);
        EXPECT_EQ(hyphenator->hyphenationPointsOfWord(c.word), c.points);
    }
}

TEST(Hyphenator, LocaleWithoutPatternsIsNotOffered) {
    EXPECT_EQ(Hyphenator::hyphenatorForLocale(Locale(u"xx_YY")), nullptr);
    EXPECT_FALSE(Hyphenator::isHyphenationOfferedForLocale(Locale(u"ja_JP")));
    EXPECT_TRUE(Hyphenator::isHyphenationOfferedForLocale(Locale(u"de-AT")));
}

TEST(Hyphenator, MapsPointsBackToUTF16Units) {
    auto hyphenator = Hyphenator::hyphenatorForLocale(Locale(u"en_US"));
    ASSERT_NE(hyphenator, nullptr);
    // Capitals are hyphenated like lower case.
    EXPECT_EQ(hyphenator->hyphenationPointsOfWord(u"HYPHENATION"), (std::vector<Integer>{2, 6}));
    // A character the 8-bit German patterns cannot spell: no points, no crash.
    auto german = Hyphenator::hyphenatorForLocale(Locale(u"de_DE"));
    EXPECT_TRUE(german->hyphenationPointsOfWord(u"Donau😀schiff").empty());
    EXPECT_TRUE(german->hyphenationPointsOfWord(u"a").empty());
}

TEST(Hyphenator, LocationBeforeIndexLooksInsideTheWordAtTheIndex) {
    auto hyphenator = Hyphenator::hyphenatorForLocale(Locale(u"de_DE"));
    ASSERT_NE(hyphenator, nullptr);
    const String text = u"Das Donaudampfschiff fährt.";  // the word starts at 4
    const ns::Range all{0, text.length()};
    struct Row { Integer index; Integer expected; };
    const Row rows[] = {
        {4 + 16, 4 + 10},   // end of the word: the last point
        {4 + 10, 4 + 5},    // right at a point: the one before it
        {4 + 3, 4 + 2},
        {4 + 2, ns::NotFound},
        {3, ns::NotFound},  // after "Das": no point in a short word
        {4, ns::NotFound},  // the character before is a blank
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(hyphenator->hyphenationLocationBeforeIndex_inRange(text, row.index, all), row.expected);
    }
    // The limit cuts the word: only "Donau" is looked at.
    EXPECT_EQ(hyphenator->hyphenationLocationBeforeIndex_inRange(text, 9, {0, 9}), 6);
    EXPECT_EQ(hyphenator->hyphenationLocationBeforeIndex_inRange(text, 9, {0, 8}), ns::NotFound);
}
