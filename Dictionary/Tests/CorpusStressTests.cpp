// Main-thread adds and saves against lookup-queue lookups with word check:
// the lookups ask the spell checker on the main thread, so the main thread
// must never wait for the corpus lock. Meant to run under the thread
// sanitizer as well; a deadlock shows as a test that never ends.
#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Tests/ScriptedChecker.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <atomic>
#include <thread>

namespace {

class CorpusStressTests : public ui::testing::UITest {};

TEST_F(CorpusStressTests, AddsAndSavesNeverWaitForALookupThatWaitsForTheMainThread) {
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_Lang_US");
    auto dictionary = VLNDictionary::make(std::make_shared<ScriptedChecker>());
    dictionary->setLanguage(u"en_US");
    auto corpus = VLNDictionaryCorpus::make(dictionary);
    corpus->setPCorpus(u"I like tea\nI like coffee\nwe like tennis\n");

    std::atomic<bool> stop{false}, done{false};
    std::atomic<int> lookups{0};
    std::thread worker([&] {
        while (!stop) {
            corpus->lookUpAdjacentsInCorpusForWord(u"like");
            corpus->lookUpCompletionsInCorpusForWord_caseSensitive_withMode(u"te", true, 0);
            ++lookups;
        }
        done = true;
    });
    constexpr int cRounds = 150;
    for (int round = 0; round < cRounds; ++round) {
        corpus->addText(ns::String("line " + std::to_string(round) + " end"));
        corpus->limitCorpusAndSave();
        advanceBy(0.25);  // serves the lookups' checker calls and the postponed adds and saves
    }
    stop = true;
    // The worker may wait for the main thread's checker: keep turning the
    // loop on the real clock (a virtual minute can pass in no time at all).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done.load() && std::chrono::steady_clock::now() < deadline) runUntil([&] { return done.load(); }, 0.05);
    EXPECT_TRUE(done.load());
    worker.join();
    EXPECT_GT(lookups.load(), 0);
    // Postponed adds are retried until they get through: no line is lost.
    advanceBy(10);
    const ns::String text = corpus->pCorpus();
    for (int round = 0; round < cRounds; ++round)
        EXPECT_TRUE(text.containsString(ns::String("line " + std::to_string(round) + " end\n"))) << round;
    EXPECT_FALSE(corpus->pProtectCorpus());
}

}  // namespace
