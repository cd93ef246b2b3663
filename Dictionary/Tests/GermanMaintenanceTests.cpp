// Maintenance routines of the German word database: they write only to a
// copy, count only deletes that ran, and say when they ran dry.
#include "Dictionary/Tests/WordDatabaseFixture.hpp"
#include "Dictionary/WordDatabase/VLNExtendedGermanDictionary.hpp"

#include "Toolkit/Text/NSString+NYXAdditions_Hyphenation.hpp"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using ::testing::Contains;
using ::testing::IsSupersetOf;
using ::testing::Not;

// The syllables of the words below, as the German patterns give them.
class FixedSyllables final : public NSString_NYXAdditions::HyphenationSource {
public:
    bool isOfferedForLocale(const ns::Locale&) const override { return true; }
    ns::Integer locationBeforeIndex(const ns::String& text, ns::Integer index, ns::Range,
                                    const ns::Locale&) const override {
        static const std::map<ns::String, std::vector<ns::Integer>> points = {
            {u"Haustür", {4}}, {u"Arbeitszimmer", {2, 7, 10}}, {u"Mobilfunk", {2, 5}}, {u"Anwaltschaft", {2, 6}},
            {u"Anwaltschaften", {2, 6, 11}}, {u"Arbeit", {2}}, {u"Zimmer", {3}}};
        const auto found = points.find(text);
        if (found == points.end()) return ns::NotFound;
        ns::Integer best = ns::NotFound;
        for (ns::Integer p : found->second)
            if (p < index) best = p;
        return best;
    }
};

class GermanMaintenanceTests : public WordDatabaseTest {
protected:
    void SetUp() override {
        WordDatabaseTest::SetUp();
        NSString_NYXAdditions::setHyphenationSource(std::make_shared<FixedSyllables>());
        buildDatabase("de", "Haus\nTür\nHaustür\nArbeit\nZimmer\nArbeitszimmer\n",
                      "UTF-8\narbeitszimmer|1\n-|Büro\n");
    }
    void TearDown() override {
        NSString_NYXAdditions::setHyphenationSource(nullptr);
        WordDatabaseTest::TearDown();
    }
    std::int32_t rowsIn(const ns::String& path) {
        VLNExtendedDictionary database(u"de_DE", nullptr, path, true);
        return database.executeSQLWithNumberResult(u"SELECT count(*) FROM Words").value_or(-1);
    }
};

TEST_F(GermanMaintenanceTests, ReadOnlyRunIsADryRun) {
    VLNExtendedGermanDictionary german(u"de_DE", nullptr);
    log().clear();
    german.deleteAllTokenizableWOSynonyms();
    EXPECT_THAT(log().lines(), IsSupersetOf({"Haustür (3)", "Wörter untersucht  : 7", "Hauptworte gefunden: 7",
                                             "Sind Komposita     : 2", "davon ohne Synonyme: 0",
                                             "Einsparung netto   : 0.0 KB",
                                             "dry run: the database is read-only; 1 compounds without synonyms were "
                                             "left in place"}));
    EXPECT_NE(german.queryWordID(3), nullptr);
    EXPECT_EQ(rowsIn(databasePath("de")), 7);
}

TEST_F(GermanMaintenanceTests, CopyLosesCompoundsWithoutSynonymsAndTheShippedFileStays) {
    const ns::String copyPath = ns::String(sandboxHome() + "/maintenance.zvb");
    ns::ErrorPtr error;
    auto german = VLNExtendedGermanDictionary::openMaintenanceCopy(u"de_DE", std::nullopt, copyPath, &error);
    ASSERT_TRUE(german) << error->localizedDescription().UTF8String();
    log().clear();
    german->deleteAllTokenizableWOSynonyms();
    const auto lines = log().lines();
    EXPECT_THAT(lines, IsSupersetOf({"Inserted 'Mobilfunk' to DB index 300000", "Haustür (3)", "davon ohne Synonyme: 1",
                                     "Einsparung netto   : 0.0 KB"}));
    EXPECT_THAT(lines, Not(Contains(::testing::HasSubstr("dry run"))));
    EXPECT_EQ(german->queryWordID(3), nullptr);
    EXPECT_NE(german->queryWordID(6), nullptr);  // Arbeitszimmer has a related entry
    EXPECT_NE(german->lookUpWordStrict(u"Anwaltschaft"), nullptr);
    german.reset();
    EXPECT_EQ(rowsIn(databasePath("de")), 7);
    EXPECT_EQ(rowsIn(copyPath), 7 - 1 + 3);

    EXPECT_FALSE(VLNExtendedGermanDictionary::openMaintenanceCopy(u"de_DE", std::nullopt, databasePath("de"), &error));
}

TEST_F(GermanMaintenanceTests, CheckListNamesWordsThatDoNotSplit) {
    VLNExtendedGermanDictionary german(u"de_DE", nullptr);
    german.setPCheckListPath(writeFile("check.txt", "Haustür 12\nMobilfunk x\nArbeitszimmer\n"));
    log().clear();
    german.deleteAllTokenizableWOSynonyms_CheckDeleted();
    EXPECT_THAT(log().lines(), Contains("Mobilfunk"));
    EXPECT_THAT(log().lines(), Not(Contains("Haustür")));
}

}  // namespace
