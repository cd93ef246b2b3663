/*
 * Pins down when the dictionary answers by itself and when it asks its checker: the length limit,
 * the filter on suggestions, the retry after an exception, and words learned for good or for an
 * hour. A scripted checker supplies misspellings, guesses and failures and counts lookups, which
 * tells the two kinds of answer apart. The one-hour tests also move the clock, as expiry depends
 * on elapsed time and has to work across a restart.
 */
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Tests/ScriptedChecker.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/PlatformTest.hpp"

namespace {

class DictionaryCheckerTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        checker_ = std::make_shared<ScriptedChecker>();
        dictionary_ = VLNDictionary::make(checker_);
    }
    std::shared_ptr<ScriptedChecker> checker_;
    std::shared_ptr<VLNDictionary> dictionary_;
};

TEST_F(DictionaryCheckerTests, LongWordsAreRejectedWithoutAskingTheChecker) {
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_Lang_DE");
    dictionary_->setLanguage(u"de_DE");
    EXPECT_FALSE(dictionary_->appleDicLookupWord(ns::String(std::u16string(25, u'a'))));
    // The count matters here: a false answer alone could also come from the checker. With 25 units
    // it stays 0; with 24 it becomes 1.
    EXPECT_EQ(checker_->lookups, 0);
    EXPECT_TRUE(dictionary_->appleDicLookupWord(ns::String(std::u16string(24, u'a'))));
    EXPECT_EQ(checker_->lookups, 1);
    EXPECT_EQ(checker_->lastLanguage, u"de_DE");
}

TEST_F(DictionaryCheckerTests, SuggestionsKeepLettersWithOneHyphenOrApostrophe) {
    // Hyphen and apostrophe share one allowance, so l'e-mail fails with one of each. The last two
    // cases both start with a surrogate pair, yet only 𝒜 is a letter, so the test has to look at
    // whole code points, not at UTF-16 units. The empty string passes.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"Müller", true}, {u"aujourd'hui", true}, {u"E-Mail", true}, {u"", true},     {u"a-b-c", false},
        {u"l'e-mail", false}, {u"R2D2", false},   {u"two words", false}, {u"😀", false}, {u"𝒜b", true},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(dictionary_->appleDicIsValidSuggestion(ns::String(text)), valid) << ns::String(text).UTF8String();
    checker_->guesses = {u"Haus", u"a--b", u"x1", u"Maus"};
    EXPECT_EQ(dictionary_->appleDicGetSuggestions(u"Hauz"), (std::vector<ns::String>{u"Haus", u"Maus"}));
}

TEST_F(DictionaryCheckerTests, TheThreadSafeTestRetriesOnceAfterAnException) {
    checker_->failures = 1;
    EXPECT_TRUE(dictionary_->appleDicLookupWordThreadSafe(u"Haus"));
    // Two failures use up the first attempt and its single retry, so the answer falls back to
    // false.
    checker_->failures = 2;
    // The first scenario has logged its own exception; without clearing, the log would hold three
    // reports instead of two.
    log().clear();
    EXPECT_FALSE(dictionary_->appleDicLookupWordThreadSafe(u"Haus"));
    const std::vector<std::string> once = {"NSException caught in appleDicLookupWordThreadSafe",
                                           "Name: NSRangeException", "Reason: scripted"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(log().lines(), twice);

}

TEST_F(DictionaryCheckerTests, LearningIsLimitedTo24CharactersAndDropsTheCachedLookup) {
    std::vector<ns::String> dropped;
    // The remover records each word whose cached lookup is dropped. It ends with two entries, one
    // for learning the longest word and one for unlearning it; the 25-character word and the one
    // that was not learned change nothing and leave neither an entry nor a log line.
    dictionary_->setCachedLookupRemover([&](const ns::String& w) { dropped.push_back(w); });
    ns::String longest(std::u16string(24, u'x')), tooLong(std::u16string(25, u'x'));
    dictionary_->appleDicLearn(tooLong);
    dictionary_->appleDicLearn(longest);
    EXPECT_FALSE(dictionary_->appleDicHasLearned(tooLong));
    EXPECT_TRUE(dictionary_->appleDicHasLearned(longest));
    dictionary_->appleDicUnlearn(longest);
    dictionary_->appleDicUnlearn(u"never");
    EXPECT_FALSE(dictionary_->appleDicHasLearned(longest));
    EXPECT_EQ(dropped, (std::vector<ns::String>{longest, longest}));
    EXPECT_EQ(log().lines(), (std::vector<std::string>{"appleDicLearn: " + longest.UTF8String(),
                                                       "appleDicUnlearn: " + longest.UTF8String()}));
}

TEST_F(DictionaryCheckerTests, OneHourWordsExpireTogetherAnHourAfterTheLatestLearning) {
    // The checker rejects both words, so a true lookup below can only come from the one-hour list.
    checker_->misspelled = {"Velmora", "Pindle"};
    dictionary_->appleDicLearn1h(u"Velmora");  // 10:00
    advanceBy(1800);
    dictionary_->appleDicLearn1h(u"Pindle");  // 10:30
    EXPECT_EQ(dictionary_->pLearned1h(), (std::vector<ns::String>{u"Velmora", u"Pindle"}));
    // The clock reaches 11:00:10. Velmora was learned over an hour ago but still counts, because
    // learning Pindle at 10:30 restarted the hour for both.
    advanceBy(1810);  // the run near 11:00 finds 30 minutes elapsed
    EXPECT_TRUE(dictionary_->appleDicLookupWord(u"Velmora"));
    advanceBy(1790);  // 11:30:00
    EXPECT_TRUE(dictionary_->appleDicLookupWord(u"Pindle"));
    advanceBy(10);  // past 11:30:05
    EXPECT_FALSE(dictionary_->appleDicLookupWord(u"Velmora"));
    EXPECT_FALSE(dictionary_->appleDicLookupWord(u"Pindle"));
    EXPECT_TRUE(dictionary_->pLearned1h().empty());
    // The stored date goes together with the list once the words have expired.
    EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->objectForKey(u"VLN_Dic_TempWordsDate"));
}

TEST_F(DictionaryCheckerTests, OneHourWordsExpireAtTheNextStartAfterTheirHour) {
    dictionary_->appleDicLearn(u"Known");
    dictionary_->appleDicLearn1h(u"Known");  // already learned: never listed, never unlearned
    dictionary_->appleDicLearn1h(u"Velmora");
    EXPECT_EQ(dictionary_->pLearned1h(), std::vector<ns::String>{u"Velmora"});
    dictionary_.reset();
    runLoop().reset();  // the app quits
    // The dictionary is released and the run loop reset before the time moves, so the expiry
    // checked below has to happen while the new dictionary is made.
    clock().advance(2 * 3600);

    dictionary_ = VLNDictionary::make(checker_);  // and starts again
    EXPECT_FALSE(dictionary_->appleDicHasLearned(u"Velmora"));
    EXPECT_TRUE(dictionary_->appleDicHasLearned(u"Known"));
    EXPECT_TRUE(dictionary_->pLearned1h().empty());
}

}  // namespace
