// The user text corpus: adds and their de-duplication (the one-walk add
// keeps exactly the corpus the line-by-line search gave, kept here as the
// reference, on a table of texts and on random ones whose short lines often
// occur inside each other), the add's bound, the limit and the memory-warning
// halving, the coalesced private save and the move out of the
// settings, next words, completions and the near-duplicate clean-up.
#include "Dictionary/Corpus/VLNCorpusSubstringIndex.hpp"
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

#include <random>

namespace {

using Words = std::vector<ns::String>;

// The add as it was: every line searched in the whole corpus, then inserted
// at its front.
ns::String referenceAdd(const ns::String& corpus, const ns::String& text) {
    ns::MutableString result;
    result.setString(corpus);
    if (text.length() <= 2) return result;
    text.enumerateSubstringsInRange_options_usingBlock(
        {0, text.length()}, ns::StringEnumerationByLines,
        [&](const std::optional<ns::String>& line, ns::Range, ns::Range, bool*) {
            if (line && line->length() > 0 && result.rangeOfString_options(*line, ns::LiteralSearch).isNotFound()) {
                result.insertString_atIndex(u"\n", 0);
                result.insertString_atIndex(*line, 0);
            }
        });
    return result;
}

std::string printable(const ns::String& text) {
    std::string out;
    for (char16_t unit : text.utf16()) {
        if (unit >= 0x20 && unit < 0x7f) out += static_cast<char>(unit);
        else out += "\\u" + std::to_string(unit);
    }
    return out;
}

// The corpus after adding `text` to `start`, by the store's add.
ns::String addedTo(VLNDictionaryCorpus& corpus, const ns::String& start, const ns::String& text) {
    corpus.setPCorpus(start);
    corpus.addText(text);
    return corpus.pCorpus();
}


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

TEST_F(DictionaryCorpusTests, TheCorpusIsTheOneTheLineByLineSearchGaveOnATableOfTexts) {
    const struct {
        const char16_t* corpus;
        const char16_t* text;
    } cases[] = {
        {u"", u"Hello world\nHello world"},
        {u"Hello world\n", u"world"},                          // inside a line of the corpus
        {u"Hello world\n", u"o w\nHello\nworld!\nHello world"},
        {u"", u"abc\nab\nbc\nabcd\nabc"},                      // a later line inside an earlier one
        {u"", u"ab\nabc\nb"},
        {u"one\ntwo\n", u"ne\ntw\none\ntwo\nthree"},
        {u"", u"def\r\n\r\nghi\rjkl\u2028mno\u2029pqr\u0085stu"},  // every line terminator
        {u"", u"a\nb\nc"},                                     // one-unit lines of a longer text
        {u"xy", u"ab\n"},                                      // a corpus without its last line feed
        {u"a line\n", u"e\nl\nne li"},                         // no line spans the corpus's line feed
        {u"", u"\n\n\nlast"},
        {u"", u"ab"},                                          // two units add nothing
        {u"", u"Grüße\nGrüß\nstraße\u0301\nstrasse"},          // literal: no folding, no composition
        {u"", u"😀 smile\n😀\n\U0001F600 smile!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printable(c.corpus) + " + " + printable(c.text));
        EXPECT_EQ(addedTo(*corpus_, c.corpus, c.text), referenceAdd(c.corpus, c.text));
    }
}

TEST_F(DictionaryCorpusTests, TheCorpusIsTheOneTheLineByLineSearchGaveOnRandomTexts) {
    std::mt19937 random(20240611);
    const std::u16string pieces[] = {u"a", u"b", u"ab", u"ba", u" ", u"é", u"\n", u"\n", u"\r\n", u"\r", u"\u2028"};
    auto randomText = [&](int pieceCount) {
        std::u16string text;
        std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
        for (int i = 0; i < pieceCount; ++i) text += pieces[pick(random)];
        return ns::String(text);
    };
    for (int round = 0; round < 300; ++round) {
        const ns::String start = referenceAdd(u"", randomText(round % 40));
        const ns::String text = randomText(round % 97);
        SCOPED_TRACE(printable(start) + " + " + printable(text));
        ASSERT_EQ(addedTo(*corpus_, start, text), referenceAdd(start, text));
    }
}

TEST_F(DictionaryCorpusTests, TheIndexFindsWhatAPlainSearchFinds) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> unit(0, 3);
    std::u16string text;
    VLNCorpusSubstringIndex index;
    for (int round = 0; round < 40; ++round) {
        std::u16string more;
        for (int i = 0; i < 25; ++i) more += static_cast<char16_t>(u'a' + unit(random));
        index.append(more);
        text += more;
        for (int probe = 0; probe < 50; ++probe) {
            std::u16string piece;
            const int length = 1 + unit(random) * 2;
            for (int i = 0; i < length; ++i) piece += static_cast<char16_t>(u'a' + unit(random));
            ASSERT_EQ(index.contains(piece), text.find(piece) != std::u16string::npos) << round;
        }
        const std::size_t from = random() % text.size();
        EXPECT_TRUE(index.contains(std::u16string_view(text).substr(from, 1 + random() % (text.size() - from))));
    }
    EXPECT_TRUE(index.contains(u""));
    EXPECT_FALSE(index.contains(u"e"));
}

TEST_F(DictionaryCorpusTests, AnAddStopsOnceItAddedTheLimitsWorthOfLines) {
    corpus_->setPCorpusLimit(20);
    // Five units a line with its line feed: the fourth line reaches the limit.
    EXPECT_EQ(addedTo(*corpus_, u"old\n", u"aaaa\nbbbb\ncccc\ndddd\neeee\nffff"), ns::String(u"dddd\ncccc\nbbbb\naaaa\nold\n"));
    // The next add of the same text finds the first four and goes on from there.
    corpus_->addText(u"aaaa\nbbbb\ncccc\ndddd\neeee\nffff");
    EXPECT_EQ(corpus_->pCorpus(), ns::String(u"ffff\neeee\ndddd\ncccc\nbbbb\naaaa\nold\n"));
    // A text of known lines is read only up to a number of limits.
    ns::MutableString known;
    const std::size_t readLimit = VLNDictionaryCorpus::cAddExamineFactor * 20;
    while (static_cast<std::size_t>(known.length()) < readLimit) known.appendString(u"aaaa\n");
    known.appendString(u"new line");
    EXPECT_EQ(addedTo(*corpus_, u"aaaa\n", known), ns::String(u"aaaa\n"));
}

TEST_F(DictionaryCorpusTests, ALineLongerThanTheLimitAddsTheLimitsWorthAndSavesAsTheWholeLineDid) {
    corpus_->setPCorpusLimit(20);
    const std::u16string longLine = u"ab cd" + std::u16string(100000, u'w');
    // The long line ends the walk and stands first: the save keeps its first
    // 20 units cut back to their last blank, whatever follows it.
    EXPECT_EQ(addedTo(*corpus_, u"old\n", ns::String(u"aaaa\n" + longLine + u"\nnext")),
              ns::String(u"ab cdwwwwwwwwwwwwwww\naaaa\nold\n"));
    EXPECT_TRUE(corpus_->limitCorpusAndSave());
    EXPECT_EQ(corpus_->pCorpus(), ns::String(u"ab"));
    EXPECT_EQ(fileText(), "ab");
    // Without a blank the limit's worth stays; an add of a corpus holding it
    // finds the lines it holds as before.
    EXPECT_EQ(addedTo(*corpus_, u"", ns::String(std::u16string(100000, u'w'))), ns::String(std::u16string(20, u'w') + u"\n"));
    corpus_->addText(std::u16string(20, u'w') + u"\nwww");
    EXPECT_EQ(corpus_->pCorpus(), ns::String(std::u16string(20, u'w') + u"\n"));
}

}  // namespace
