// The user text corpus: adds and their de-duplication, the limit and the
// memory-warning halving, the coalesced private save and the move out of the
// settings, next words, completions and the near-duplicate clean-up.
#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Tests/EntryWords.hpp"
#include "Dictionary/Tests/ScriptedChecker.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <sys/stat.h>

namespace {

using Words = std::vector<ns::String>;

class DictionaryCorpusTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, u"VLN_Settings_Lang_US");
        checker_ = std::make_shared<ScriptedChecker>();
        dictionary_ = VLNDictionary::make(checker_);
        dictionary_->setLanguage(u"en_US");
        corpus_ = VLNDictionaryCorpus::make(dictionary_);
    }
    static bool fileExists() { return ns::FileManager::defaultManager().fileExistsAtPath(VLNDictionaryCorpus::persistencePath()); }
    static unsigned fileMode() {
        struct stat info {};
        if (stat(VLNDictionaryCorpus::persistencePath().UTF8String().c_str(), &info) != 0) return 0;
        return info.st_mode & 0777;
    }
    static std::string fileText() {
        auto data = ns::Data::dataWithContentsOfFile_error(VLNDictionaryCorpus::persistencePath(), nullptr);
        return data ? std::string(data->asStringView()) : std::string("(none)");
    }
    std::shared_ptr<ScriptedChecker> checker_;
    std::shared_ptr<VLNDictionary> dictionary_;
    std::shared_ptr<VLNDictionaryCorpus> corpus_;
};

TEST_F(DictionaryCorpusTests, AddsNewLinesFirstAndEachLineOnce) {
    corpus_->addText(u"Hello world\nHello world");
    EXPECT_EQ(corpus_->pCorpus(), ns::String(u"Hello world\n"));
    corpus_->addText(u"world");  // occurs in the corpus already
    EXPECT_EQ(corpus_->pCorpus(), ns::String(u"Hello world\n"));
    corpus_->addText(u"abc");
    corpus_->addText(u"def\r\n\r\nghi");
    EXPECT_EQ(corpus_->pCorpus(), ns::String(u"ghi\ndef\nabc\nHello world\n"));
}

TEST_F(DictionaryCorpusTests, ATextOfTwoCharactersAddsNothingAndNeedsNoCleanup) {
    for (const char16_t* tiny : {u"", u"a", u"ab"}) {
        corpus_->addText(tiny);
        EXPECT_EQ(corpus_->pCorpus(), ns::String());
        EXPECT_FALSE(corpus_->pNeedsCleanup());
    }
    corpus_->addText(u"abc");
    EXPECT_TRUE(corpus_->pNeedsCleanup());
}

TEST_F(DictionaryCorpusTests, ABurstOfAddsIsSavedOnceTwoSecondsAfterTheLastIntoAPrivateFile) {
    corpus_->addText(u"first line");
    advanceBy(1.0);
    corpus_->addText(u"second line");
    advanceBy(1.5);
    EXPECT_FALSE(fileExists());  // the second add moved the save on
    EXPECT_EQ(ns::RunLoop::main().pendingPerformRequestCount(corpus_, ns::String(u"limitCorpusAndSave")), 1);
    advanceBy(0.6);
    ASSERT_TRUE(fileExists());
    EXPECT_EQ(fileText(), "second line\nfirst line\n");
    EXPECT_EQ(fileMode(), 0600u);
    // The corpus is never kept among the settings.
    EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->stringForKey(u"cVLNDictionaryCorpusPersistenceID"));
    EXPECT_EQ(VLNDictionaryCorpus::make(dictionary_)->pCorpus(), ns::String(u"second line\nfirst line\n"));
}

TEST_F(DictionaryCorpusTests, ASaveKeepsWhatAnotherWriterStoredMeanwhileAndNotWhatItDroppedItself) {
    corpus_->addText(u"a line of the app run");
    // The command line stores a line while the run's save is pending.
    VLNDictionaryCorpus::addTextToStoredCorpus(u"a line of the command line");
    EXPECT_EQ(fileText(), "a line of the command line\n");
    advanceBy(2.1);
    EXPECT_EQ(fileText(), "a line of the command line\na line of the app run\n");
    EXPECT_EQ(corpus_->pCorpus(), ns::String(u"a line of the command line\na line of the app run\n"));
    // A line this corpus removed (its clean-up, its limit) does not come back from the file.
    corpus_->setPCorpus(u"a line of the app run\n");
    corpus_->limitCorpusAndSave();
    EXPECT_EQ(fileText(), "a line of the app run\n");
}

TEST_F(DictionaryCorpusTests, ACorpusInTheSettingsMovesIntoItsFileOnce) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setObject_forKey(ns::Id(ns::String(u"older text\n")), u"cVLNDictionaryCorpusPersistenceID");
    auto corpus = VLNDictionaryCorpus::make(dictionary_);
    EXPECT_EQ(corpus->pCorpus(), ns::String(u"older text\n"));
    EXPECT_EQ(fileText(), "older text\n");
    EXPECT_EQ(fileMode(), 0600u);
    EXPECT_FALSE(defaults->stringForKey(u"cVLNDictionaryCorpusPersistenceID"));
}

TEST_F(DictionaryCorpusTests, TheLimitCutsBackToTheLastBlank) {
    ns::MutableString text;
    while (text.length() < 40000) text.appendString(u"abcdefghi ");  // blanks at every tenth unit
    text.deleteCharactersInRange({40000, text.length() - 40000});
    corpus_->setPCorpus(text);
    corpus_->setPCorpusLimit(32768);
    EXPECT_TRUE(corpus_->limitCorpusAndSave());
    // 32768 units, then back to the blank at 32759.
    EXPECT_EQ(corpus_->pCorpus().length(), 32759);
    EXPECT_FALSE(corpus_->limitCorpusAndSave());
    EXPECT_EQ(fileText().size(), 32759u);
}

TEST_F(DictionaryCorpusTests, AMemoryWarningHalvesUntilSomethingIsCutOrTheMinimumIsReached) {
    const bool fast = UIDevice_NYXAdditions::isFastDevice();
    const ns::UInteger start = fast ? 65536 : 32768, minimum = fast ? 16384 : 8192;
    EXPECT_EQ(corpus_->pCorpusLimit(), start);
    corpus_->setPCorpus(u"a small corpus\n");
    corpus_->handleMemoryWarning();  // nothing to cut: down to the minimum in one warning
    EXPECT_EQ(corpus_->pCorpusLimit(), minimum);
    corpus_->handleMemoryWarning();
    EXPECT_EQ(corpus_->pCorpusLimit(), minimum);  // never below

    // A corpus longer than half the limit stops the halving at the first cut.
    auto big = VLNDictionaryCorpus::make(dictionary_);
    ns::MutableString text;
    while (text.length() < static_cast<ns::Integer>(start * 3 / 4)) text.appendString(u"word ");
    big->setPCorpus(text);
    big->handleMemoryWarning();
    EXPECT_EQ(big->pCorpusLimit(), start / 2);
    EXPECT_LE(big->pCorpus().length(), static_cast<ns::Integer>(start / 2));
}

TEST_F(DictionaryCorpusTests, NextWordsAreCountedAndStayInTheirSentence) {
    const ns::String text = u"I like tea. I like coffee. You like tea. I drink tea.";
    EXPECT_EQ(wordsOf(corpus_->lookUpAdjacentsInText_forWord_withPosition_andWordCheck(text, u"like", {0, 0}, false)),
              (Words{u"tea", u"coffee"}));
    // A sentence end lies between "tea." and "I".
    EXPECT_EQ(wordsOf(corpus_->lookUpAdjacentsInText_forWord_withPosition_andWordCheck(text, u"tea", {0, 0}, false)),
              Words{});
    // Whole words only: "likely" is not "like"; the search runs both ways around the range.
    const ns::String around = u"I like jam, likely so. Here: like butter";
    EXPECT_EQ(wordsOf(corpus_->lookUpAdjacentsInText_forWord_withPosition_andWordCheck(around, u"like", {23, 5}, false)),
              (Words{u"jam", u"butter"}));
    // The corpus search checks words: the checker's misspellings and digits go.
    checker_->misspelled = {"teaa"};
    corpus_->setPCorpus(u"I like teaa\nI like t3a\nI like tea\nwe like tea\n");
    auto found = corpus_->lookUpAdjacentsInCorpusForWord(u"like");
    EXPECT_EQ(wordsOf(found), Words{u"tea"});
    EXPECT_EQ(found.at(0)->source(), VLNDictionaryEntrySource::Corpus);
}

TEST_F(DictionaryCorpusTests, CompletionsByModeWithTheWordCheck) {
    checker_->misspelled = {"helo"};
    corpus_->setPCorpus(u"HELLO there\nhelp me\nhel\nhel9o\nhelo\nHello again\n");
    // Case-insensitive in the corpus whatever is asked; each word once, at its last place.
    EXPECT_EQ(wordsOf(corpus_->lookUpCompletionsInCorpusForWord_caseSensitive_withMode(u"hel", true, 0)),
              (Words{u"HELLO", u"help", u"Hello"}));
    const ns::String text = u"hello ell ellipse shell Ellen hell";
    const struct {
        const char16_t* fragment;
        bool caseSensitive;
        std::int32_t mode;
        Words expected;
    } cases[] = {
        {u"ell", false, 2, {u"hello"}},                 // not "ell", not at either end
        {u"ell", false, 1, {u"shell", u"hell"}},
        {u"ell", false, 0, {u"ellipse", u"Ellen"}},
        {u"ell", true, 0, {u"ellipse"}},
        {u"ell", false, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.fragment).UTF8String() + " mode " + std::to_string(c.mode));
        EXPECT_EQ(wordsOf(corpus_->lookUpCompletionsInText_forWord_caseSensitive_withMode_andWordCheck(
                      text, c.fragment, c.caseSensitive, c.mode, false)),
                  c.expected);
    }
}

TEST_F(DictionaryCorpusTests, CleanupDropsOlderNearDuplicatesAndKeepsSingleWords) {
    corpus_->setPCorpus(u"the quick brown fox jumps high\nhello\nsomething else entirely here\nhello\n"
                        u"the quick brown fix jumps high\nab\nthe quick brown fox jumps high\n");
    corpus_->setPNeedsCleanup(true);
    EXPECT_TRUE(corpus_->runCleanupPass(VLNDictionaryCorpus::cCleanupThreshold));
    EXPECT_EQ(corpus_->pCorpus(),
              ns::String(u"the quick brown fox jumps high\nhello\nsomething else entirely here\nhello\n"));
    EXPECT_FALSE(corpus_->pNeedsCleanup());
    EXPECT_EQ(corpus_->pCleanupContinue(), 0u);
    EXPECT_FALSE(corpus_->pCleanupInProgress());
}

TEST_F(DictionaryCorpusTests, ACleanupThatIsNotNeededOnlyReschedulesItself) {
    corpus_->setPCorpus(u"one two three\none two three\n");
    corpus_->cleanupCorpus();
    EXPECT_EQ(ns::RunLoop::main().pendingPerformRequestCount(corpus_, ns::String(u"cleanupCorpus")), 1);
    advanceBy(299);
    EXPECT_EQ(corpus_->pCorpus(), ns::String(u"one two three\none two three\n"));
}

TEST_F(DictionaryCorpusTests, TheDescriptionNeverShowsTheText) {
    corpus_->setPCorpus(u"my secret diary\n");
    EXPECT_FALSE(corpus_->description().containsString(u"secret"));
}

}  // namespace
