#include "Platform/Services/TextChecker/TextChecker.hpp"

#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestData.hpp"

#include <algorithm>
#include <filesystem>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TextCheckerTests : public ns::testing::PlatformTest {
protected:
    void TearDown() override {
        svc::TextChecker::setDictionaryDirectory(systemDirectory_);
        PlatformTest::TearDown();
    }
    ns::Range misspelled(const ns::String& text, const ns::String& language, ns::Integer from = 0, bool wrap = false) {
        return checker_.rangeOfMisspelledWordInString_range_startingAt_wrap_language(text, {0, text.length()}, from,
                                                                                      wrap, language);
    }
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
    std::string systemDirectory_ = svc::TextChecker::dictionaryDirectory();
};

TEST_F(TextCheckerTests, FindsTheFirstMisspelledWordInADictionaryOfAnotherEncoding) {
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    EXPECT_TRUE(svc::TextChecker::isLanguageAvailable(u"xx_TEST"));
    ns::String text = u"the Müller, 42 walks; the hous walkz";
    EXPECT_EQ(misspelled(text, u"xx_TEST"), ns::Range(26, 4));
    EXPECT_EQ(misspelled(text, u"xx_TEST", 31), ns::Range(31, 5));
    EXPECT_EQ(misspelled(u"the hous walkz", u"xx_TEST", 14, true), ns::Range(4, 4));
    EXPECT_EQ(misspelled(u"the hous walkz", u"xx_TEST", 9, true), ns::Range(9, 5));
    EXPECT_TRUE(misspelled(u"the Müller", u"xx_TEST").isNotFound());
    auto found = guesses(u"Muller", u"xx_TEST");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], u"Müller");
}

TEST_F(TextCheckerTests, ALanguageWithoutItsPairIsNotAvailable) {
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    EXPECT_EQ(svc::TextChecker::availableLanguages(), std::vector<ns::String>{u"xx_TEST"});
    for (const char* language : {"only_AFF", "de_AT", "../data/xx_TEST", ""}) {
        EXPECT_FALSE(svc::TextChecker::isLanguageAvailable(ns::String(language))) << language;
        EXPECT_TRUE(misspelled(u"hous", ns::String(language)).isNotFound()) << language;
        EXPECT_TRUE(guesses(u"hous", ns::String(language)).empty()) << language;
    }
}

TEST_F(TextCheckerTests, HostileWordsAreMisspelledWithoutHarm) {
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    ns::String longWord(std::u16string(120, u'a'));
    EXPECT_EQ(misspelled(longWord, u"xx_TEST"), ns::Range(0, 120));
    EXPECT_TRUE(guesses(longWord, u"xx_TEST").empty());
    ns::String loneSurrogate(std::u16string{u'h', 0xD800, u's'});
    EXPECT_FALSE(misspelled(loneSurrogate, u"xx_TEST").isNotFound());
    guesses(loneSurrogate, u"xx_TEST");
    completions(loneSurrogate, u"xx_TEST");
    EXPECT_TRUE(misspelled(u"😀 ☃", u"xx_TEST").isNotFound());
}

TEST_F(TextCheckerTests, CompletionsKeepTheTypedCapitalAndIncludeLearnedWords) {
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    svc::TextChecker::learnWord(u"Hausboot");
    EXPECT_EQ(completions(u"Hau", u"xx_TEST"), (std::vector<ns::String>{u"Haus", u"Hausboot"}));
    EXPECT_EQ(completions(u"hou", u"xx_TEST"), (std::vector<ns::String>{u"house"}));
    EXPECT_TRUE(completions(u"house", u"xx_TEST").empty());
    svc::TextChecker::setDictionaryDirectory(systemDirectory_);
    auto english = completions(u"hous", u"en_US");
    ASSERT_GE(english.size(), 2u);
    EXPECT_EQ(english[0], u"house");  // before "House"
}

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
        ASSERT_TRUE(svc::TextChecker::isLanguageAvailable(ns::String(c.language))) << c.language;
        auto found = guesses(c.typed, ns::String(c.language));
        ASSERT_FALSE(found.empty()) << c.language;
        EXPECT_TRUE(contains(found, c.expected)) << ns::String(c.typed).UTF8String() << " → " << found[0].UTF8String();
    }
    svc::TextChecker::learnWord(u"Velmora");
    for (const char* language : {"de_DE", "en_US"})
        EXPECT_TRUE(misspelled(u"Velmora", ns::String(language)).isNotFound()) << language;
}

TEST_F(TextCheckerTests, TheWordIndexIsKeptInTheIndexFolderAndServesTheNextLoad) {
    const fs::path folder = fs::temp_directory_path() / ("checker-index-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    svc::TextChecker::setDictionaryDirectory(TEST_DATA_DIR);
    svc::TextChecker::setIndexDirectory(folder.string());
    const auto first = guesses(u"Hauss", u"xx_TEST");
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder)) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string().rfind("Spelling_xx_TEST_", 0), 0u) << kept[0];
    const auto written = fs::last_write_time(kept[0]);
    svc::TextChecker::setIndexDirectory("");  // drops the loaded dictionary
    svc::TextChecker::setIndexDirectory(folder.string());
    EXPECT_EQ(guesses(u"Hauss", u"xx_TEST"), first);
    EXPECT_TRUE(contains(first, u"Haus"));
    EXPECT_EQ(fs::last_write_time(kept[0]), written);  // mapped, not built again
    svc::TextChecker::setIndexDirectory("");
    fs::remove_all(folder);
}

}  // namespace
