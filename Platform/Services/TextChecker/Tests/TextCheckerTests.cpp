/*
 * Exercises the spell checker at two levels: the public TextChecker calls with their process-wide
 * folders and learned words, and single SpellingDictionary objects opened directly. The fixture
 * tests mostly point the checker at a small xx_TEST pair in the test data, so exact ranges and
 * lists can be expected, and the dictionary folder is put back after each of them. Tests that name
 * de_DE, en_US and the like need those hunspell dictionaries installed. The direct tests bypass
 * the shared state, writing a tiny dictionary of their own or opening the German one. One further
 * test measures what clock() counts in this process.
 */
#include "Platform/Services/TextChecker/TextChecker.hpp"

#include "Platform/Services/TextChecker/SpellingDictionary.hpp"
#include "Platform/Services/TextChecker/SpellingGuesses.hpp"

#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestData.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The folders and learned words that TextChecker's static setters change outlive a test, because
// they belong to the process and not to checker_. A test that sets anything besides the dictionary
// folder, such as the index folder, has to put that back itself.
class TextCheckerTests : public ns::testing::PlatformTest {
protected:
    // Setting the folder also drops the dictionaries loaded from the test data, so the next test
    // cannot be answered from them.
    void TearDown() override {
        svc::TextChecker::setDictionaryDirectory(systemDirectory_);
        PlatformTest::TearDown();
    }
    // Searches the whole string, so `from` and the returned range both count UTF-16 units from the
    // string's beginning.
    ns::Range misspelled(const ns::String& text, const ns::String& language, ns::Integer from = 0, bool wrap = false) {
        return checker_.rangeOfMisspelledWordInString_range_startingAt_wrap_language(text, {0, text.length()}, from,
                                                                                      wrap, language);
    }
    // Passes the word as its own context, with a range that covers all of it.
    std::vector<ns::String> guesses(const ns::String& word, const ns::String& language) {
        return checker_.guessesForWordRange_inString_language({0, word.length()}, word, language);
    }
    std::vector<ns::String> completions(const ns::String& word, const ns::String& language) {
        return checker_.completionsForPartialWordRange_inString_language({0, word.length()}, word, language);
    }
    static bool contains(const std::vector<ns::String>& list, const ns::String& s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    }

    svc::TextChecker checker_;
    // Read while the fixture is constructed, before a test body can change the folder; read any
    // later it could pick up the test folder and TearDown would restore the wrong one.
    std::string systemDirectory_ = svc::TextChecker::dictionaryDirectory();
};

// Offsets count UTF-16 units, so "Müller" takes 4 to 9 whatever the dictionary's encoding. "42"
// sits at 12 and is passed over because it has digits only, which leaves "hous" at 26 as the first
// miss.
TEST_F(TextCheckerTests, FindsTheFirstMisspelledWordInADictionaryOfAnotherEncoding) {
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    EXPECT_TRUE(svc::TextChecker::isLanguageAvailable(u"xx_TEST"));
    ns::String text = u"the Müller, 42 walks; the hous walkz";
    EXPECT_EQ(misspelled(text, u"xx_TEST"), ns::Range(26, 4));
    // Starting exactly on the "w" of "walkz" skips the earlier "hous" at 26.
    EXPECT_EQ(misspelled(text, u"xx_TEST", 31), ns::Range(31, 5));
    // The string is 14 units long, so a start of 14 leaves nothing ahead; only the wrapped pass
    // from 0 finds "hous" at 4.
    EXPECT_EQ(misspelled(u"the hous walkz", u"xx_TEST", 14, true), ns::Range(4, 4));
    // With wrap on, a miss ahead of the start still wins over the earlier one: "walkz" at 9 is
    // returned, not "hous" at 4.
    EXPECT_EQ(misspelled(u"the hous walkz", u"xx_TEST", 9, true), ns::Range(9, 5));
    EXPECT_TRUE(misspelled(u"the Müller", u"xx_TEST").isNotFound());
    auto found = guesses(u"Muller", u"xx_TEST");
    // Ends the test here when the list is empty, since the next line indexes it.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], u"Müller");
}

// An unavailable language shows the same way in the three calls: not available, nothing
// misspelled, no guesses. "hous" is used because xx_TEST does rate it as misspelled, so a silent
// fallback to that dictionary would be noticed.
TEST_F(TextCheckerTests, ALanguageWithoutItsPairIsNotAvailable) {
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    EXPECT_EQ(svc::TextChecker::availableLanguages(), std::vector<ns::String>{u"xx_TEST"});
    // The four ids cover an .aff without its .dic, a language the test folder lacks, an id
    // containing path parts, and the empty id.
    for (const char* language : {"only_AFF", "de_AT", "../data/xx_TEST", ""}) {
        EXPECT_FALSE(svc::TextChecker::isLanguageAvailable(ns::String(language))) << language;
        EXPECT_TRUE(misspelled(u"hous", ns::String(language)).isNotFound()) << language;
        EXPECT_TRUE(guesses(u"hous", ns::String(language)).empty()) << language;
    }
}

// Covers words that are too long, not valid UTF-16, or not words at all.
TEST_F(TextCheckerTests, HostileWordsAreMisspelledWithoutHarm) {
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    // 120 letters "a" are 120 bytes in UTF-8, above the limit of 100, so the whole word is
    // reported as one miss and no guesses are made for it.
    ns::String longWord(std::u16string(120, u'a'));
    EXPECT_EQ(misspelled(longWord, u"xx_TEST"), ns::Range(0, 120));
    EXPECT_TRUE(guesses(longWord, u"xx_TEST").empty());
    // 0xD800 is the first half of a surrogate pair, here followed by "s" instead of a second half,
    // so it has no UTF-8 form of its own.
    ns::String loneSurrogate(std::u16string{u'h', 0xD800, u's'});
    EXPECT_FALSE(misspelled(loneSurrogate, u"xx_TEST").isNotFound());
    // The lists themselves are not compared; these two calls only have to return.
    guesses(loneSurrogate, u"xx_TEST");
    completions(loneSurrogate, u"xx_TEST");
    // Symbols alone give no misspelling, although no dictionary word matches them.
    EXPECT_TRUE(misspelled(u"😀 ☃", u"xx_TEST").isNotFound());
}

TEST_F(TextCheckerTests, CompletionsKeepTheTypedCapitalAndIncludeLearnedWords) {
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    // No dictionary is loaded at this point, as setting the folder dropped them. The word reaches
    // xx_TEST when the next call opens it and teaches it the learned list.
    svc::TextChecker::learnWord(u"Hausboot");
    EXPECT_EQ(completions(u"Hau", u"xx_TEST"), (std::vector<ns::String>{u"Haus", u"Hausboot"}));
    EXPECT_EQ(completions(u"hou", u"xx_TEST"), (std::vector<ns::String>{u"house"}));
    // A completion has to be longer than what was typed, so "house" does not complete itself.
    EXPECT_TRUE(completions(u"house", u"xx_TEST").empty());
    // The second half needs the installed en_US, which the test folder does not have.
    svc::TextChecker::setDictionaryDirectory(systemDirectory_);
    auto english = completions(u"hous", u"en_US");
    ASSERT_GE(english.size(), 2u);
    EXPECT_EQ(english[0], u"house");  // before "House"
}

// The first question loads xx_TEST, so the later learning and unlearning must reach a dictionary
// already in memory, not just one opened afterwards.
TEST_F(TextCheckerTests, LearnedWordsHoldInEveryLanguageUntilUnlearned) {
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    EXPECT_FALSE(misspelled(u"Velmora", u"xx_TEST").isNotFound());
    svc::TextChecker::learnWord(u"Velmora");
    EXPECT_TRUE(misspelled(u"Velmora", u"xx_TEST").isNotFound());
    svc::TextChecker::unlearnWord(u"Velmora");
    EXPECT_FALSE(misspelled(u"Velmora", u"xx_TEST").isNotFound());

    // Learning a word the dictionary knows and forgetting it again keeps it known.
    svc::TextChecker::learnWord(u"house");
    svc::TextChecker::unlearnWord(u"house");
    EXPECT_TRUE(misspelled(u"house", u"xx_TEST").isNotFound());
}

// Expects the wanted word anywhere in the guesses, not in first place, because the ranking depends
// on the installed dictionaries.
TEST_F(TextCheckerTests, SystemDictionariesCorrectAccentsAndLigatures) {
    struct Case {
        const char* language;
        const char16_t* typed;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"de_DE", u"Muller", u"Müller"},
        {"de_DE", u"Mueller", u"Müller"},
        {"fr_FR", u"coeur", u"cœur"},
        {"en_US", u"teh", u"the"},
        {"es_ES", u"corazon", u"corazón"},
    };
    for (const auto& c : cases) {
        // Stops the whole test when a dictionary is not installed, rather than reporting its
        // missing guesses as wrong ones.
        ASSERT_TRUE(svc::TextChecker::isLanguageAvailable(ns::String(c.language))) << c.language;
        auto found = guesses(c.typed, ns::String(c.language));
        ASSERT_FALSE(found.empty()) << c.language;
        EXPECT_TRUE(contains(found, c.expected)) << ns::String(c.typed).UTF8String() << " → " << found[0].UTF8String();
    }
    // The dictionaries of the loop above are still loaded, so one call has to teach the word to
    // several of them at once.
    svc::TextChecker::learnWord(u"Velmora");
    for (const char* language : {"de_DE", "en_US"})
        EXPECT_TRUE(misspelled(u"Velmora", ns::String(language)).isNotFound()) << language;
}

// Proves reuse by the file's modification time: the first question writes the index, the
// dictionary is dropped, and the second question must give the same list without touching the
// file.
TEST_F(TextCheckerTests, TheWordIndexIsKeptInTheIndexFolderAndServesTheNextLoad) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("checker-index-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    svc::TextChecker::setIndexDirectory(folder.string());
    const auto first = guesses(u"Hauss", u"xx_TEST");
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder)) kept.push_back(entry.path());
    // Exactly one file also means that no temporary file is left beside the index. The later lines
    // rely on kept[0].
    ASSERT_EQ(kept.size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // rest of the name is a hash that the test does not fix.
    EXPECT_EQ(kept[0].filename().string().rfind("Spelling_xx_TEST_", 0), 0u) << kept[0];
    const auto written = fs::last_write_time(kept[0]);
    // The detour through the empty folder is needed: setting the index folder to the value it
    // already has does nothing and would leave the dictionary loaded.
    svc::TextChecker::setIndexDirectory("");  // drops the loaded dictionary
    svc::TextChecker::setIndexDirectory(folder.string());
    EXPECT_EQ(guesses(u"Hauss", u"xx_TEST"), first);
    EXPECT_TRUE(contains(first, u"Haus"));
    EXPECT_EQ(fs::last_write_time(kept[0]), written);  // mapped, not built again
    // The fixture restores only the dictionary folder, so the index folder is reset here, before
    // it is deleted.
    svc::TextChecker::setIndexDirectory("");
    fs::remove_all(folder);
}

// The language's everyday word list is found by Debian's names (by region
// first), and of two guesses about as near the one it holds goes first; the
// index kept between processes keeps that mark.
TEST(SpellingDictionaryTests, TheEverydayWordListPutsItsWordsBeforeRareOnes) {
    const fs::path folder = fs::temp_directory_path() / ("checker-everyday-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run could hold a stale index that
    // would be mapped instead of built.
    fs::remove_all(folder);
    fs::create_directories(folder / "index");
    auto write = [&](const char* name, const char* text) { std::ofstream(folder / name, std::ios::binary) << text; };
    write("en_ZZ.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzxjq\n");
    // The first line of a .dic file is its word count, here 3.
    write("en_ZZ.dic", "3\nbrach\nbrunch\nthe\n");
    // Of the two rivals only "brunch" is in this list, and the British list has neither. The
    // "brunch" expected for en_ZZ below therefore rests on that language taking the American list,
    // as en_AU does.
    write("american-english", "brunch\nthe\n");
    write("british-english", "the\n");
    const std::string dir = folder.string();
    EXPECT_EQ(svc::SpellingDictionary::everydayWordList(dir, "en_GB"), dir + "/british-english");
    EXPECT_EQ(svc::SpellingDictionary::everydayWordList(dir, "en_AU"), dir + "/american-english");
    EXPECT_EQ(svc::SpellingDictionary::everydayWordList(dir, "de_DE"), "");  // none there
    EXPECT_EQ(svc::SpellingDictionary::everydayWordList("", "en_US"), "");
    // Opens a new dictionary on each call, so nothing carries over between calls except the index
    // file. A dictionary that fails to open gives an empty string, which fails the comparison
    // instead of crashing.
    auto firstGuess = [&](const std::string& wordLists, const std::string& index) {
        auto dictionary = svc::SpellingDictionary::open(dir, "en_ZZ", index, wordLists);
        const auto guesses = dictionary ? dictionary->guesses("bruch") : std::vector<std::string>();
        return guesses.empty() ? std::string() : guesses[0];
    };
    EXPECT_EQ(firstGuess("", ""), "brach");  // a vowel off before a letter left out
    EXPECT_EQ(firstGuess(dir, ""), "brunch");
    // The order of the next three calls matters: the first writes the index, the second finds it,
    // and the third checks that an index marked with the word list is not used when no list is
    // given.
    EXPECT_EQ(firstGuess(dir, dir + "/index"), "brunch");  // built and kept
    EXPECT_EQ(firstGuess(dir, dir + "/index"), "brunch");  // mapped
    EXPECT_EQ(firstGuess("", dir + "/index"), "brach");    // without the list, built again
    fs::remove_all(folder);
}

// hunspell's limit on the work of one word reads clock(): the checker's own
// counts the work of the thread that asks, neither its sleep nor the work
// of another thread (libc's sums every thread of the process).
TEST(CheckerClock, CountsTheWorkOfTheAskingThreadOnly) {
    // Reads the CPU time of whichever thread calls it, so `work` run inside `other` measures that
    // thread and not the main one.
    auto threadMilliseconds = [] {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return used.tv_sec * 1000.0 + used.tv_nsec / 1e6;
    };
    // Spins until the calling thread has used that much CPU time. On a busy machine this takes
    // longer by the wall clock, but the work done stays the same.
    auto work = [&](double milliseconds) {
        const double until = threadMilliseconds() + milliseconds;
        volatile unsigned sink = 0;
        while (threadMilliseconds() < until) sink = sink + 1;
    };
    auto clockMilliseconds = [](std::clock_t from, std::clock_t to) { return (to - from) * 1000.0 / CLOCKS_PER_SEC; };
    const std::clock_t start = std::clock();
    std::thread other([&] { work(80); });
    // Joining first makes sure the 80 ms of the other thread are all spent before the clock is
    // read.
    other.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const std::clock_t waited = std::clock();
    // A clock summing all threads would show at least 80 ms here and a wall clock at least 120, so
    // a limit of 30 tells them both apart while allowing for coarse ticks.
    EXPECT_LT(clockMilliseconds(start, waited), 30);
    work(80);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the coarse clock ticks
    // The lower bound is 60 for 80 ms of work, again to allow for coarse ticks. It rules out a
    // clock that passes the first check by standing still.
    EXPECT_GT(clockMilliseconds(waited, std::clock()), 60);
}

// The guesses ask a second handle on a thread of its own about half of their
// words once it has read the dictionary: the lists are those of one handle
// asked a word at a time, and a learned word is known to both.
TEST(SpellingDictionaryTests, TheSecondHandleAnswersAsTheFirstAndKnowsTheLearnedWords) {
    const std::string directory = "/usr/share/hunspell";
    auto german = svc::SpellingDictionary::open(directory, "de_DE");
    ASSERT_TRUE(german);
    const std::vector<std::string> typed = {"Vorstandsvorsizenden", "ongresspalast", "Bundesverfasungsgericht",
                                            "Haustürschlüsel",      "Gaten",         "Arbeitsgemeinschfat",
                                            "Mindestanforderuungen", "Fahrradwerkstat", "Schlüselbund", "Kahtedrale"};
    german->guesses(typed[0]);
    EXPECT_FALSE(german->asksSideBySide());  // one guess list never starts it
    // The second guess list is what starts the other handle; its loading then runs in the
    // background.
    german->guesses(typed[1]);
    // Waits at most 600 times 50 ms, about 30 seconds, for the second handle to finish reading the
    // dictionary.
    for (int i = 0; i < 600 && !german->asksSideBySide(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(german->asksSideBySide());
    // Builds the reference lists from a separate reading of the .dic file, with one spell question
    // at a time and the same limit of ten. Contents and order must both match.
    const svc::SpellingWords words(svc::SpellingWords::readDicWords(directory + "/de_DE.dic"), "de_DE");
    const svc::LetterRuns runs(words);
    auto oneAtATime = [&](const std::string& word) { return german->spell(word); };
    for (const auto& word : typed) {
        const auto alone = svc::spellingGuesses(words, svc::utf32FromUTF8(word), "de_DE", oneAtATime, 10, &runs);
        ASSERT_FALSE(alone.empty()) << word;
        EXPECT_EQ(german->guesses(word), alone) << word;
    }
    // Slips at several places: the learned word is asked of either handle.
    const std::vector<std::string> slips = {"Velmorabuhc", "Velmoarbuch", "Vlemorabuch", "Velmorbauch"};
    german->learn("Velmorabuch");
    for (const auto& slip : slips) {
        const auto found = german->guesses(slip);
        ASSERT_FALSE(found.empty()) << slip;
        EXPECT_EQ(found.front(), "Velmorabuch") << slip;
    }
    german->unlearn("Velmorabuch");
    for (const auto& slip : slips) {
        const auto found = german->guesses(slip);
        // Other guesses may remain after unlearning, so only the absence of this word is checked.
        EXPECT_EQ(std::count(found.begin(), found.end(), "Velmorabuch"), 0) << slip;
    }
}

}  // namespace
