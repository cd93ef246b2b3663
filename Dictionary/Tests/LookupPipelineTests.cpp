// The lookup pipeline: acceptable words, the rating matrix, lists by source
// with their de-duplication, checker guesses moving into the completions,
// the prediction cap, and the cache of full lookups.
#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Facade/VLNDictionaryRootController.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/Tests/EntryWords.hpp"
#include "Dictionary/Tests/LookupRecorder.hpp"
#include "Dictionary/Tests/ScriptedChecker.hpp"
#include "Dictionary/Tests/WordDatabaseFixture.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <atomic>

namespace {

using Words = std::vector<ns::String>;

VLNDictionaryEntryPtr find(const VLNDictionaryEntries& entries, const ns::String& word) {
    for (const auto& e : entries)
        if (e->pWord() == word) return e;
    return nullptr;
}

// Counts the checker's completion questions; guesses come only from `guesses`.
class CountingChecker : public ScriptedChecker {
public:
    mutable std::atomic<int> completionQuestions{0};
    std::vector<ns::String> completions;
    std::vector<ns::String> completionsForPartialWordRange_inString_language(ns::Range, const ns::String&,
                                                                             const ns::String&) const override {
        ++completionQuestions;
        return completions;
    }
};

class LookupPipelineTests : public WordDatabaseTest {
protected:
    void SetUp() override {
        WordDatabaseTest::SetUp();
        ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_Lang_US");
        checker_ = std::make_shared<CountingChecker>();
        dictionary_ = VLNDictionary::make(checker_);
        dictionary_->setLanguage(u"en_US");
        corpus_ = VLNDictionaryCorpus::make(dictionary_);
        dictionary_->setPCorpus(corpus_);
        standIn_ = std::make_shared<VLNCurrentTextViewStandIn>();
        dictionary_->setPRootViewController(standIn_);
        dictionary_->setPipelineStepObserver([this](const char* step) {
            if (std::string(step) == "rating") ++pipelines_;
        });
    }
    // With the word database built from `words` (the English one).
    void useDatabase(const std::string& words, const std::string& thesaurus = "") {
        buildDatabase("en", words, thesaurus);
        ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_LangExt_EN");
        dictionary_->setLanguage(u"en_US");
        ASSERT_TRUE(dictionary_->pExtendedDictionary());
    }
    void TearDown() override {
        Recorder::forgetOperations(recorders_);
        WordDatabaseTest::TearDown();
    }
    std::shared_ptr<Recorder> newRecorder() { return recorders_.emplace_back(std::make_shared<Recorder>()); }
    std::shared_ptr<Recorder> request(const ns::String& word, VLNDictionaryLookupType type) {
        auto recorder = newRecorder();
        dictionary_->lookUp_operationType_startDelay_cancelPriorOperation_delegate(word, type, 0, true, recorder);
        EXPECT_TRUE(runUntil([&] { return recorder->finished; }, 30)) << word.UTF8String();
        return recorder;
    }
    std::shared_ptr<VLNDictionaryOperation> lookUp(const ns::String& word,
                                                   VLNDictionaryLookupType type = VLNDictionaryLookupType::Full) {
        return request(word, type)->last;
    }
    std::shared_ptr<CountingChecker> checker_;
    std::shared_ptr<VLNDictionary> dictionary_;
    std::shared_ptr<VLNDictionaryCorpus> corpus_;
    std::shared_ptr<VLNCurrentTextViewStandIn> standIn_;
    std::atomic<int> pipelines_{0};
    std::vector<std::shared_ptr<Recorder>> recorders_;
};

TEST_F(LookupPipelineTests, WhichWordsMayBeLookedUp) {
    const struct {
        const char16_t* word;
        bool valid;
        const char* reason;
    } cases[] = {
        {u"one two three", true, ""},       {u"one two three four", false, "phrase > 3 words"},
        {u"one  two", true, ""},            {u"a  b  c", false, "phrase > 3 words"},  // empty pieces count
        {u"12345", false, "digits only"},   {u"--", false, "symbols only"},
        {u"", false, "word is empty"},      {u"a", true, ""},
        {u"q", false, "unknown one-character word"},
        {u"\u2611\uFE0F", false, "check box"},
        {u"C++", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.word).UTF8String());
        ns::String reason;
        EXPECT_EQ(dictionary_->isValidLookupWord(ns::String(c.word), &reason), c.valid);
        EXPECT_EQ(reason.UTF8String(), c.reason);
    }
    ns::String reason;
    EXPECT_TRUE(dictionary_->isValidLookupWord(ns::String(std::string(43, 'x'))));
    EXPECT_FALSE(dictionary_->isValidLookupWord(ns::String(std::string(44, 'x')), &reason));
    EXPECT_EQ(reason, ns::String(u"word is too long"));
    EXPECT_FALSE(dictionary_->isValidLookupWord(std::nullopt, &reason));
    EXPECT_EQ(reason, ns::String(u"no word"));
}

TEST_F(LookupPipelineTests, RatingWithoutAWordDatabase) {
    checker_->misspelled = {"hous", "a"};
    const std::string longWord(30, 'k');
    const struct {
        std::string word;
        VLNDictionaryRating rating;
    } cases[] = {
        {"house", VLNDictionaryRating::Known},  // only the checker rates: its yes is Known
        {"hous", VLNDictionaryRating::Unknown},
        {"a", VLNDictionaryRating::Known},      // one character: the table alone
        {"q", VLNDictionaryRating::Unknown},
        {longWord, VLNDictionaryRating::Unclear},  // too long to ask
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const int asked = checker_->lookups;
        EXPECT_EQ(lookUp(ns::String(c.word), VLNDictionaryLookupType::RatingOnly)->pRating(), c.rating);
        if (c.word.size() == 1 || c.word.size() >= 25) {
            EXPECT_EQ(checker_->lookups, asked);
        }
    }
    checker_->served.clear();
    dictionary_->clearCache();
    EXPECT_EQ(lookUp(u"house", VLNDictionaryLookupType::RatingOnly)->pRating(), VLNDictionaryRating::None);
}

TEST_F(LookupPipelineTests, RatingWithAWordDatabase) {
    useDatabase("house\nhome\na\n");
    checker_->misspelled = {"hous"};
    svc::TextChecker::learnWord(u"flatmate");
    const struct {
        const char16_t* word;
        VLNDictionaryRating rating;
        bool learned;
    } cases[] = {
        {u"house", VLNDictionaryRating::Known, false},
        {u"flat", VLNDictionaryRating::Unclear, false},   // the checker's word, not the database's
        {u"flatmate", VLNDictionaryRating::Known, true},  // ... but learned
        {u"hous", VLNDictionaryRating::Unknown, false},
        {u"q", VLNDictionaryRating::Unknown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.word).UTF8String());
        auto op = lookUp(c.word, VLNDictionaryLookupType::RatingOnly);
        EXPECT_EQ(op->pRating(), c.rating);
        EXPECT_EQ(op->pIsLearned(), c.learned);
    }
    svc::TextChecker::unlearnWord(u"flatmate");
}

TEST_F(LookupPipelineTests, ListsNameTheirSourcesAndKeepTheFirstOfAWord) {
    useDatabase("house\nhousehold\nhouseboat\nlighthouse\nwarehouse\nhousewarming\n");
    standIn_->setSnapshot(VLNTextViewSnapshot{u"My house plants. A housefly and a house sparrow.", {8, 0}});
    corpus_->setPCorpus(u"the house sparrow sings\nour housefly\nhousekeeping\n");
    auto op = lookUp(u"house");
    EXPECT_EQ(op->pRating(), VLNDictionaryRating::Known);
    const auto completions = op->list(VLNDictionaryList::Completions);
    for (const auto& [word, source] : std::vector<std::pair<const char16_t*, VLNDictionaryEntrySource>>{
             {u"household", VLNDictionaryEntrySource::Database},
             {u"housefly", VLNDictionaryEntrySource::Text},  // the text comes before the corpus
             {u"housekeeping", VLNDictionaryEntrySource::Corpus}}) {
        SCOPED_TRACE(ns::String(word).UTF8String());
        auto entry = find(completions, word);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->source(), source);
    }
    EXPECT_EQ(wordsOf(op->list(VLNDictionaryList::Suffixes)), (Words{u"lighthouse", u"warehouse"}));
    // The next word in the text ("plants") is left out; the text's other next word and the corpus's follow.
    const auto adjacents = op->list(VLNDictionaryList::Adjacents);
    EXPECT_FALSE(find(adjacents, u"plants"));
    ASSERT_TRUE(find(adjacents, u"sparrow"));
    EXPECT_EQ(find(adjacents, u"sparrow")->source(), VLNDictionaryEntrySource::Text);

    // A prediction lookup gathers no suffixes or fragments.
    dictionary_->clearCache();
    auto prediction = lookUp(u"house", VLNDictionaryLookupType::Prediction);
    EXPECT_TRUE(prediction->list(VLNDictionaryList::Suffixes).empty());
    EXPECT_TRUE(prediction->list(VLNDictionaryList::Fragments).empty());

    // A lookup up to the corrections has the full lookup's lists before
    // them, none after, and is not cached: a later full lookup makes its own.
    auto corrections = lookUp(u"house", VLNDictionaryLookupType::Corrections);
    for (VLNDictionaryList list : {VLNDictionaryList::Completions, VLNDictionaryList::Adjacents,
                                   VLNDictionaryList::Suggestions, VLNDictionaryList::Synonyms})
        EXPECT_EQ(wordsOf(corrections->list(list)), wordsOf(op->list(list))) << static_cast<int>(list);
    EXPECT_TRUE(corrections->list(VLNDictionaryList::Suffixes).empty());
    EXPECT_TRUE(corrections->list(VLNDictionaryList::Fragments).empty());
    EXPECT_TRUE(dictionary_->cachedWords().empty());
    EXPECT_EQ(wordsOf(lookUp(u"house")->list(VLNDictionaryList::Suffixes)), (Words{u"lighthouse", u"warehouse"}));
}

TEST_F(LookupPipelineTests, ALongerGuessMovesFromTheCorrectionsToTheCompletions) {
    checker_->misspelled = {"hous"};
    checker_->guesses = {u"house", u"hous", u"horse"};
    auto op = lookUp(u"hous");
    auto house = find(op->list(VLNDictionaryList::Completions), u"house");
    ASSERT_TRUE(house);
    EXPECT_EQ(house->pActualRating(), 0.0);
    EXPECT_EQ(house->source(), VLNDictionaryEntrySource::Checker);
    const auto corrections = wordsOf(op->list(VLNDictionaryList::Suggestions));
    EXPECT_EQ(std::count(corrections.begin(), corrections.end(), ns::String(u"house")), 0);
    EXPECT_EQ(std::count(corrections.begin(), corrections.end(), ns::String(u"hous")), 0);
    EXPECT_FALSE(find(op->list(VLNDictionaryList::Completions), u"hous"));
    EXPECT_FALSE(op->pRawSuggestions());
}

// A guess one letter longer that completes an inflection ending is as
// likely the typed word with its last letter left out: it stays among the
// corrections, at its place, as well as among the completions. Other longer
// guesses move to the completions; a lookup made for its corrections alone
// keeps every one of them.
TEST_F(LookupPipelineTests, AGuessThatCompletesAnInflectionEndingStaysACorrection) {
    const struct {
        const char* typed;
        Words guesses;
        VLNDictionaryLookupType type;
        Words corrections;
    } cases[] = {
        {"glorbin", {u"glorbing", u"glorbin", u"glorbit"}, VLNDictionaryLookupType::Full, {u"glorbing", u"glorbit"}},
        {"snarfe", {u"snarfed", u"snarf"}, VLNDictionaryLookupType::Prediction, {u"snarfed", u"snarf"}},
        {"wumpil", {u"wumpily", u"wumpish"}, VLNDictionaryLookupType::Full, {u"wumpily", u"wumpish"}},
        // two letters more, or no ending: a completion only
        {"glorbi", {u"glorbing", u"glorpi"}, VLNDictionaryLookupType::Full, {u"glorpi"}},
        {"trunel", {u"trunele", u"trumel"}, VLNDictionaryLookupType::Full, {u"trumel"}},
        {"trunel", {u"trunele", u"trumel"}, VLNDictionaryLookupType::Corrections, {u"trunele", u"trumel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dictionary_->clearCache();
        checker_->misspelled = {c.typed};
        checker_->guesses = c.guesses;
        const auto op = lookUp(ns::String(c.typed), c.type);
        EXPECT_EQ(wordsOf(op->list(VLNDictionaryList::Suggestions)), c.corrections);
        EXPECT_TRUE(find(op->list(VLNDictionaryList::Completions), c.guesses[0]));
    }
}

// Sound-alike folding scores "house" far from "hosue"; the checker's first
// guess leads all the same, and its later guesses still face the filter.
TEST_F(LookupPipelineTests, TheCheckersFirstGuessSurvivesTheFuzzyFilter) {
    checker_->misspelled = {"hosue"};
    checker_->guesses = {u"house", u"hose", u"xylophone"};
    auto op = lookUp(u"hosue");
    const auto corrections = wordsOf(op->list(VLNDictionaryList::Suggestions));
    ASSERT_FALSE(corrections.empty());
    EXPECT_EQ(corrections.front(), ns::String(u"house"));
    EXPECT_EQ(std::count(corrections.begin(), corrections.end(), ns::String(u"xylophone")), 0);
}

// Nor is a later guess one slip from the typed word (a swap, a letter left
// out), whatever its fuzzy score; a guess farther off still faces the filter.
TEST_F(LookupPipelineTests, NoGuessOneSlipFromTheWordIsLostToTheFuzzyFilter) {
    const struct {
        const char* typed;
        Words guesses;
        Words corrections;
    } cases[] = {
        {"hosue", {u"hose", u"house", u"xylophone"}, {u"hose", u"house"}},   // "house": two letters swapped
        {"vaild", {u"vails", u"vailed", u"vaulted"}, {u"vails", u"vailed"}},  // "vailed": an "e" left out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dictionary_->clearCache();
        checker_->misspelled = {c.typed};
        checker_->guesses = c.guesses;
        EXPECT_EQ(wordsOf(lookUp(ns::String(c.typed))->list(VLNDictionaryList::Suggestions)), c.corrections);
    }
}

// A correction one key off that the checker did not guess (a word of the
// word database) goes before the checker's first guess when it lies nearer
// the typed word, a name counting farther from a word typed in small
// letters; the slips the checker guessed keep the checker's order, which
// weighs what the distance alone does not (a form with the typed ending
// before its stem, an everyday word before a rarer one).
TEST_F(LookupPipelineTests, ASlipFromTheWordDatabaseGoesFirstWhereTheCheckerMissedIt) {
    useDatabase("rowdy\nDoubs\ndouble\n");
    const struct {
        const char* typed;
        Words guesses;
        const char* first;
    } cases[] = {
        {"rowfy", {u"roofy"}, "rowdy"},                    // f for d, one key off, from the database
        {"doube", {u"double"}, "double"},                  // "Doubs": e for s, one key off, but a name
        {"Doube", {u"Double"}, "Doubs"},                   // typed as a name: the nearer slip leads
        {"templats", {u"templates", u"template"}, "templates"},  // guessed: the checker's order stands
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dictionary_->clearCache();
        checker_->misspelled = {c.typed};
        checker_->guesses = c.guesses;
        const auto corrections = wordsOf(lookUp(ns::String(c.typed))->list(VLNDictionaryList::Suggestions));
        ASSERT_FALSE(corrections.empty());
        EXPECT_EQ(corrections.front(), ns::String(c.first));
    }
}

// A word of the word database that the checker did not guess (a word made
// with a prefix, an affixed form far from its stem) goes before the
// checker's first guess where it lies half a slip nearer or more; one only a
// little nearer leaves the checker's order standing.
TEST_F(LookupPipelineTests, AWordTheCheckerMissedGoesFirstWhereItLiesPlainlyNearer) {
    useDatabase("frisallow\nblanket\n");
    const struct {
        const char* typed;
        Words guesses;
        const char* first;
    } cases[] = {
        {"frissalow", {u"frissolve"}, "frisallow"},  // a letter typed twice, against three slips
        {"blonket", {u"blonkest"}, "blonkest"},      // "blanket": a vowel (0.7) against a letter left out (0.9)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dictionary_->clearCache();
        checker_->misspelled = {c.typed};
        checker_->guesses = c.guesses;
        const auto corrections = wordsOf(lookUp(ns::String(c.typed))->list(VLNDictionaryList::Suggestions));
        ASSERT_FALSE(corrections.empty());
        EXPECT_EQ(corrections.front(), ns::String(c.first));
    }
}

// For a word typed in small letters, a name of the word database goes after
// every small-letter correction that lies as near or nearer, whatever its
// fuzzy score; of two the checker guessed, the checker's order stands, and a
// word typed with a capital keeps the ranking as it was.
TEST_F(LookupPipelineTests, ANameGoesAfterTheSmallLetterCorrectionsAsNear) {
    useDatabase("Livia\nLivy\nliven\nolivine\ndivine\n");
    const struct {
        const char* typed;
        Words guesses;
        Words expected;
    } cases[] = {
        // "liven" lies nearer than "Livia", "olivine" and "divine" nearer than "Livy"
        {"livin", {}, {u"olivine", u"divine", u"liven", u"Livia", u"Livy"}},
        {"livin", {u"Livia", u"liven"}, {u"Livia", u"liven", u"olivine", u"divine", u"Livy"}},  // the checker's order
        {"Livin", {}, {u"Livia", u"Livy", u"olivine", u"divine", u"liven"}},  // the fuzzy score's order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dictionary_->clearCache();
        checker_->misspelled = {c.typed};
        checker_->guesses = c.guesses;
        EXPECT_EQ(wordsOf(lookUp(ns::String(c.typed))->list(VLNDictionaryList::Suggestions)), c.expected);
    }
}

TEST_F(LookupPipelineTests, APredictionStopsAskingTheCheckerAtTheCap) {
    checker_->guesses = {u"helium"};
    const struct {
        ui::DeviceProfile profile;
        int corpusWords;
        int questions;
    } cases[] = {
        {ui::DeviceProfile::phone(), 7, 0},   // seven completions are enough on a phone
        {ui::DeviceProfile::phone(), 6, 1},
        {ui::DeviceProfile::tablet(), 7, 1},  // a tablet wants eight
    };
    const Words pool = {u"hello", u"help", u"helmet", u"helper", u"helping", u"helps", u"helix"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.corpusWords) + " words");
        useProfile(c.profile);
        ns::MutableString lines;
        for (int i = 0; i < c.corpusWords; ++i) lines.appendString(pool[static_cast<std::size_t>(i)].stringByAppendingString(u"\n"));
        corpus_->setPCorpus(lines);
        checker_->completionQuestions = 0;
        checker_->guessedLanguages.clear();
        auto op = lookUp(u"hel", VLNDictionaryLookupType::Prediction);
        EXPECT_EQ(checker_->completionQuestions.load(), c.questions);
        EXPECT_EQ(checker_->guessedLanguages.size(), 1u);  // the corrections ask for guesses in any case
    }
}

TEST_F(LookupPipelineTests, AnyRequestForACachedWordGetsTheFullLookup) {
    auto full = lookUp(u"house");
    EXPECT_EQ(pipelines_.load(), 1);
    auto again = request(u"house", VLNDictionaryLookupType::RatingOnly);
    EXPECT_EQ(pipelines_.load(), 1);
    EXPECT_EQ(again->last, full);
    EXPECT_EQ(again->last->pType(), VLNDictionaryLookupType::Full);
    EXPECT_EQ(again->messages, std::vector<std::string>{"done"});
    // Rating-only and prediction lookups are not cached.
    lookUp(u"home", VLNDictionaryLookupType::Prediction);
    lookUp(u"home", VLNDictionaryLookupType::RatingOnly);
    EXPECT_EQ(pipelines_.load(), 3);
    EXPECT_EQ(dictionary_->cachedWords(), Words{u"house"});
    // Learning a word drops its cached lookup.
    dictionary_->appleDicLearn(u"house");
    EXPECT_TRUE(dictionary_->cachedWords().empty());
    dictionary_->appleDicUnlearn(u"house");
}

TEST_F(LookupPipelineTests, ARatingOnlyLookupSendsNoUpdate) {
    EXPECT_EQ(request(u"house", VLNDictionaryLookupType::RatingOnly)->messages, std::vector<std::string>{"done"});
}

TEST_F(LookupPipelineTests, ALookupCancelledWhileItRunsIsNotCached) {
    bool cancelOnce = true;
    std::atomic<bool> ended{false};
    dictionary_->setPipelineStepObserver([&](const char* step) {
        if (std::string(step) == "rating") ++pipelines_;
        if (std::string(step) == "end") ended = true;
        if (std::string(step) == "completions" && cancelOnce) {
            cancelOnce = false;
            ns::dispatchMainSync([&] { dictionary_->cancelAllLookups(); });
        }
    });
    auto recorder = newRecorder();
    dictionary_->lookUp_operationType_startDelay_cancelPriorOperation_delegate(u"house", VLNDictionaryLookupType::Full,
                                                                               0, true, recorder);
    ASSERT_TRUE(runUntil([&] { return ended.load(); }, 30));
    runUntilIdle();
    // A cancelled full lookup is neither cached nor finished: no done, no cancelled.
    EXPECT_FALSE(recorder->finished);
    EXPECT_TRUE(dictionary_->cachedWords().empty());
    lookUp(u"house");
    EXPECT_EQ(pipelines_.load(), 2);
    EXPECT_EQ(dictionary_->cachedWords(), Words{u"house"});
}

TEST_F(LookupPipelineTests, TheCacheDropsTheLeastRecentlyUsedAfterAHundred) {
    auto finished = [&](int i) {
        auto op = VLNDictionaryOperation::make(dictionary_, [](VLNDictionaryOperation&) {});
        op->setPSearch(VLNDictionaryEntry::entryWithWord(ns::String("w" + std::to_string(i))));
        dictionary_->cacheAndFinishOperation(op);
    };
    for (int i = 0; i < 100; ++i) finished(i);
    EXPECT_TRUE(dictionary_->getCachedOperationForWord(u"w0"));  // used: now the most recent
    finished(100);
    const auto words = dictionary_->cachedWords();
    EXPECT_EQ(words.size(), 100u);
    EXPECT_FALSE(dictionary_->getCachedOperationForWord(u"w1"));
    EXPECT_TRUE(dictionary_->getCachedOperationForWord(u"w0"));
    EXPECT_TRUE(dictionary_->getCachedOperationForWord(u"w100"));
    // A cancelled operation is neither cached nor finished.
    auto op = VLNDictionaryOperation::make(dictionary_, [](VLNDictionaryOperation&) {});
    op->setPSearch(VLNDictionaryEntry::entryWithWord(u"gone"));
    op->cancel();
    dictionary_->cacheAndFinishOperation(op);
    EXPECT_FALSE(dictionary_->getCachedOperationForWord(u"gone"));
    runUntilIdle();
}

TEST_F(LookupPipelineTests, ListLimitsFollowTheDevice) {
    const struct {
        ui::DeviceProfile profile;
        ns::Integer limit, cap;
    } cases[] = {{ui::DeviceProfile::phone(), 25, 7}, {ui::DeviceProfile::tablet(), 80, 8}};
    for (const auto& c : cases) {
        useProfile(c.profile);
        EXPECT_EQ(VLNDictionary::listLimit(), c.limit);
        EXPECT_EQ(VLNDictionary::predictionCap(), c.cap);
    }
    auto pad = ui::DeviceProfile::tablet();
    pad.modelIdentifier = u"iPad7,5";
    useProfile(pad);
    EXPECT_EQ(VLNDictionary::listLimit(), 55);
}

}  // namespace
