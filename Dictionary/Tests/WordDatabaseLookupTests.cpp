// Lookups of the word database against small files made by the builder.
#include "Dictionary/Tests/EntryWords.hpp"
#include "Dictionary/Tests/WordDatabaseFixture.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"

#include <algorithm>

namespace {

class WordDatabaseLookupTests : public WordDatabaseTest {};


// Rows come in the order the database yields them; compare as sets where
// that order is not the point.
std::vector<std::string> sorted(std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
}

std::string wordOf(const VLNDictionaryEntryPtr& entry) { return entry ? entry->pWord()->UTF8String() : "(nil)"; }

TEST_F(WordDatabaseLookupTests, StrictAndLooseWordLookups) {
    buildDatabase("de", "Haus\nBaum\nfoo_bar\n");
    VLNExtendedDictionary database(u"de_DE", nullptr);
    const struct {
        const char* asked;
        const char* loose;
        const char* strict;
    } cases[] = {
        {"Haus", "Haus", "Haus"},   {"HAUS", "Haus", "(nil)"}, {"haus", "Haus", "(nil)"},
        {"Hau_", "(nil)", "(nil)"}, {"Ha%", "(nil)", "(nil)"}, {"H\\aus", "(nil)", "(nil)"},
        {"foo_bar", "foo_bar", "foo_bar"}, {"fooXbar", "(nil)", "(nil)"},
        {"Cities", "(nil)", "(nil)"},  // no singular outside English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(wordOf(database.lookUpWord(ns::String(c.asked))), c.loose);
        EXPECT_EQ(wordOf(database.lookUpWordStrict(ns::String(c.asked))), c.strict);
    }
    auto haus = database.lookUpWord(u"HAUS");
    EXPECT_EQ(haus->pExtDBIndex(), 1);
    EXPECT_EQ(haus->source(), VLNDictionaryEntrySource::Database);
}

TEST_F(WordDatabaseLookupTests, EnglishPluralsFallBackToTheSingular) {
    buildDatabase("en", "city\ndog\nbus\n");
    VLNExtendedDictionary database(u"en_EN", nullptr);
    EXPECT_EQ(wordOf(database.lookUpWord(u"Cities")), "city");
    EXPECT_EQ(wordOf(database.lookUpWord(u"dogs")), "dog");
    EXPECT_EQ(wordOf(database.lookUpWord(u"DOGS")), "dog");  // the lower-case variation comes first
    EXPECT_EQ(wordOf(database.lookUpWord(u"bus")), "bus");
    EXPECT_EQ(utf8WordsOf(database.lookUpWordVariation_withSelector(u"CITIES", VLNWordVariation::lowercaseString)),
              std::vector<std::string>{"city"});
}

TEST_F(WordDatabaseLookupTests, CompletionModes) {
    buildDatabase("de",
                  "Ha\nHaus\nHausboot\nHaustür\nHauswand\nHausarzt\nhaushalten\nRathaus\nGasthaus\nTreppenhaus\ntreppauf\nHut\n",
                  "", "Haus am See\nHau_x\n");
    VLNExtendedDictionary database(u"de_DE", nullptr);
    const struct {
        const char* fragment;
        int mode;
        std::vector<std::string> expected;
    } cases[] = {
        // five case-sensitive rows (the phrase among them) are enough; the phrase is left out
        {"Haus", 0, {"Hausboot", "Haustür", "Hauswand", "Hausarzt"}},
        // one case-sensitive row is too few: the case-insensitive query's rows are used
        {"Trep", 0, {"Treppenhaus", "treppauf"}},
        {"H", 0, {"Ha"}},
        {"haus", 1, {"Rathaus", "Gasthaus", "Treppenhaus"}},
        {"s", 1, {}},
        {"aus", 2, {"Hausboot", "Haustür", "Hauswand", "Hausarzt", "haushalten"}},
        {"Hau_", 0, {"Hau_x"}},
        {"Haus", 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fragment) + " mode " + std::to_string(c.mode));
        EXPECT_EQ(sorted(utf8WordsOf(database.lookUpCompletions_withMode(ns::String(c.fragment), c.mode))), sorted(c.expected));
    }
}

TEST_F(WordDatabaseLookupTests, NextWordsComeFromStoredPhrases) {
    buildDatabase("en", "end\n", "",
                  "at home\nat last\nAt home\nof the world\nof the day\nend of the day\nout of the blue\nthe end\n");
    VLNExtendedDictionary database(u"en_EN", nullptr);
    // From the last row to the first; a repeated word stays where its earliest row puts it.
    EXPECT_EQ(utf8WordsOf(database.lookUpAdjacents1(u"at")), (std::vector<std::string>{"last", "home"}));
    EXPECT_EQ(sorted(utf8WordsOf(database.lookUpAdjacents1(u"of"))), (std::vector<std::string>{"the day", "the world"}));
    // "day" follows "the" in two phrases and is listed once.
    EXPECT_EQ(sorted(utf8WordsOf(database.lookUpAdjacents2(u"the"))), (std::vector<std::string>{"blue", "day", "world"}));
    EXPECT_EQ(sorted(utf8WordsOf(database.lookUpAdjacents2(u"of"))), (std::vector<std::string>{"the blue", "the day"}));
    EXPECT_TRUE(database.lookUpAdjacents1(u"o_").empty());

    VLNDictionaryEntry entry(ns::String(u"bother the cat"));  // the first "the" hides in "bother"
    VLNExtendedDictionary::modifyEntry_forAdjacentTo(entry, u"THE");
    EXPECT_EQ(*entry.pWord(), u"r the cat");
}

// The words inside phrases are answered from memory: the answer is the one the
// file's LIKE "%_ word _%" gives, and a phrase written later is seen at once.
TEST_F(WordDatabaseLookupTests, WordsInsidePhrasesAnswerAsTheFileDoes) {
    buildDatabase("de", "Ende\n", "",
                  "vor über dem Tal\nvor Über dem Berg\nhin und her und zurück\nund dann\nsie  und  er\n"
                  "rein in\na_b o_ d e\nMORGEN UND abend\n");
    VLNExtendedDictionary database(u"de_DE", nullptr, databasePath("de"), false);
    const struct {
        const char* word;
        std::vector<std::string> following;
    } cases[] = {
        {"über", {"dem Tal"}},  // letters beyond A to Z keep their case
        {"Über", {"dem Berg"}},
        {"und", {"abend", "er", "her und zurück"}},  // any case of A to Z, double spaces, once per phrase
        {"o_", {"d e"}},                            // the word's own wildcards are plain characters
        {"in", {}},                                 // last words have nothing after them
        {"hin", {}},                                // first words have nothing before them
        {"dann", {}},
    };
    auto ids = [](const VLNDictionaryEntries& entries) {
        std::vector<std::int32_t> out;
        for (const auto& e : entries) out.push_back(e->pExtDBIndex());
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const ns::String word(c.word);
        const auto found = database.lookUpAdjacents2(word);
        EXPECT_EQ(sorted(utf8WordsOf(found)), sorted(c.following));
        const ns::String pattern = ns::String(u"%_ ").stringByAppendingString(VLNExtendedDictionary::escapeLikePattern(word))
                                       .stringByAppendingString(u" _%");
        EXPECT_EQ(ids(found), ids(database.queryWord_caseSensitive(pattern, false)));
    }
    VLNDictionaryEntry added(ns::String(u"nach und nach"));
    ASSERT_TRUE(database.insertWord(added));
    EXPECT_EQ(sorted(utf8WordsOf(database.lookUpAdjacents2(u"und"))), (std::vector<std::string>{"abend", "er", "her und zurück", "nach"}));
}

TEST_F(WordDatabaseLookupTests, CorrectionsBySoundThenLengthWithoutDuplicates) {
    buildDatabase("en", "Robert\nRupert\nRobin\nrabbit\nrobot\nRob\nRoberta\nrobbery\n");
    VLNExtendedDictionary database(u"en_EN", nullptr);
    // r163 by sound (Roberta too, whatever its length), then the other words of 4 to 6 letters.
    const auto found = utf8WordsOf(database.lookUpSuggestions(u"Robrt"));
    EXPECT_EQ(found, (std::vector<std::string>{"Robert", "Rupert", "Roberta", "Robin", "rabbit", "robot"}));
    EXPECT_TRUE(database.lookUpSuggestions(u"R").empty());
    EXPECT_TRUE(database.lookUpSuggestions(u"").empty());
}

TEST_F(WordDatabaseLookupTests, CorrectionsSeeWordsWrittenAndRemovedLater) {
    buildDatabase("en", "Robert\nrabbit\n");
    VLNExtendedDictionary database(u"en_EN", nullptr, databasePath("en"), false);
    EXPECT_EQ(sorted(utf8WordsOf(database.lookUpSuggestions(u"Robrt"))), (std::vector<std::string>{"Robert", "rabbit"}));
    VLNDictionaryEntry added(ns::String(u"rebut"));
    ASSERT_TRUE(database.insertWord(added));
    EXPECT_EQ(sorted(utf8WordsOf(database.lookUpSuggestions(u"Robrt"))), (std::vector<std::string>{"Robert", "rabbit", "rebut"}));
    ASSERT_TRUE(database.deleteWordID(static_cast<std::uint32_t>(added.pExtDBIndex())));
    EXPECT_EQ(sorted(utf8WordsOf(database.lookUpSuggestions(u"Robrt"))), (std::vector<std::string>{"Robert", "rabbit"}));
}

TEST_F(WordDatabaseLookupTests, RawIdListsInTheirOrder) {
    buildDatabase("de", "Haus\nGebäude\nHeim\n", "UTF-8\nhaus|1\n-|Gebäude|Heim (geh.)\n");
    VLNExtendedDictionary database(u"de_DE", nullptr);
    EXPECT_TRUE(database.lookUpRawWordIDList_extendedResult_displayAppendix(u";", false, std::nullopt).empty());
    EXPECT_TRUE(database.lookUpRawWordIDList_extendedResult_displayAppendix(u";;", false, std::nullopt).empty());

    auto ids = database.lookUpWordStrict(u"Haus")->pExtDBRawSynonyms();
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, u";2;3;");
    auto related = database.lookUpRawWordIDList_extendedResult_displayAppendix(u";3;99;2;", false, ns::String(u" (syn)"));
    EXPECT_EQ(utf8WordsOf(related), (std::vector<std::string>{"Heim", "Gebäude"}));
    EXPECT_EQ(related[0]->getDisplayWord(), u"Heim (syn)");
    EXPECT_FALSE(related[0]->pExtDBRawSynonyms());

    auto extended = database.lookUpRawWordIDList_extendedResult_displayAppendix(u";1;", true, std::nullopt);
    ASSERT_EQ(extended.size(), 1u);
    EXPECT_EQ(*extended[0]->pExtDBRawSynonyms(), u";2;3;");
    EXPECT_FALSE(extended[0]->pDisplay());
}

}  // namespace
