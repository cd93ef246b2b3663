/*
 * Checks how lists of suggestions and completions are filtered, rated and given shortened display
 * words. Each test builds entries from plain words, passes the list to a post-processing method
 * that changes it in place, and reads back what is left. Corrections go through a dictionary
 * object and depend on its current language, so the fixture activates and selects en_US first;
 * completions, suffixes and fragments use static methods. Where a rating matters, the tests work
 * out the similarity themselves with the same fuzzy comparison instead of relying on fixed
 * figures.
 */
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Tests/EntryWords.hpp"
#include "Dictionary/Tests/ScriptedChecker.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Toolkit/Text/NYXFuzzy.hpp"

namespace {

using Words = std::vector<ns::String>;

// Reads what the user sees, including marks such as "⁺" and "…"; wordsOf reads the words beneath,
// which abbreviating leaves as they were.
Words displaysOf(const VLNDictionaryEntries& entries) {
    Words displays;
    for (const auto& e : entries) displays.push_back(e->getDisplayWord());
    return displays;
}

// The rating is only a starting value: the correction filter adds the similarity to it, so -10
// puts an entry ten points behind one that starts at 0.
VLNDictionaryEntries entriesOf(const Words& words, double rating = 0) {
    return VLNDictionary::convertStringsToVLNDictionaryEntries_forWord_withRating(words, u"", rating);
}

class PostProcessingTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_Lang_US");
        dictionary_ = VLNDictionary::make(std::make_shared<ScriptedChecker>());
        dictionary_->setLanguage(u"en_US");
    }
    // Works out the figure the filter is expected to reach by itself. The searched word has to be
    // prepared before any candidate is compared, and the folding language must match the
    // dictionary's, en_US, or the figures could differ.
    double similarity(const ns::String& word, const ns::String& candidate) {
        NYXFuzzy fuzzy;
        fuzzy.fastFuzzyComparePrepare_languageFolding(word, ns::String(u"en_US"));
        return fuzzy.fastFuzzyCompare(candidate);
    }
    std::shared_ptr<VLNDictionary> dictionary_;
};

TEST_F(PostProcessingTests, StringsBecomeEntriesWithoutTheWordItself) {
    // "hous" is both the searched word and a duplicate, and both copies go. The others keep their
    // order and take the given rating unchanged.
    auto list = VLNDictionary::convertStringsToVLNDictionaryEntries_forWord_withRating(
        {u"house", u"hous", u"horse", u"hous"}, u"hous", -10.0);
    EXPECT_EQ(wordsOf(list), (Words{u"house", u"horse"}));
    EXPECT_EQ(list[0]->pActualRating(), -10.0);
}

TEST_F(PostProcessingTests, CorrectionsKeepASimilarLengthAndNeverTheWordItself) {
    // 4 characters keep 3 to 5; the same word in other letter case goes.
    auto list = entriesOf({u"hou", u"ho", u"hoxse", u"housed", u"HOUS", u"house"});
    dictionary_->postProcessSuggestions_forWord(list, u"hous");
    for (const auto& w : wordsOf(list)) {
        EXPECT_GE(w.length(), 3);
        EXPECT_LE(w.length(), 5);
        EXPECT_NE(w, u"HOUS");
    }
    // The loop above would also accept an empty list, so one good correction is required to
    // survive.
    const auto kept = wordsOf(list);
    EXPECT_NE(std::find(kept.begin(), kept.end(), ns::String(u"house")), kept.end());

    // One letter: only the known one-letter words of the activated languages.
    auto single = entriesOf({u"a", u"b", u"I", u"ab"});
    dictionary_->postProcessSuggestions_forWord(single, u"e");
    for (const auto& w : wordsOf(single)) EXPECT_TRUE(w == u"a" || w == u"I") << w.UTF8String();
}

// The word database's rows may come with their similarities worked out: the
// filter then keeps the same entries with the same ratings in the same order
// as when it works them out itself, and figures made in another language
// than the current one are not taken.
TEST_F(PostProcessingTests, KnownSimilaritiesOfTheFirstEntriesChangeNothing) {
    const ns::String word = u"hosue";
    const Words rows = {u"house", u"hose", u"horse", u"hue", u"Hosea", u"HOSUE", u"h", u"mouse", u"houses"};
    // Pairs each word with its exact rating, so comparing two results covers the entries, their
    // order and their figures at once.
    auto rated = [&](const VLNDictionaryEntries& list) {
        std::vector<std::pair<std::string, double>> out;
        for (const auto& e : list) out.emplace_back(e->pWord()->UTF8String(), e->pActualRating());
        return out;
    };
    // Database rows come first and checker guesses follow, minus those already listed: of the
    // three guesses only "hoe" is added. The nine known figures therefore belong to the first nine
    // of ten entries, matched by position.
    auto asTheFilterGetsThem = [&] {
        auto list = entriesOf(rows);
        const auto guesses = entriesOf({u"house", u"horse", u"hoe"}, -10);
        for (const auto& guess : guesses)
            if (!VLNDictionaryEntriesContain(list, *guess)) list.push_back(guess);
        return list;
    };
    auto plain = asTheFilterGetsThem();
    dictionary_->postProcessSuggestions_forWord(plain, word);
    // Two empty lists would also be equal, so the comparisons below need a result with something
    // in it.
    ASSERT_FALSE(plain.empty());

    std::vector<double> known;
    for (const auto& row : rows) known.push_back(similarity(word, row));
    auto withKnown = asTheFilterGetsThem();
    dictionary_->postProcessSuggestions_forWord(withKnown, word, {known, u"en_US"});
    EXPECT_EQ(rated(withKnown), rated(plain));

    // Figures of another language (here: made up) are worked out again.
    const std::vector<double> otherLanguage(rows.size(), 99.0);
    auto elsewhere = asTheFilterGetsThem();
    dictionary_->postProcessSuggestions_forWord(elsewhere, word, {otherLanguage, u"de_DE"});
    EXPECT_EQ(rated(elsewhere), rated(plain));
}

TEST_F(PostProcessingTests, ACheckerGuessNeedsTenPointsMoreThanADatabaseCorrection) {
    const ns::String word = u"houses";
    const Words candidates = {u"hoses", u"horses", u"houser", u"hussies", u"mouses", u"hauses", u"hoises", u"hosues"};
    // Set once a candidate has a similarity from 45 up to 55, the range where the starting rating
    // decides. Without such a candidate, both ratings would give the same outcome and the test
    // would show no difference.
    bool sawTheGap = false;
    for (const auto& c : candidates) {
        const double s = similarity(word, c);
        for (double rating : {0.0, -10.0}) {
            // The list holds a single entry, so only the threshold can remove it. With a
            // similarity of 50, a start of 0 gives 50 and stays, while a start of -10 gives 40 and
            // goes.
            auto list = entriesOf({c}, rating);
            dictionary_->postProcessSuggestions_forWord(list, word);
            EXPECT_EQ(list.size() == 1, s + rating >= 45) << c.UTF8String() << " " << s;
        }
        sawTheGap = sawTheGap || (s >= 45 && s < 55);
    }
    EXPECT_TRUE(sawTheGap) << "no candidate between the two thresholds";
}

TEST_F(PostProcessingTests, CorrectionsBelowTheSpreadAreCutFromTheFourthOn) {
    const ns::String word = u"house";
    const Words candidates = {u"horse", u"hose", u"mouse", u"louse"};
    auto scored = [&](std::vector<double> scores) {
        VLNDictionaryEntries list;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            auto e = entriesOf({candidates[i]}).front();
            // Takes off the similarity that the filter will add, so the final rating lands on the
            // wanted score: for a score of 90 and a similarity of 70 the entry starts at 20.
            e->setPActualRating(scores[i] - similarity(word, candidates[i]));
            list.push_back(e);
        }
        dictionary_->postProcessSuggestions_forWord(list, word);
        return wordsOf(list);
    };
    // The bar of 65 lies 25 below the best score, 90. In the next case the same distance from 60
    // would give 35, but the bar does not sink under 45, so 46 stays. In the last case 50 and 48
    // are under the bar and are kept only by their place among the first three.
    EXPECT_EQ(scored({90, 80, 70, 60}), (Words{u"horse", u"hose", u"mouse"}));  // 60 is below 65
    EXPECT_EQ(scored({60, 50, 48, 46}), (Words{u"horse", u"hose", u"mouse", u"louse"}));  // the bar is 45
    EXPECT_EQ(scored({90, 50, 48, 46}), (Words{u"horse", u"hose", u"mouse"}));  // the first three stay
}

TEST_F(PostProcessingTests, CompletionsFoldIntoTheirStemBeyondTheGroupLimit) {
    const Words abc = {u"abcd", u"abcde", u"abcdef", u"abcq", u"abcr", u"abcs"};
    auto phone = entriesOf(abc);
    VLNDictionary::postProcessCompletions_forWord(phone, u"abc");
    // "abcde" and "abcdef" continue "abcd" and fold into it, which its display word shows with
    // "⁺". The other three have no longer forms in the list and stay unmarked.
    EXPECT_EQ(wordsOf(phone), (Words{u"abcd", u"abcq", u"abcr", u"abcs"}));
    EXPECT_EQ(displaysOf(phone), (Words{u"abcd⁺", u"abcq", u"abcr", u"abcs"}));

    // The static method follows the current device profile, so this must come before the call. On
    // the tablet the same six completions all stay, without a mark.
    useProfile(ui::DeviceProfile::tablet());
    auto tablet = entriesOf(abc);
    VLNDictionary::postProcessCompletions_forWord(tablet, u"abc");
    EXPECT_EQ(displaysOf(tablet), abc);

    // Four letters and more: the searched word shows as "…".
    auto longer = entriesOf({u"Hausboot", u"Haustür"});
    VLNDictionary::postProcessCompletions_forWord(longer, u"Haus");
    EXPECT_EQ(displaysOf(longer), (Words{u"…boot", u"…tür"}));
}

TEST_F(PostProcessingTests, SuffixesAndFragmentsAbbreviateLongWordsOnly) {
    auto suffixes = entriesOf({u"Baumhaus", u"Hühnerhaus"});
    VLNDictionary::postProcessSuffixes_forWord(suffixes, u"haus");
    // The searched ending is replaced by "…". With the three-letter "hof" below, the word is shown
    // in full.
    EXPECT_EQ(displaysOf(suffixes), (Words{u"Baum…", u"Hühner…"}));
    auto shortWord = entriesOf({u"Bauhof"});
    VLNDictionary::postProcessSuffixes_forWord(shortWord, u"hof");
    EXPECT_EQ(displaysOf(shortWord), Words{u"Bauhof"});

    auto fragments = entriesOf({u"Bauhausstil", u"Ahausb"});
    VLNDictionary::postProcessFragments_forWord(fragments, u"haus");
    // A match inside a word is cut out and both sides remain, "Bau" and "stil". "Ahausb" has just
    // one letter on either side and is left whole.
    EXPECT_EQ(displaysOf(fragments), (Words{u"Bau…stil", u"Ahausb"}));
}

}  // namespace
