// The German compound splitter against small databases made by the builder.
// Syllables come from Debian's German hyphenation patterns unless a case is
// about the splitting rule alone, where a table gives the syllables.
#include "Dictionary/Tests/WordDatabaseFixture.hpp"
#include "Dictionary/WordDatabase/VLNExtendedGermanDictionary.hpp"

#include <gmock/gmock.h>

namespace {

using ::testing::Contains;

class GermanSplitterTests : public WordDatabaseTest {
protected:
    static std::vector<std::string> splitOf(VLNExtendedGermanDictionary& german, const char* word) {
        std::vector<std::string> out;
        for (const auto& split : german.nounTokenizer_log(ns::String(word), false))
            out.push_back(VLNExtendedGermanDictionary::joinedSplit(split).UTF8String());
        return out;
    }
};

// The one case on Debian's German patterns; loading them takes seconds, so
// the other cases give their syllables.
TEST_F(GermanSplitterTests, SplitsWithTheInstalledPatterns) {
    buildDatabase("de", "Arbeit\nZimmer\nGardine\nStange\nHaus\nTür\nFußball\nSpieler\nBallspieler\nFuß\nKind\nGarten\n");
    VLNExtendedGermanDictionary german(u"de_DE", nullptr);
    const struct {
        const char* word;
        std::vector<std::string> split;
    } cases[] = {
        {"Arbeitszimmer", {"Arbeits-zimmer"}},   // Ar-beits-zim-mer: the "s" links
        {"Haustür", {"Haus-tür"}},
        {"Gardinstange", {"Gardin-stange"}},     // no split by pieces; the first part lost its "e"
        {"Fußballspieler", {"Fußball-spieler"}}, // Fuß-ballspieler is found first, "-spieler" is preferred
        {"Haus", {}},                            // one syllable
        {"Walnuss", {}},                         // never split
        {"Selbsterkenntnis", {"Selbst-erkenntnis"}},
        {"Zimmerpflanze", {}},                   // "Pflanze" is not in the database
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(splitOf(german, c.word), c.split);
    }
}

TEST_F(GermanSplitterTests, LogsTheSearch) {
    useSyllables({"Ar-beits-zim-mer"});
    buildDatabase("de", "Arbeit\nZimmer\n");
    VLNExtendedGermanDictionary german(u"de_DE", nullptr);
    log().clear();
    EXPECT_TRUE(german.nounTokenizer_log(u"Haus", true).empty());
    EXPECT_EQ(log().lines(), std::vector<std::string>{"nounTokenizer skipping: 'Haus'"});
    log().clear();
    german.nounTokenizer_log(u"Arbeitszimmer", true);
    const auto lines = log().lines();
    EXPECT_EQ(lines.front(), "nounTokenizer for: 'a-r-beit-s-zim-mer'");
    EXPECT_THAT(lines, Contains("Try: arbeit"));
    EXPECT_THAT(lines, Contains("Wrong way: arbeit-s-zim"));
    EXPECT_THAT(lines, Contains("*** A hit: arbeit-s-zimmer"));
}

TEST_F(GermanSplitterTests, SubtractionWithTheSyllablesOfTheRule) {
    useSyllables({"Gar-din-stan-ge", "Ga-bel", "Bot-ter-schaft"});
    buildDatabase("de", "Gardine\nStange\nGabe\nBel\nBot\nTerschaft\nBotter\nSchaft\n");
    VLNExtendedGermanDictionary german(u"de_DE", nullptr);
    EXPECT_EQ(splitOf(german, "Gardinstange"), std::vector<std::string>{"Gardin-stange"});
    EXPECT_TRUE(splitOf(german, "Gabel").empty());  // two syllables never split by subtraction

    log().clear();
    german.nounTokenizerBySubstraction_moreThanOne_log({u"Gar", u"din", u"stan", u"ge"}, false, true);
    EXPECT_EQ(log().lines(), std::vector<std::string>{"nounTokenizerBySubstraction: Gardin(e)-stange = YES"});

    // Both splits have two parts; the one ending in "-schaft" stays behind.
    std::vector<std::string> all;
    for (const auto& split : german.nounTokenizer_withLanguage_moreThanOne_log(u"Botterschaft", u"de_DE", true, false))
        all.push_back(VLNExtendedGermanDictionary::joinedSplit(split).UTF8String());
    EXPECT_EQ(all, (std::vector<std::string>{"Bot-terschaft", "Botter-schaft"}));
    EXPECT_EQ(splitOf(german, "Botterschaft"), std::vector<std::string>{"Bot-terschaft"});
}

TEST_F(GermanSplitterTests, CheckAgainstExpectedSplits) {
    useSyllables({"Ar-beits-zim-mer", "Wal-nuss"});
    buildDatabase("de", "Arbeit\nZimmer\n");
    VLNExtendedGermanDictionary german(u"de_DE", nullptr);
    EXPECT_TRUE(german.nounTokinizerCheck_withResult(u"Selbsterkenntnis", ns::String(u"Selbst-erkenntnis")));
    EXPECT_TRUE(german.nounTokinizerCheck_withResult(u"Arbeitszimmer", ns::String(u"Arbeits-zimmer")));
    EXPECT_TRUE(german.nounTokinizerCheck_withResult(u"Walnuss", std::nullopt));
    log().clear();
    EXPECT_FALSE(german.nounTokinizerCheck_withResult(u"Arbeitszimmer", ns::String(u"Arbeit-szimmer")));
    EXPECT_THAT(log().lines(), Contains("Check result: Arbeit-szimmer ≠ Arbeits-zimmer"));
    log().clear();
    EXPECT_TRUE(german.nounTokinizerCheck_withResult(u"Arbeitszimmer", ns::String(u"")));
    EXPECT_THAT(log().lines(), Contains("Choosing: Arbeits-zimmer"));
}

TEST_F(GermanSplitterTests, ElementLists) {
    VLNExtendedGermanDictionary german(u"de_DE", nullptr);
    EXPECT_EQ(german.getFugeSuffixOf(u"beits"), ns::String(u"s"));
    EXPECT_FALSE(german.getFugeSuffixOf(u"zim"));
    EXPECT_TRUE(german.isFugeStrings(u"ens"));
    EXPECT_FALSE(german.isFugeStrings(u"r"));
    EXPECT_TRUE(german.isFugeToken(u"r"));
    EXPECT_EQ(german.pNounTokenizerSpecialWords().size(), 6u);
}

}  // namespace
