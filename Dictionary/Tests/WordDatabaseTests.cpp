// Opening, damaged files, connection settings, statement runners and the
// writing side of the word database.
#include "Dictionary/Tests/WordDatabaseFixture.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"

#include "Platform/Data/SQLiteDatabase.hpp"
#include "Platform/UI/Device.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace {

using ::testing::StartsWith;

// Each test builds a small word list with the fixture, opens a VLNExtendedDictionary on it and
// compares results, and often the exact log lines, with fixed values. The log gathers everything
// since the test began, so tests that compare later lines clear it just before the step they
// examine. Word ids follow the order of the list: in "Haus\nBaum\n" Haus gets 1 and Baum 2.
// Writing tests open a copy through the constructor's path argument and pass false as the last
// argument; the others use the built file.
class WordDatabaseTests : public WordDatabaseTest {
protected:
    // A read-write copy of the German database, as maintenance works on one.
    ns::String writableCopy() {
        // The name is fixed and copy_file throws when the target exists, so a sandbox can hold one
        // copy. The German database must be built before this call.
        const ns::String copy = ns::String(sandboxHome() + "/copy.zvb");
        std::filesystem::copy_file(databasePath("de").UTF8String(), copy.UTF8String());
        return copy;
    }
};

TEST_F(WordDatabaseTests, MissingFileLeavesAnObjectThatFindsNothing) {
    VLNExtendedDictionary database(u"de_DE", nullptr);
    EXPECT_FALSE(database.isOpen());
    EXPECT_EQ(log().lines(), std::vector<std::string>{"SQLite: Failed to open Word DB 'WordDB_DE.zvb'. File not found!"});
    EXPECT_EQ(database.lookUpWord(u"Haus"), nullptr);
    EXPECT_TRUE(database.lookUpCompletions_withMode(u"Ha", 0).empty());
    EXPECT_TRUE(database.lookUpSuggestions(u"Haus").empty());
    EXPECT_TRUE(database.lookUpAdjacents1(u"Haus").empty());
    EXPECT_TRUE(database.lookUpRawWordIDList_extendedResult_displayAppendix(u";1;", true, std::nullopt).empty());
    // SELECT 1 needs no table, so it is the lack of a connection that makes both runners fail
    // here.
    EXPECT_FALSE(database.executeSQL_logResult(u"SELECT 1", true));
    EXPECT_FALSE(database.executeSQLWithNumberResult(u"SELECT 1"));
    EXPECT_EQ(log().lines().size(), 1u);  // the runners fail without logging
}

TEST_F(WordDatabaseTests, DamagedFilesOpenAsNoDatabase) {
    buildDatabase("en", "city\ncat\ndog\n");
    std::ifstream built(databasePath("en").UTF8String(), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
    // Over 4096 bytes means that the truncated case keeps more than 2048, including SQLite's
    // 100-byte header. It therefore tests missing pages and not merely an unreadable start.
    ASSERT_GT(good.size(), 4096u);

    const std::string wrongSchema = sandboxHome() + "/other.sqlite";
    {
        // The inner block lets the handle go before the file is read back below.
        auto other = cd::SQLiteDatabase::open(wrongSchema, true, nullptr);
        ASSERT_TRUE(other->execute("CREATE TABLE Other(x)", nullptr));
    }
    std::ifstream schemaFile(wrongSchema, std::ios::binary);
    const std::string schemaBytes((std::istreambuf_iterator<char>(schemaFile)), std::istreambuf_iterator<char>());

    // The cases fail at different depths. SQLite itself accepts an empty file as a database
    // without tables, and the wrong schema is a valid file that only lacks the expected tables, so
    // a successful SQLite open is not enough for isOpen.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not SQLite", "city\ncat\ndog\n"},
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"wrong schema", schemaBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the dictionary opens it. Truncating removes what the previous case left behind.
        std::ofstream(databasePath("en").UTF8String(), std::ios::binary | std::ios::trunc) << c.bytes;
        log().clear();
        VLNExtendedDictionary database(u"en_EN", nullptr);
        EXPECT_FALSE(database.isOpen());
        // This has to be an ASSERT, because the next line indexes the first entry.
        ASSERT_EQ(log().lines().size(), 1u);
        EXPECT_THAT(log().lines()[0], StartsWith("SQLite: Failed to open Word DB 'WordDB_EN.zvb'. "));
        EXPECT_EQ(database.lookUpWord(u"city"), nullptr);
        EXPECT_TRUE(database.lookUpSuggestions(u"cyty").empty());
    }
}

TEST_F(WordDatabaseTests, MemoryWarningsStepThroughTheCacheSettings) {
    buildDatabase("de", "Haus\n");
    VLNExtendedDictionary database(u"de_DE", nullptr);
    ASSERT_TRUE(database.isOpen());
    EXPECT_TRUE(database.pUsingExtendedCaches());
    EXPECT_EQ(database.executeSQLWithNumberResult(u"PRAGMA cache_size;"), 10000);
    EXPECT_EQ(database.executeSQLWithNumberResult(u"PRAGMA temp_store;"), 2);  // memory
    EXPECT_EQ(database.executeSQLWithNumberResult(u"PRAGMA synchronous;"), 0);

    // The two flags hold the progress: the first warning shrinks the cache from 10000 to 250 and
    // sets pSecondMemoryWarning, and the second moves temporary storage to file and clears that
    // flag again.
    database.handleMemoryWarning();
    EXPECT_EQ(database.executeSQLWithNumberResult(u"PRAGMA cache_size;"), 250);
    EXPECT_FALSE(database.pUsingExtendedCaches());
    EXPECT_TRUE(database.pSecondMemoryWarning());
    EXPECT_EQ(database.executeSQLWithNumberResult(u"PRAGMA temp_store;"), 2);

    database.handleMemoryWarning();
    EXPECT_EQ(database.executeSQLWithNumberResult(u"PRAGMA temp_store;"), 1);  // file
    EXPECT_FALSE(database.pSecondMemoryWarning());

    database.handleMemoryWarning();  // only shrinks from now on
    EXPECT_EQ(database.executeSQLWithNumberResult(u"PRAGMA cache_size;"), 250);
    EXPECT_EQ(database.executeSQLWithNumberResult(u"PRAGMA temp_store;"), 1);
    EXPECT_NE(database.lookUpWord(u"Haus"), nullptr);
}

TEST_F(WordDatabaseTests, OldDevicesGetTheSmallCacheAndRowCap) {
    std::string list;
    // 26 * 26 * 5 gives 3380 words. The number has to lie between the two row caps, 3000 and 9000,
    // so that the same query is complete on one device and cut on the other.
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            for (char c = 'a'; c <= 'e'; ++c) list += std::string("qu") + a + b + c + "\n";  // 3380 words of 5 letters
    buildDatabase("en", list);
    {
        VLNExtendedDictionary fast(u"en_EN", nullptr);
        EXPECT_EQ(fast.queryWordLengthFrom_to(5, 5).size(), 3380u);
        // The cap is read directly because 3380 rows are too few to reach it.
        EXPECT_EQ(fast.lengthQueryRowCap(), 9000);
    }
    ui::DeviceProfile old = ui::DeviceProfile::phone();
    old.modelIdentifier = u"iPhone7,2";
    // The profile is switched before the second dictionary is constructed, so its cache size and
    // its row cap both come from the old device.
    useProfile(old);
    VLNExtendedDictionary slow(u"en_EN", nullptr);
    EXPECT_EQ(slow.queryWordLengthFrom_to(5, 5).size(), 3000u);
    EXPECT_EQ(slow.executeSQLWithNumberResult(u"PRAGMA cache_size;"), 500);
}

TEST_F(WordDatabaseTests, StatementRunnerPrintsRowsAndLogsErrors) {
    buildDatabase("de", "Haus\nBaum\n");
    VLNExtendedDictionary database(u"de_DE", nullptr);
    log().clear();
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(database.executeSQL_logResult(u"SELECT wid, wwo, NULL FROM Words ORDER BY wid", true));
    // Columns are separated by a comma and a tab, the last one has no comma after it, and an SQL
    // NULL is printed as a word.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1,\tHaus,\tNULL\n2,\tBaum,\tNULL\n");
    EXPECT_EQ(log().lines(), std::vector<std::string>{"executeSQL 'SELECT wid, wwo, NULL FROM Words ORDER BY wid'"});

    log().clear();
    EXPECT_FALSE(database.executeSQL_logResult(u"SELECT * FROM Nope", false));
    EXPECT_EQ(log().lines(), std::vector<std::string>{"SQLite exec error: 'no such table: Nope' for statement 'SELECT * FROM Nope'"});
    // A valid statement without rows gives no number, just as a failed one does; callers can't
    // tell the two apart by the result.
    EXPECT_FALSE(database.executeSQLWithNumberResult(u"SELECT wid FROM Words WHERE wid > 99"));
}

TEST_F(WordDatabaseTests, ReadOnlyDatabaseRefusesInsertAndDelete) {
    buildDatabase("de", "Haus\nBaum\n");
    VLNExtendedDictionary database(u"de_DE", nullptr);
    VLNDictionaryEntry entry(ns::String(u"Mobilfunk"));
    EXPECT_FALSE(database.insertWord(entry));
    // A refused insert must leave the entry's index at -1, or the entry would claim a row that
    // doesn't exist.
    EXPECT_EQ(entry.pExtDBIndex(), -1);
    EXPECT_FALSE(database.deleteWordID(1));
    EXPECT_NE(database.queryWordID(1), nullptr);
    EXPECT_EQ(database.executeSQLWithNumberResult(u"SELECT count(*) FROM Words"), 2);
}

TEST_F(WordDatabaseTests, NextFreeIdStartsAt300000AndCountsUpWithoutAsking) {
    buildDatabase("de", "Haus\nBaum\n");
    VLNExtendedDictionary database(u"de_DE", nullptr, writableCopy(), false);
    // 120000 is now the highest id in the table but lies below 300000, so it must not move the
    // start of the new ids.
    ASSERT_TRUE(database.executeSQL_logResult(u"INSERT INTO Words VALUES (120000, 'Zebra', 0, '', '')", false));
    EXPECT_EQ(database.getNextFreeWordID(), 300000);
    ASSERT_TRUE(database.executeSQL_logResult(u"INSERT INTO Words VALUES (300001, 'Kuh', 0, '', '')", false));
    // Id 300000 was handed out but never inserted, and 300001 is already taken by the statement
    // above. The answer is still 300000 + 1, so an id counts as used once it has been returned,
    // and rows added by plain SQL go unnoticed.
    EXPECT_EQ(database.getNextFreeWordID(), 300001);  // remembered, not asked again

}

TEST_F(WordDatabaseTests, NextFreeIdIsNilWhenARelatedListNamesIt) {
    buildDatabase("de", "Haus\n");
    VLNExtendedDictionary database(u"de_DE", nullptr, writableCopy(), false);
    // No row has id 300000, yet the list of Haus names it. A new word with that id would at once
    // appear as related to Haus.
    ASSERT_TRUE(database.executeSQL_logResult(u"UPDATE Words SET wsw = ';300000;' WHERE wid = 1", false));
    EXPECT_FALSE(database.getNextFreeWordID());
}

TEST_F(WordDatabaseTests, InsertAndDeleteOnAWritableCopy) {
    buildDatabase("de", "Haus\nBaum\n");
    VLNExtendedDictionary database(u"de_DE", nullptr, writableCopy(), false);
    VLNDictionaryEntry entry(ns::String(u"Mobilfunk"));
    entry.setPExtDBRawSynonyms(ns::String(u";1;"));
    log().clear();
    ASSERT_TRUE(database.insertWord(entry));
    // The insert writes the new id back into the entry passed in; the row is then read again by
    // that id to check what was stored.
    EXPECT_EQ(entry.pExtDBIndex(), 300000);
    EXPECT_EQ(log().lines(), std::vector<std::string>{"Inserted 'Mobilfunk' to DB index 300000"});
    auto row = database.queryWordIDExt(300000);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(*row->pExtDBRawSynonyms(), u";1;");
    // The insert computes the wss column itself. It has to equal the code the dictionary computes
    // for the same word, or a search by sound would miss inserted words.
    EXPECT_EQ(database.executeSQLWithNumberResult(u"SELECT wss FROM Words WHERE wid = 300000"),
              database.getSoundex_debug(u"Mobilfunk", false));

    EXPECT_TRUE(database.deleteWordID(300000));
    EXPECT_EQ(database.queryWordID(300000), nullptr);
    EXPECT_TRUE(database.deleteWordID(424242));  // nothing to delete still ran
}

TEST_F(WordDatabaseTests, CloseAndDestructionAreLogged) {
    buildDatabase("de", "Haus\n");
    {
        VLNExtendedDictionary database(u"de_DE", nullptr);
        database.closeDB();
        EXPECT_FALSE(database.isOpen());
        EXPECT_EQ(database.lookUpWord(u"Haus"), nullptr);
        // Clearing as the last step of the block drops the lines of opening and closing, so what
        // remains comes from the destructor alone.
        log().clear();
    }
    EXPECT_EQ(log().lines(), std::vector<std::string>{"VLNExtendedDictionary dealloc for 'de_DE'"});
}

TEST_F(WordDatabaseTests, LanguageAndPath) {
    VLNExtendedDictionary database(u"en_EN", nullptr);
    // Only the language part counts: en_US matches a dictionary opened as en_EN.
    EXPECT_TRUE(database.isLanguage(u"en_US"));
    EXPECT_FALSE(database.isLanguage(u"de_DE"));
    // The path follows the argument, not the language the object was opened with.
    EXPECT_EQ(database.getDBPath(u"de_DE"), resourceFolder().stringByAppendingPathComponent(u"WordDB_DE.zvb"));
    // Without the C++ escapes, a\b%c_d becomes a\\b\%c\_d. SQLite has no default escape character,
    // so such a pattern works only in a LIKE with a matching ESCAPE clause.
    EXPECT_EQ(VLNExtendedDictionary::escapeLikePattern(u"a\\b%c_d"), u"a\\\\b\\%c\\_d");
}

}  // namespace
