/*
 * Checks how a word typed without accents leads to suggestions that differ from it only by
 * accents, transcribed umlauts or ligatures. The first test calls the matching rule directly. The
 * next ones script guesses per language, activate languages through the user defaults, query the
 * dictionary and compare both the words returned and the order in which languages were asked. The
 * last one runs the same query against installed hunspell dictionaries.
 */
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Tests/ScriptedChecker.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/PlatformTest.hpp"

namespace {

using Words = std::vector<ns::String>;

class DiacriticSuggestionsTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        checker_ = std::make_shared<ScriptedChecker>();
        // The dictionary exists before a test activates its languages, so the settings have to
        // take effect on an instance already built.
        dictionary_ = VLNDictionary::make(checker_);
    }
    void activate(std::initializer_list<const char16_t*> keys) {
        for (auto key : keys) ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, key);
    }
    std::shared_ptr<ScriptedChecker> checker_;
    std::shared_ptr<VLNDictionary> dictionary_;
};

TEST_F(DiacriticSuggestionsTests, MatchesAccentsTranscriptionsAndLigatures) {
    struct Case {
        const char16_t *typed, *candidate;
        bool match;
    };
    // Muellere mixes two habits in one word: ü typed as ue, é typed as plain e. Dropping the
    // accents of Müllére gives mullere, which is not what was typed, so the choice has to be made
    // letter by letter. Möller fails for Muller because its ö can be typed as o or oe, but not as
    // u.
    const Case cases[] = {
        {u"Muller", u"Müller", true},
        {u"Mueller", u"Müller", true},
        {u"coeur", u"cœur", true},
        {u"caesar", u"cæsar", true},
        {u"Orebro", u"Örebro", true},
        {u"bla", u"blå", true},
        {u"ol", u"øl", true},
        {u"Muellere", u"Müllére", true},  // umlaut transcribed, accent left out
        {u"Muller", u"muller", false},    // letter case only
        {u"Muller", u"Mulder", false},    // a correction without accents
        {u"Müller", u"Müller", false},    // the same word
        {u"Muller", u"Möller", false},
    };
    for (const auto& c : cases) {
        const ns::String typed(c.typed);
        // The typed word goes in lowercased while the candidate goes in as written, so Orebro
        // matches Örebro only if the match folds the candidate's case itself.
        EXPECT_EQ(VLNDictionary::diacriticMatch_flat_with(typed.lowercaseString(), VLNDictionary::diacriticFlatForm(typed),
                                                          c.candidate),
                  c.match)
            << typed.UTF8String() << " " << ns::String(c.candidate).UTF8String();
    }
}

TEST_F(DiacriticSuggestionsTests, GuessesOfTheActivatedLanguagesComeFirstInTheirOrder) {
    activate({u"VLN_Settings_Lang_DE", u"VLN_Settings_Lang_FR"});
    checker_->guessesIn[u"de_DE"] = {u"Müller", u"Mulde", u"muller"};
    checker_->guessesIn[u"fr_FR"] = {u"Mullér", u"Müller"};
    // Mùller is an accent variant too, so its absence from the results shows that only the German
    // and French lists were used.
    checker_->guesses = {u"Mùller"};
    // German is asked first, yet Mullér from the French list leads. Müller, offered by both
    // languages, appears once, and Mulde and muller are dropped because neither adds an accent.
    EXPECT_EQ(dictionary_->diacriticSuggestionsFor_withLanguage(u"Muller", std::nullopt), (Words{u"Mullér", u"Müller"}));
    EXPECT_EQ(checker_->guessedLanguages, (Words{u"de_DE", u"fr_FR"}));
    // The record grows over queries; uncleared, it would still hold de_DE and fr_FR when the
    // single-language query is checked.
    checker_->guessedLanguages.clear();
    EXPECT_EQ(dictionary_->diacriticSuggestionsFor_withLanguage(u"Muller", ns::String(u"de_DE")), Words{u"Müller"});
    EXPECT_EQ(checker_->guessedLanguages, Words{u"de_DE"});
}

TEST_F(DiacriticSuggestionsTests, WithoutAMatchTheOtherLanguagesAreAsked) {
    activate({u"VLN_Settings_LangExt_EN"});  // en_EN: the six English ids count as asked
    checker_->guessesIn[u"pt_PT"] = {u"coração"};
    const auto found = dictionary_->diacriticSuggestionsFor_withLanguage(u"coracao", std::nullopt);
    EXPECT_EQ(found, Words{u"coração"});
    const auto& asked = checker_->guessedLanguages;
    EXPECT_EQ(Words(asked.begin(), asked.begin() + 6),
              (Words{u"en_US", u"en_GB", u"en_AU", u"en_CA", u"en_IN", u"en_SG"}));
    // The sum is 29: the six English ids, then 23 further calls, because the six are left out of
    // the second round.
    EXPECT_EQ(asked.size(), 6u + 29u - 6u);
}

TEST_F(DiacriticSuggestionsTests, LongOrEmptyWordsAndFailingLanguages) {
    activate({u"VLN_Settings_Lang_DE", u"VLN_Settings_Lang_FR"});
    EXPECT_TRUE(dictionary_->diacriticSuggestionsFor_withLanguage(ns::String(std::u16string(41, u'a')), std::nullopt).empty());
    EXPECT_TRUE(dictionary_->diacriticSuggestionsFor_withLanguage(u"", std::nullopt).empty());
    // Checked after both queries, so neither the 41 characters nor the empty word reached the
    // checker, although two languages are active.
    EXPECT_TRUE(checker_->guessedLanguages.empty());

    checker_->failures = 1;  // German fails, French still answers
    checker_->guessesIn[u"fr_FR"] = {u"cœur"};
    EXPECT_EQ(dictionary_->diacriticSuggestionsFor_withLanguage(u"coeur", std::nullopt), Words{u"cœur"});
    // The logged name belongs to the step that merges one language's guesses, so an exception
    // costs that language's words only.
    EXPECT_EQ(log().lines()[0], "NSException caught in diacriticSuggestionsFor:withLanguage:mergeTo:");
}

// The system's own dictionaries: German and French.
class DiacriticHunspellTests : public ns::testing::PlatformTest {};

TEST_F(DiacriticHunspellTests, TypedWordsFindTheirAccentedSpellings) {
    if (!svc::TextChecker::isLanguageAvailable(u"de_DE") || !svc::TextChecker::isLanguageAvailable(u"fr_FR"))
        GTEST_SKIP() << "German or French hunspell dictionary not installed";
    auto dictionary = VLNDictionary::make(std::make_shared<svc::TextChecker>());
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_Lang_DE");
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_Lang_FR");
    for (const char16_t* typed : {u"Muller", u"Mueller"}) {
        const auto found = dictionary->diacriticSuggestionsFor_withLanguage(typed, ns::String(u"de_DE"));
        // The other guesses depend on the installed dictionary, so Müller is searched for anywhere
        // in the list instead of comparing whole lists.
        EXPECT_NE(std::find(found.begin(), found.end(), ns::String(u"Müller")), found.end())
            << ns::String(typed).UTF8String();
    }
    const auto heart = dictionary->diacriticSuggestionsFor_withLanguage(u"coeur", std::nullopt);
    EXPECT_NE(std::find(heart.begin(), heart.end(), ns::String(u"cœur")), heart.end());
}

}  // namespace
