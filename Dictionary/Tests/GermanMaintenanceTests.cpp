// Maintenance routines of the German word database: they write only to a
// copy, count only deletes that ran, and say when they ran dry.
#include "Dictionary/Tests/WordDatabaseFixture.hpp"
#include "Dictionary/WordDatabase/VLNExtendedGermanDictionary.hpp"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using ::testing::Contains;
using ::testing::IsSupersetOf;
using ::testing::Not;

class GermanMaintenanceTests : public WordDatabaseTest {
protected:
    void SetUp() override {
        WordDatabaseTest::SetUp();
        useSyllables({"Haus-tür", "Ar-beits-zim-mer", "Mo-bil-funk", "An-walt-schaft", "An-walt-schaf-ten", "Ar-beit",
                      "Zim-mer"});
        // Gives seven rows: the six listed words and Büro, which comes in through the thesaurus.
        // The tests rely on the order of the list, which makes Haustür ID 3 and Arbeitszimmer ID
        // 6.
        buildDatabase("de", "Haus\nTür\nHaustür\nArbeit\nZimmer\nArbeitszimmer\n",
                      "UTF-8\narbeitszimmer|1\n-|Büro\n");
    }
    // Opens a database object of its own on the file, so the count does not go through the one
    // under test. A query without a number gives -1, which matches no expected count.
    std::int32_t rowsIn(const ns::String& path) {
        VLNExtendedDictionary database(u"de_DE", nullptr, path, true);
        return database.executeSQLWithNumberResult(u"SELECT count(*) FROM Words").value_or(-1);
    }
};

TEST_F(GermanMaintenanceTests, ReadOnlyRunIsADryRun) {
    VLNExtendedGermanDictionary german(u"de_DE", nullptr);
    log().clear();
    german.deleteAllTokenizableWOSynonyms();
    // Haustür and Arbeitszimmer are the two compounds. The count without synonyms stays 0 because
    // it counts deletes that ran; the dry-run line reports the 1 that was found.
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
    // The copy is let go before its rows are counted through a second object.
    german.reset();
    EXPECT_EQ(rowsIn(databasePath("de")), 7);
    // Haustür is gone and three words were inserted, Mobilfunk and Anwaltschaft among them, which
    // makes 9 rows.
    EXPECT_EQ(rowsIn(copyPath), 7 - 1 + 3);

    // The shipped file is refused as the place for its own copy.
    EXPECT_FALSE(VLNExtendedGermanDictionary::openMaintenanceCopy(u"de_DE", std::nullopt, databasePath("de"), &error));
}

TEST_F(GermanMaintenanceTests, CheckListNamesWordsThatDoNotSplit) {
    VLNExtendedGermanDictionary german(u"de_DE", nullptr);
    // What follows the word on a line, a number or an x, is not part of the word. Haustür splits
    // into Haus and Tür, but neither Mobil nor Funk is in the database, so Mobilfunk is logged.
    german.setPCheckListPath(writeFile("check.txt", "Haustür 12\nMobilfunk x\nArbeitszimmer\n"));
    log().clear();
    german.deleteAllTokenizableWOSynonyms_CheckDeleted();
    EXPECT_THAT(log().lines(), Contains("Mobilfunk"));
    EXPECT_THAT(log().lines(), Not(Contains("Haustür")));
}

}  // namespace
