// Find-similar: the weighting of the words around a position, the filler
// lists, and the shrinking search against the loopback peer.
#include "Dictionary/External/VLNDictionaryExternalLookups.hpp"
#include "Dictionary/External/VLNDictionaryFindSimilar.hpp"
#include "Dictionary/Tests/WiktionaryPeer.hpp"

#include "Platform/Testing/PlatformTest.hpp"

#include <algorithm>

namespace {

using Weighted = std::vector<std::pair<std::string, long>>;

// Turns the finder's calls into a list of strings, so a test can compare the whole order of
// progress, dismissal and outcome at once. The cancel callback is kept for a test to run in place
// of a user's tap.
class RecordingPresenter : public VLNFindSimilarPresenter {
public:
    std::vector<std::string> events;
    std::function<void()> cancel;
    void showProgress(std::function<void()> c) override {
        cancel = std::move(c);
        events.push_back("progress");
    }
    // Runs the continuation at once, so what the finder does after the dismissal is recorded right
    // behind it. Dropping the callback would lose that step.
    void dismissProgress(std::function<void()> then) override {
        events.push_back("dismiss");
        then();
    }
    void showMessage(const ns::String& key) override { events.push_back("message " + key.UTF8String()); }
    void openAddress(const ns::String& address) override { events.push_back("open " + address.UTF8String()); }
    // Looks at the last event alone: a message or an opened address ends a search, progress or
    // dismissal does not. The empty check comes first because back() needs an element.
    bool ended() const {
        return !events.empty() && (events.back().starts_with("message") || events.back().starts_with("open"));
    }
};

class FindSimilarTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        VLNDictionaryFindSimilar::setFillerFolder(ns::String(DICTIONARY_RESOURCES_DIR));
    }
    // The filler folder and the search host are static, so both are reset here, even when a failed
    // ASSERT has left a test early. Later tests would otherwise keep the address of a peer that is
    // gone.
    void TearDown() override {
        VLNDictionaryFindSimilar::setFillerFolder(std::nullopt);
        VLNDictionaryExternalLookups::setSearchHostOverride(std::nullopt);
        PlatformTest::TearDown();
    }
    Weighted weigh(const std::string& text, ns::Integer at, VLNDictionaryFindSimilar::StrictLookup lookup = nullptr) {
        const auto fillers = VLNDictionaryFindSimilar::fillersForLanguage(u"en");
        Weighted out;
        for (const auto& w : VLNDictionaryFindSimilar::weightedStrings(ns::String(text), at, *fillers, lookup))
            out.emplace_back(w.string.UTF8String(), w.weight);
        return out;
    }
};

}  // namespace

TEST_F(FindSimilarTests, NeighboursOneBlankApartMakePhrases) {
    // Position 7 lies inside "tea", which weighs 1000; "green" is one word away and gets 999. The
    // phrase outweighs both and comes first.
    EXPECT_EQ(weigh("green tea", 7), (Weighted{{"green tea", 1398}, {"tea", 1000}, {"green", 999}}));
    // A comma and a blank between them: no phrase.
    EXPECT_EQ(weigh("green, tea", 8), (Weighted{{"tea", 1000}, {"green", 999}}));
}

TEST_F(FindSimilarTests, DistanceFillersAndRepeatsDecideTheOrder) {
    // "the" and "and" are fillers, "ox" too short; "cat" repeats and adds up.
    const auto list = weigh("cat and the dog and ox and cat", 13);
    // Words left out of the list still count as distance: the first "cat" stands three words
    // before "dog" (997), the second four after it (996). Together 1993 beats the 1000 of "dog".
    EXPECT_EQ(list.front(), (std::pair<std::string, long>{"cat", 997 + 996}));
    EXPECT_EQ(list.at(1), (std::pair<std::string, long>{"dog", 1000}));
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(FindSimilarTests, CapitalisedWordsFollowTheDatabase) {
    const auto lookup = [](const ns::String& w) -> std::optional<bool> { return w == u"Berlin"; };
    // The lookup knows Berlin and not Zork: the 1000 of Berlin rises to 1200, while the 999 of
    // Zork falls to 699.
    EXPECT_EQ(weigh("Berlin Zork", 2, lookup),
              (Weighted{{"Berlin Zork", 1398}, {"Berlin", 1200}, {"Zork", 699}}));
}

TEST_F(FindSimilarTests, OnlyFillersGiveTheNoQueryAlertWithoutARequest) {
    WiktionaryPeer peer;
    VLNDictionaryExternalLookups::setSearchHostOverride(ns::String(peer.base()));
    auto presenter = std::make_shared<RecordingPresenter>();
    auto finder = VLNDictionaryFindSimilar::make(presenter);
    finder->findSimilarFor_withPOI_andLanguage(u"and the of it", 5, u"en");
    // No wait is needed, since the sequence is complete when the call returns. The search host
    // points at the loopback peer, so its empty request list shows that nothing was asked.
    EXPECT_EQ(presenter->events, (std::vector<std::string>{"progress", "dismiss", "message VLN_Dic_FindSimilarMsgNoQuery"}));
    EXPECT_TRUE(peer.server().requests().empty());
    finder->findSimilarFor_withPOI_andLanguage(u"Wort", 0, u"xx");  // no filler list: nothing at all
    EXPECT_EQ(presenter->events.size(), 3u);
}

TEST_F(FindSimilarTests, NoResultsShrinkTheQueryUntilAPageHasResults) {
    WiktionaryPeer peer;
    VLNDictionaryExternalLookups::setSearchHostOverride(ns::String(peer.base()));
    const struct {
        int resultsFrom;
        // The numbers of words searched, in order. Without any results the first retry drops two
        // of the seven words and each later one drops one, down to a single word before the
        // message. With 3 set, the search ends at three words and opens an address.
        std::vector<std::size_t> counts;
        const char* last;
    } cases[] = {
        {0, {7, 5, 4, 3, 2, 1}, "message VLN_Dic_FindSimilarMsgNoResult"},
        {3, {7, 5, 4, 3}, "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resultsFrom);
        peer.setSearchResultsFrom(c.resultsFrom);
        auto presenter = std::make_shared<RecordingPresenter>();
        auto finder = VLNDictionaryFindSimilar::make(presenter);
        finder->setStrictLookup(nullptr);
        finder->findSimilarForWords_andPhrases_withLanguage(
            {u"alpha", u"bravo", u"charlie", u"delta", u"echo", u"foxtrot", u"golf"}, {}, u"de");
        ASSERT_TRUE(runUntil([&] { return presenter->ended(); }, 60));
        EXPECT_EQ(finder->searchedCounts(), c.counts);
        EXPECT_TRUE(presenter->events.back().starts_with(c.last));
    }
    // The phrase is put in quotes, which keeps its two words together in the search, while the
    // single word stays bare.
    EXPECT_EQ(VLNDictionaryFindSimilar::searchAddress({u"green tea", u"cup"}, u"de").UTF8String(),
              peer.base() + "/search?rls=de&q=%22green%20tea%22%20cup");
}

TEST_F(FindSimilarTests, CancelledAndUndecodableSearches) {
    WiktionaryPeer peer;
    VLNDictionaryExternalLookups::setSearchHostOverride(ns::String(peer.base()));
    auto presenter = std::make_shared<RecordingPresenter>();
    auto finder = VLNDictionaryFindSimilar::make(presenter);
    finder->setStrictLookup(nullptr);
    finder->findSimilarFor_withPOI_andLanguage(u"strong green tea", 8, u"en");
    ASSERT_TRUE(presenter->cancel);
    presenter->cancel();
    ASSERT_TRUE(runUntil([&] { return !finder->isRunning(); }, 60));
    // A cancelled search reports nothing more, neither a dismissal nor a message.
    EXPECT_EQ(presenter->events, (std::vector<std::string>{"progress"}));

    // The length is given because the body begins with a zero byte; built from the literal alone,
    // the string would be empty.
    peer.setSearchBody(std::string("\0\0\xff\xfe\0", 5));
    finder->findSimilarFor_withPOI_andLanguage(u"strong green tea", 8, u"en");
    ASSERT_TRUE(runUntil([&] { return presenter->ended(); }, 60));
    EXPECT_EQ(presenter->events.back(), "message VLN_Dic_FindSimilarMsgError");
}
