// The online dictionary: page-query answers, the German and English article
// analysis on hand-written fixtures, hostile answers, and full lookups
// against a loopback MediaWiki peer (one merge, also when the article comes
// after the local lookup has finished).
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Facade/VLNDictionaryRootController.hpp"
#include "Dictionary/Online/VLNOnlineDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/Tests/EntryWords.hpp"
#include "Dictionary/Tests/LookupRecorder.hpp"
#include "Dictionary/Tests/ScriptedChecker.hpp"
#include "Dictionary/Tests/WiktionaryPeer.hpp"
#include "Dictionary/Tests/WordDatabaseFixture.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <nlohmann/json.hpp>

namespace {

using Strings = std::vector<std::string>;


// Collects the display words in list order as UTF-8, so a list can be compared with plain
// literals. A display word may carry more than the word itself, such as the article in "das Haus";
// utf8WordsOf serves the checks that expect the bare word.
Strings displays(const VLNDictionaryEntries& entries) {
    Strings out;
    for (const auto& e : entries) out.push_back(e->getDisplayWord().UTF8String());
    return out;
}

// Builds an operation that no lookup drives: the delegate is null and the callback does nothing,
// so the analysis functions can be called on it directly. The search entry has to be set first,
// because the analysis leaves gender, part of speech and display word there. The rating matters
// too: the tests expect a Wiktionary mark for Unclear and Unknown words, and none for Known, the
// default.
std::shared_ptr<VLNDictionaryOperation> operationFor(const std::string& word,
                                                     VLNDictionaryRating rating = VLNDictionaryRating::Known) {
    auto op = VLNDictionaryOperation::make(nullptr, [](VLNDictionaryOperation&) {});
    op->setPSearch(VLNDictionaryEntry::entryWithWord(ns::String(word)));
    op->setPRating(rating);
    return op;
}

// Finds the article through the peer's own mapping from title to fixture, so no test here spells
// out a file name.
ns::String fixture(const std::string& title) {
    return ns::String(WiktionaryPeer::readFixture(WiktionaryPeer::fixtureFor(title)));
}

// Only the status differs between tests. The address is just parsed to give the response a URL;
// nothing is sent to it.
ns::HTTPURLResponsePtr response(int status) {
    return std::make_shared<ns::HTTPURLResponse>(ns::URL::URLWithString(u"http://127.0.0.1/w/api.php"), status,
                                                 ns::HTTPHeaderFields{});
}

}  // namespace

// ---- answers without a network ---------------------------------------------------------------------

TEST(OnlineDictionaryAnswers, PageQueryGivesOneMinusOneOrNothing) {
    // The three results are -1 for one page marked missing, 1 for one page without that mark, and
    // 0 for an answer that settles nothing. An empty page set, an array in place of the page
    // object and a top-level array all give 0 rather than an exception. The "-1" key does not
    // decide alone: with `missing` as a boolean the same key gives 1.
    const struct {
        const char* json;
        int expected;
    } cases[] = {
        {R"({"query":{"pages":{"-1":{"ns":0,"title":"Xyz","missing":""}}}})", -1},
        {R"({"query":{"pages":{"1234":{"pageid":1234,"ns":0,"title":"Haus"}}}})", 1},
        {R"({"query":{"pages":{"-1":{"missing":""},"12":{"title":"Haus"}}}})", 0},  // two pages
        {R"({"query":{"pages":{}}})", 0},
        {R"({"query":{"pages":[1]}})", 0},
        {R"({"query":{"pages":{"-1":{"missing":true}}}})", 1},  // not a string: not a missing mark
        {R"([1,2])", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(VLNOnlineDictionary::pageAnswerFromJSON(nlohmann::json::parse(c.json)), c.expected);
    }
}

TEST(OnlineDictionaryAnswers, HostileBodiesAreNoAnswer) {
    // Sends each body with status 200, so a refusal can only come from the body. A null error
    // pointer is passed, as a caller that does not want the reason would do.
    const auto parse = [](const std::string& body) {
        return VLNOnlineDictionary::urlResponseBasicsForJSON_withData_andError(response(200), ns::Data::fromString(body),
                                                                               nullptr);
    };
    // Nesting this deep must end in a refusal, not in an exhausted stack. The next two bodies are
    // a truncated object and HTML in place of JSON.
    EXPECT_FALSE(parse(std::string(100000, '[')));
    EXPECT_FALSE(parse("{\"query\": "));
    EXPECT_FALSE(parse("<html>"));
    // The counterpart to the deep body above: 60 balanced arrays are valid JSON and must still
    // parse, so a depth limit may not be set below that.
    EXPECT_TRUE(parse(std::string(60, '[') + std::string(60, ']')));
    // The bytes 0xFF and 0xFE cannot occur in UTF-8, so this body is refused as text although its
    // status is 200.
    EXPECT_FALSE(VLNOnlineDictionary::urlResponseBasicsForText_withData_andError(
        response(200), ns::Data::fromString("Haus \xff\xfe"), nullptr));
    EXPECT_FALSE(VLNOnlineDictionary::urlResponseBasicsForText_withData_andError(response(404), ns::Data(), nullptr));
    EXPECT_FALSE(VLNOnlineDictionary::urlResponseBasicsForText_withData_andError(response(500), ns::Data(), nullptr));
}

TEST(OnlineDictionaryAnswers, WordsAreOneEncodedValue) {
    // The override replaces scheme and host together, which is why the language code does not show
    // up in the next two addresses.
    VLNOnlineDictionary::setHostOverride(ns::String(u"http://peer"));
    EXPECT_EQ(VLNOnlineDictionary::pageQueryAddress(u"en", u"AT&T").UTF8String(),
              "http://peer/w/api.php?action=query&format=json&titles=AT%26T");
    // Unencoded, the word's "&action=edit" would become a parameter of its own, next to the real
    // action=raw. The expected value also pins a space as %20 and Ä as its two UTF-8 bytes, C3 84.
    EXPECT_EQ(VLNOnlineDictionary::articleAddress(u"de", u"a&action=edit Ä").UTF8String(),
              "http://peer/w/index.php?title=a%26action%3Dedit%20%C3%84&action=raw");
    // The override is static and would outlast this test. Clearing it also brings back the public
    // host, where the language becomes the subdomain. The word's plus signs must be encoded, since
    // a bare + in a query is commonly read as a space.
    VLNOnlineDictionary::setHostOverride(std::nullopt);
    EXPECT_EQ(VLNOnlineDictionary::pageQueryAddress(u"de", u"C++").UTF8String(),
              "https://de.wiktionary.org/w/api.php?action=query&format=json&titles=C%2B%2B");
}

// ---- article analysis --------------------------------------------------------------------------------

TEST(OnlineDictionaryArticles, GermanNounGivesGenderAndInflectionsWithArticles) {
    // One call fills the whole operation: the gender n gives the search entry its article "das",
    // and the declined forms go to the inflection list. A form that serves two cases under
    // different articles is one entry, "die/der Häuser". The order is compared as well, and the
    // searched form "das Haus" is not repeated among the inflections.
    auto op = operationFor("Haus");
    EXPECT_TRUE(VLNOnlineDictionary::analyzeWictionaryInflection_operation_language(fixture("Haus"), *op, u"de"));
    EXPECT_EQ(op->pSearch()->getDisplayWord().UTF8String(), "das Haus");
    EXPECT_EQ(op->pSearch()->pGender().UTF8String(), "n");
    EXPECT_EQ(op->pSearch()->pPartOfSpeech().UTF8String(), "n");
    EXPECT_EQ(displays(op->list(VLNDictionaryList::Inflections)),
              (Strings{"die/der Häuser", "des Hauses", "dem Haus", "dem Hause", "den Häusern"}));
    EXPECT_FALSE(op->pWiktionaryRating());  // known locally: no mark
}

TEST(OnlineDictionaryArticles, GermanVerbAdjectiveAndBaseForm) {
    auto verb = operationFor("gehen", VLNDictionaryRating::Unclear);
    EXPECT_TRUE(VLNOnlineDictionary::analyzeWictionaryInflection_operation_language(fixture("gehen"), *verb, u"de"));
    EXPECT_EQ(verb->pSearch()->pPartOfSpeech().UTF8String(), "v");
    const auto forms = displays(verb->list(VLNDictionaryList::Inflections));
    // Has to stop the test when it fails, because the next check builds a range up to begin() + 6.
    ASSERT_GE(forms.size(), 6u);
    // Only the first six forms and the last one are pinned. Forms are grouped by what they share:
    // "!" marks the imperative, so "gehe" is listed once for "ich" and the imperative. The perfect
    // is built with the verb's own auxiliary, here "bin".
    EXPECT_EQ(Strings(forms.begin(), forms.begin() + 6),
              (Strings{"ich/! gehe", "du gehst", "er/sie/es/! geht", "ich ging", "bin gegangen", "ich ginge"}));
    EXPECT_EQ(forms.back(), "! geh");
    EXPECT_TRUE(verb->pWiktionaryRating());

    auto adjective = operationFor("schön", VLNDictionaryRating::Unknown);
    EXPECT_TRUE(VLNOnlineDictionary::analyzeWictionaryInflection_operation_language(fixture("schön"), *adjective, u"de"));
    // Comparative and superlative are shown the way they are used, with "als" after the one and
    // "am" before the other.
    EXPECT_EQ(displays(adjective->list(VLNDictionaryList::Inflections)), (Strings{"schöner als", "am schönsten"}));
    EXPECT_EQ(adjective->pSearch()->pPartOfSpeech().UTF8String(), "a");
    EXPECT_TRUE(adjective->pWiktionaryRating());

    // The article of an inflected form names its base form. That base form arrives in the same
    // inflection list, so "Häuser" leads to "Haus".
    auto inflected = operationFor("Häuser", VLNDictionaryRating::Unknown);
    EXPECT_TRUE(VLNOnlineDictionary::analyzeWictionaryInflection_operation_language(fixture("Häuser"), *inflected, u"de"));
    EXPECT_EQ(utf8WordsOf(inflected->list(VLNDictionaryList::Inflections)), (Strings{"Haus"}));
    EXPECT_TRUE(inflected->pWiktionaryRating());
}

TEST(OnlineDictionaryArticles, EnglishPartsOfSpeechLaterSectionsWin) {
    // `known` is the return value expected from the analysis, and `part` is what the search entry
    // holds afterwards. For "Apple" and "Haus" the English analysis returns false and the part of
    // speech reads "u". The lookup test for "Apple" further down depends on such a miss, since it
    // expects a second article request in lower case.
    const struct {
        const char* title;
        bool known;
        const char* part;
    } cases[] = {{"apple", true, "n"}, {"run", true, "v"}, {"Apple", false, "u"}, {"Haus", false, "u"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto op = operationFor(c.title);
        EXPECT_EQ(VLNOnlineDictionary::analyzeWictionaryInflection_operation_language(fixture(c.title), *op, u"en"), c.known);
        EXPECT_EQ(op->pSearch()->pPartOfSpeech().UTF8String(), c.part);
    }
}

TEST(OnlineDictionaryArticles, GermanSynonymsComeFromTheGermanSectionWithoutTheWord) {
    auto op = operationFor("Haus");
    // Synonyms come in the order of the article here; the lookup tests below see them sorted,
    // after the merge.
    EXPECT_TRUE(VLNOnlineDictionary::analyzeWictionarySynonyms_operation_language(fixture("Haus"), *op, u"de"));
    EXPECT_EQ(utf8WordsOf(op->list(VLNDictionaryList::SynonymsWiktionary)),
              (Strings{"Bau", "Heim", "Hütte", "Villa", "Gebäude"}));
    // The German analysis can also be called without an operation and then just returns its list.
    EXPECT_EQ(utf8WordsOf(VLNOnlineDictionary::analyzeWictionarySynonymsForGerman(fixture("Bank"))),
              (Strings{"Sitzbank", "Parkbank", "Kreditinstitut", "Geldinstitut", "Bänkchen"}));
    // The same article read as English has no synonyms to offer, so the call returns false.
    EXPECT_FALSE(VLNOnlineDictionary::analyzeWictionarySynonyms_operation_language(fixture("Haus"), *op, u"en"));
}

TEST(OnlineDictionaryArticles, UnbalancedAndOversizedArticlesStayBounded) {
    // Each text breaks a different assumption: a table or template that never closes, a link cut
    // off inside a template, an empty participle beside two auxiliaries, and very long runs of "["
    // and "|" that would make a scan restarting at each character very slow.
    const std::string hostile[] = {
        "{{Deutsch Substantiv Übersicht\n|Genus=n\n|Nominativ Plural=",
        "== x ({{Sprache|Deutsch}}) ==\n{{Grundformverweis",
        "== x ({{Sprache|Deutsch}}) ==\n{{Grundformverweis Dekl|a|b|[[c|d]]",
        "== x ({{Sprache|Deutsch}}) ==\n{{Synonyme}}\n:[1] [[a|b]] [[" + std::string(200000, '[') + "\n",
        "{{Deutsch Verb Übersicht\n|Hilfsverb=sein\n|Hilfsverb*=haben\n|Partizip II=|\n}}",
        std::string(300000, '|') + "Genus=n\n",
    };
    // The return values are ignored on purpose. What counts is that both analyses come back for
    // every text, and that no inflection contains a "|", which would be template syntax taken for
    // a word. An entry without a word counts as empty and passes.
    for (const auto& text : hostile) {
        auto op = operationFor("x");
        VLNOnlineDictionary::analyzeWictionaryInflection_operation_language(ns::String(text), *op, u"de");
        VLNOnlineDictionary::analyzeWictionarySynonyms_operation_language(ns::String(text), *op, u"de");
        for (const auto& e : op->list(VLNDictionaryList::Inflections))
            EXPECT_FALSE(e->pWord().value_or(ns::String()).containsString(u"|")) << text.substr(0, 60);
    }
}

// ---- full lookups against the peer ---------------------------------------------------------------------

class OnlineLookupTests : public WordDatabaseTest {
protected:
    // The base fixture is set up first, then both languages are switched on before the dictionary
    // is made. The reachability check is replaced by a constant, so the lookups do not depend on
    // the machine's network. The host override sends both page queries and article requests to the
    // peer; it belongs to the class, not to `online_`, and so has to be undone in TearDown.
    void SetUp() override {
        WordDatabaseTest::SetUp();
        ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_Lang_DE");
        ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_Lang_US");
        checker_ = std::make_shared<ScriptedChecker>();
        dictionary_ = VLNDictionary::make(checker_);
        dictionary_->setPRootViewController(std::make_shared<VLNCurrentTextViewStandIn>());
        online_ = std::make_shared<VLNOnlineDictionary>();
        online_->setReachabilityCheck([] { return true; });
        dictionary_->setPOnlineDictionary(online_);
        VLNOnlineDictionary::setHostOverride(ns::String(peer_.base()));
    }
    // The operations are let go first, because each recorder and its operation hold each other and
    // would otherwise outlive the test. The host override is static and would reach into later
    // tests.
    void TearDown() override {
        Recorder::forgetOperations(recorders_);
        VLNOnlineDictionary::setHostOverride(std::nullopt);
        WordDatabaseTest::TearDown();
    }
    // Runs one full lookup to its end and returns the recorder, whose `last` is then the operation
    // as the final message left it. The recorder is also kept in `recorders_`, so TearDown can
    // break its cycle.
    std::shared_ptr<Recorder> lookUp(const ns::String& word, const ns::String& language) {
        dictionary_->setLanguage(language);
        auto recorder = recorders_.emplace_back(std::make_shared<Recorder>());
        dictionary_->lookUp_operationType_startDelay_cancelPriorOperation_delegate(word, VLNDictionaryLookupType::Full, 0,
                                                                                   true, recorder);
        // The three waits build on each other: first the local lookup must report done or
        // cancelled, then the online requests must finish, then the work they queued on the run
        // loop must be carried out. Without the last two, a late article would not yet be merged
        // when the test looks. These are EXPECTs because gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(runUntil([&] { return recorder->finished; }, 60));
        EXPECT_TRUE(online_->waitUntilIdle(60));
        runUntilIdle();
        return recorder;
    }

    // Declared first and so destroyed last: the peer is still there while the dictionaries that
    // talk to it go away. Each test gets a new fixture object, so the request log starts empty.
    WiktionaryPeer peer_;
    std::shared_ptr<ScriptedChecker> checker_;
    std::shared_ptr<VLNDictionary> dictionary_;
    std::shared_ptr<VLNOnlineDictionary> online_;
    std::vector<std::shared_ptr<Recorder>> recorders_;
};

TEST_F(OnlineLookupTests, GermanNounWithoutDatabaseGetsNoSynonyms) {
    auto op = lookUp(u"Haus", u"de_DE")->last;
    EXPECT_EQ(op->pWiktionaryHasPage(), 1);
    EXPECT_EQ(op->pSearch()->getDisplayWord().UTF8String(), "das Haus");
    EXPECT_EQ(displays(op->list(VLNDictionaryList::Inflections)).front(), "die/der Häuser");
    // No word database was built for this test, and the synonyms stay out, although the same
    // article yields five in the analysis test above.
    EXPECT_TRUE(op->list(VLNDictionaryList::SynonymsWiktionary).empty());
    EXPECT_FALSE(op->pOnlineDicInProgress());
    const auto requests = peer_.server().requests();
    // Pins the traffic of one lookup: a repeated page query or article request would raise the
    // count.
    ASSERT_EQ(requests.size(), 2u);
}

TEST_F(OnlineLookupTests, SynonymsMergeOnceWithAnOpenDatabase) {
    // The database and the setting for the extended dictionary must both be in place before the
    // lookup starts.
    buildDatabase("de", "Haus\nGebäude\nHeim\n");
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_LangExt_DE");
    auto op = lookUp(u"Haus", u"de_DE")->last;
    ASSERT_TRUE(dictionary_->pExtendedDictionary());
    // "Gebäude" and "Heim" are both in the database and in the article's synonyms, yet each may
    // appear only once. The comparison covers the whole list, so a second merge that added entries
    // again would fail it.
    const auto merged = utf8WordsOf(op->list(VLNDictionaryList::Synonyms));
    EXPECT_EQ(merged, (Strings{"Bau", "Gebäude", "Heim", "Hütte", "Villa"}));  // sorted by word
    EXPECT_EQ(std::count(merged.begin(), merged.end(), "Haus"), 0);
}

TEST_F(OnlineLookupTests, LateArticleMergesWithOneLateUpdate) {
    buildDatabase("de", "Haus\n");
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_LangExt_DE");
    // Holds the article back so that the local lookup reports "done" before it arrives.
    peer_.delayArticles(0.5);
    auto recorder = lookUp(u"Haus", u"de_DE");
    // Counting starts at the first "done", so earlier updates do not help: "update", "done",
    // "update" counts as one.
    const auto done = std::find(recorder->messages.begin(), recorder->messages.end(), "done");
    ASSERT_NE(done, recorder->messages.end());
    // The article's late update (the page query may add one of its own).
    EXPECT_GE(std::count(done, recorder->messages.end(), "update"), 1);
    EXPECT_EQ(utf8WordsOf(recorder->last->list(VLNDictionaryList::Synonyms)),
              (Strings{"Bau", "Gebäude", "Heim", "Hütte", "Villa"}));
}

TEST_F(OnlineLookupTests, EnglishCapitalisedWordFallsBackToLowerCase) {
    auto op = lookUp(u"Apple", u"en_US")->last;
    EXPECT_EQ(op->pSearch()->getDisplayWord().UTF8String(), "apple");
    EXPECT_EQ(op->pSearch()->pPartOfSpeech().UTF8String(), "n");
    // The request log also holds page queries, so only requests for index.php are collected. Their
    // order shows the fallback: the capitalised title is tried first, then the lower-case one,
    // which supplies the display word and part of speech checked above.
    Strings titles;
    for (const auto& r : peer_.server().requests())
        if (r.path == "/w/index.php") titles.push_back(queryValue(r.target, "title"));
    EXPECT_EQ(titles, (Strings{"Apple", "apple"}));
}

TEST_F(OnlineLookupTests, UnusablePageQueriesLeaveTheMarkAtZero) {
    // Zero means that the query gave no usable answer, whether through status 500 or through
    // broken JSON. It is kept apart from -1, where a readable answer says that the page is
    // missing. Failures are set per title, so each lookup uses a word of its own.
    peer_.failPageQuery("Bank", 500);
    EXPECT_EQ(lookUp(u"Bank", u"de_DE")->last->pWiktionaryHasPage(), 0);
    peer_.breakPageQueryJSON("Haus");
    EXPECT_EQ(lookUp(u"Haus", u"de_DE")->last->pWiktionaryHasPage(), 0);
    EXPECT_EQ(lookUp(u"Zzyzx", u"de_DE")->last->pWiktionaryHasPage(), -1);
}
