// The builder: schema, row order and codes, the rules for lists and
// thesauri, subsets and samples, and failures that leave nothing behind.
#include "Dictionary/Tests/WordDatabaseFixture.hpp"
#include "Dictionary/WordFiles/VLNDictionaryErrors.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"
#include "Dictionary/WordFiles/VLNSoundexCoder.hpp"

#include "Platform/Data/SQLiteDatabase.hpp"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using ::testing::HasSubstr;

class WordDatabaseBuilderTests : public WordDatabaseTest {
protected:
    // Every row as "wid|wwo|wss|wsw|wrn", in wid order.
    std::vector<std::string> dump(const ns::String& path) {
        auto database = cd::SQLiteDatabase::open(path.UTF8String(), false, nullptr);
        auto rows = database->prepare("SELECT wid, wwo, wss, wsw, wrn FROM Words ORDER BY wid", nullptr);
        std::vector<std::string> out;
        while (rows->step(nullptr))
            out.push_back(std::to_string(rows->integerAt(0)) + "|" + rows->stringAt(1).UTF8String() + "|" +
                          std::to_string(rows->integerAt(2)) + "|" + rows->stringAt(3).UTF8String() + "|" +
                          rows->stringAt(4).UTF8String());
        return out;
    }
    // Sorted because a directory iterator promises no order. Inputs made by writeFile() lie one
    // folder up, so the list shows just what a build left behind.
    std::vector<std::string> folder() {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(resourceFolder().UTF8String()))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(WordDatabaseBuilderTests, SchemaIndexesAndRowsInOrder) {
    const auto report = buildDatabase("en", "Robert\ncity\n");
    EXPECT_EQ(report.rows, 2u);
    auto database = cd::SQLiteDatabase::open(databasePath("en").UTF8String(), false, nullptr);
    auto schema = database->prepare("SELECT name, sql FROM sqlite_master ORDER BY name", nullptr);
    std::vector<std::string> objects;
    while (schema->step(nullptr)) objects.push_back(schema->stringAt(0).UTF8String() + ": " + schema->stringAt(1).UTF8String());
    // Names sort by byte, capitals first. The last object is the index SQLite makes itself for
    // UNIQUE on wid; it has no SQL text, hence nothing after the colon.
    EXPECT_EQ(objects, (std::vector<std::string>{
                           "Words: CREATE TABLE Words(wid INTEGER NOT NULL UNIQUE, wwo TEXT NOT NULL, wss INTEGER NOT "
                           "NULL, wsw TEXT NOT NULL DEFAULT '', wrn TEXT NOT NULL DEFAULT '')",
                           "WordsSoundex: CREATE INDEX WordsSoundex ON Words(wss)",
                           "WordsWord: CREATE INDEX WordsWord ON Words(wwo)",
                           "WordsWordNoCase: CREATE INDEX WordsWordNoCase ON Words(wwo COLLATE NOCASE)",
                           "sqlite_autoindex_Words_1: ",
                       }));
    schema.reset();
    // Robert's code is written out as 163, the digits Soundex gives for b, r and t, which pins the
    // number itself; city is compared with what the coder answers.
    const VLNSoundexCoder coder(u"en_US");
    EXPECT_EQ(dump(databasePath("en")),
              (std::vector<std::string>{"1|Robert|163||", "2|city|" + std::to_string(coder.getSoundex_debug(u"city", false)) + "||"}));
    EXPECT_EQ(report.bytes, std::filesystem::file_size(databasePath("en").UTF8String()));
    EXPECT_EQ(folder(), std::vector<std::string>{"WordDB_EN.zvb"});  // no temporary file left
}

TEST_F(WordDatabaseBuilderTests, WordListRules) {
    const std::string overlong(5000, 'x');
    // One letter above the limit, while the 200 letters of z below sit exactly at it, so the two
    // lines fix the boundary from both sides.
    const std::string tooLongWord(201, 'y');
    const auto report = buildDatabase("en", "cat\ncat's\nR2D2\n" + overlong + "\nbad\xff\xfe\n" + tooLongWord +
                                                "\n\n  dog \r\ncat\n" + std::string(200, 'z') + "\n");
    // Ten lines go in: 3 become rows, 2 are dropped and 3 skipped. The blank line and the second
    // "cat" appear in no count. Blanks and the carriage return around "dog" do not make it a
    // malformed line.
    EXPECT_EQ(dump(databasePath("en")).size(), 3u);  // cat, dog and the word of 200 letters; "cat" once
    EXPECT_EQ(report.rows, 3u);
    EXPECT_EQ(report.droppedWords, 2u);  // the possessive and the word with digits
    EXPECT_EQ(report.skippedLines, 3u);  // the overlong line, the malformed one, the word over 200 units
}

TEST_F(WordDatabaseBuilderTests, ThesaurusGivesRelatedIdsAndPhrases) {
    const auto report = buildDatabase("de", "Haus\nHeim\nGebäude\n",
                                      "UTF-8\n"
                                      "haus|2\n"
                                      "-|Haus (Hauptform)|Eigenheim|Heim|Behausung (ugs.)|Gebäude (Oberbegriff)\n"
                                      "-|Familie|Haus...|eigenes Dach über dem Kopf|Jahr 2000\n"
                                      "haus|1\n"
                                      "-|Heim|Bleibe\n"
                                      "eigenes heim|1\n"
                                      "-|(sich) ein Zuhause schaffen|Haus\n");
    // Ids follow first use: the list gives 1 to 3, then each new term takes the next one. The key
    // "haus" finds the row Haus without regard to case. Its own name among the terms is left out,
    // and the others keep their order: 4, 2, 5, 3 from the first line, 6 and 7 from the second.
    // The repeated key adds 8 to the same list, where Heim already stands.
    EXPECT_EQ(dump(databasePath("de")),
              (std::vector<std::string>{
                  "1|Haus|" + std::to_string(VLNSoundexCoder(u"de_DE").getSoundex_debug(u"Haus", false)) +
                      "|;4;2;5;3;6;7;8;|",
                  "2|Heim|" + std::to_string(VLNSoundexCoder(u"de_DE").getSoundex_debug(u"Heim", false)) + "||",
                  "3|Gebäude|" + std::to_string(VLNSoundexCoder(u"de_DE").getSoundex_debug(u"Gebäude", false)) + "||",
                  "4|Eigenheim|" + std::to_string(VLNSoundexCoder(u"de_DE").getSoundex_debug(u"Eigenheim", false)) + "||",
                  "5|Behausung|" + std::to_string(VLNSoundexCoder(u"de_DE").getSoundex_debug(u"Behausung", false)) + "||",
                  "6|Familie|" + std::to_string(VLNSoundexCoder(u"de_DE").getSoundex_debug(u"Familie", false)) + "||",
                  "7|eigenes Dach über dem Kopf|" +
                      std::to_string(VLNSoundexCoder(u"de_DE").getSoundex_debug(u"eigenes Dach über dem Kopf", false)) + "||",
                  "8|Bleibe|" + std::to_string(VLNSoundexCoder(u"de_DE").getSoundex_debug(u"Bleibe", false)) + "||",
                  "9|eigenes heim|" + std::to_string(VLNSoundexCoder(u"de_DE").getSoundex_debug(u"eigenes heim", false)) +
                      "|;10;1;|",
                  "10|ein Zuhause schaffen|" +
                      std::to_string(VLNSoundexCoder(u"de_DE").getSoundex_debug(u"ein Zuhause schaffen", false)) + "||",
              }));
    EXPECT_EQ(report.rows, 10u);
    // The phrases are rows 7, 9 and 10. A key without a row, like "eigenes heim", gets one before
    // its synonyms do, so it is 9 and its new synonym 10.
    EXPECT_EQ(report.phrases, 3u);
    // Seven ids in the list of Haus and two in that of "eigenes heim". Links go one way: Haus
    // lists Heim, but Heim lists nothing.
    EXPECT_EQ(report.links, 9u);
    EXPECT_EQ(report.droppedWords, 2u);  // "Haus..." and "Jahr 2000"
}

TEST_F(WordDatabaseBuilderTests, EnglishAntonymsAreNoSynonyms) {
    // The rows are good 1, bad 2 and fine 3. The note in brackets decides: fine is linked without
    // its "similar term", while "antonym" keeps bad out, so the list holds 3 and not 2.
    buildDatabase("en", "good\nbad\nfine\n", "UTF-8\ngood|1\n(adj)|fine (similar term)|bad (antonym)\n");
    VLNExtendedDictionary database(u"en_EN", nullptr);
    EXPECT_EQ(*database.lookUpWordStrict(u"good")->pExtDBRawSynonyms(), u";3;");
}

TEST_F(WordDatabaseBuilderTests, SubsetAndSample) {
    const ns::String list = writeFile("list.txt", "Haus\nhausen\nBaum\nHausboot\nApfel\nBirne\nKirsche\nPflaume\n");
    const ns::String thesaurus = writeFile("th.dat", "UTF-8\nhaus|1\n-|Heim|Gebäude\nbaum|1\n-|Gehölz\n");
    VLNWordDatabaseBuildOptions options;
    options.language = u"de_DE";
    options.wordListPath = list;
    options.thesaurusPath = thesaurus;
    // The prefix matches without regard to case, so Haus, hausen and Hausboot stay. Their
    // thesaurus entry still brings in Heim and Gebäude, which lack the prefix; the entry of baum
    // is left out together with its word, and so is Gehölz.
    options.subsetPrefixes = {u"haus"};
    options.outputPath = databasePath("de");
    ns::ErrorPtr error;
    ASSERT_TRUE(VLNWordDatabaseBuilder::build(options, &error));
    std::vector<std::string> names;
    // Leaves id and word: the inner find gives the first bar, and the outer one starts behind it
    // to reach the second, where the row is cut.
    for (const auto& row : dump(databasePath("de"))) names.push_back(row.substr(0, row.find('|', row.find('|') + 1)));
    EXPECT_EQ(names, (std::vector<std::string>{"1|Haus", "2|hausen", "3|Hausboot", "4|Heim", "5|Gebäude"}));

    // The same options serve again, so the prefix has to go before a sample can come from the
    // whole list.
    options.subsetPrefixes.clear();
    options.sampleSize = 3;
    options.seed = 7;
    ASSERT_TRUE(VLNWordDatabaseBuilder::build(options, &error));
    const auto first = dump(databasePath("de"));
    ASSERT_TRUE(VLNWordDatabaseBuilder::build(options, &error));
    EXPECT_EQ(dump(databasePath("de")), first);
    // Counts sampled words that are no thesaurus key: "|;" marks a row with a synonym list, and
    // the three names are synonyms. The bound of 2 holds while at most one of the keys Haus and
    // Baum is drawn.
    std::size_t fromList = 0;
    for (const auto& row : first)
        if (row.find("|;") == std::string::npos && row.find("Heim") == std::string::npos &&
            row.find("Gebäude") == std::string::npos && row.find("Gehölz") == std::string::npos)
            ++fromList;
    EXPECT_GE(fromList, 2u);
    EXPECT_LE(first.size(), 3u + 3u);  // three words and at most the synonyms of a sampled key
}

TEST_F(WordDatabaseBuilderTests, FailuresLeaveNoOutputAndKeepAnOldOne) {
    // A good database is in place first, so each failing build has something it could damage.
    buildDatabase("de", "Haus\n");
    const auto before = dump(databasePath("de"));
    const ns::String list = writeFile("list.txt", "Baum\n");
    const struct {
        const char* name;
        const char* language;
        std::string list;
        std::string thesaurus;
        std::string output;
        VLNWordDatabaseErrorCode code;
        const char* message;
    } cases[] = {
        {"unknown language", "xx", list.UTF8String(), "", "", VLNWordDatabaseErrorUnknownLanguage, "unknown language: xx"},
        {"unreadable list", "de", sandboxHome() + "/missing.txt", "", "", VLNWordDatabaseErrorUnreadable, "cannot read"},
        {"broken thesaurus", "de", list.UTF8String(), "UTF-8\nbaum|2\n-|Gehölz\nwald\n", "", VLNWordDatabaseErrorFormat,
         "thesaurus line 4"},
        {"missing folder", "de", list.UTF8String(), "", sandboxHome() + "/nowhere/WordDB_DE.zvb",
         VLNWordDatabaseErrorOutputFolder, "output folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VLNWordDatabaseBuildOptions options;
        options.language = ns::String(c.language);
        options.wordListPath = ns::String(c.list);
        if (!c.thesaurus.empty()) options.thesaurusPath = writeFile("broken.dat", c.thesaurus);
        options.outputPath = c.output.empty() ? databasePath("de") : ns::String(c.output);
        ns::ErrorPtr error;
        EXPECT_FALSE(VLNWordDatabaseBuilder::build(options, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_THAT(error->localizedDescription().UTF8String(), HasSubstr(c.message));
        EXPECT_EQ(dump(databasePath("de")), before);
        EXPECT_EQ(folder(), std::vector<std::string>{"WordDB_DE.zvb"});
    }
    // A missing output folder is an error; the build does not create it.
    EXPECT_FALSE(std::filesystem::exists(sandboxHome() + "/nowhere"));
}

TEST_F(WordDatabaseBuilderTests, GermanSubsetOfTheInstalledPackages) {
    // Debian's German word list and thesaurus (scripts/packages.txt).
    VLNWordDatabaseBuildOptions options;
    options.language = u"de";
    options.wordListPath = u"/usr/share/dict/ngerman";
    options.thesaurusPath = ns::String(u"/usr/share/mythes/th_de_DE_v2.dat");
    options.subsetPrefixes = {u"Arbeit", u"Zimmer", u"Haus"};
    options.outputPath = databasePath("de");
    ns::ErrorPtr error;
    const auto report = VLNWordDatabaseBuilder::build(options, &error);
    // Without the two installed files the build fails and the test stops here. The message is put
    // together only on failure.
    ASSERT_TRUE(report) << error->localizedDescription().UTF8String();
    // Lower bounds, since the exact numbers depend on the installed lists.
    EXPECT_GT(report->rows, 1000u);
    EXPECT_GT(report->links, 100u);

    VLNExtendedDictionary database(u"de_DE", nullptr);
    EXPECT_EQ(database.executeSQLWithNumberResult(u"SELECT count(*) FROM Words"), static_cast<int>(report->rows));
    auto haus = database.lookUpWord(u"HAUS");
    ASSERT_NE(haus, nullptr);
    std::vector<std::string> related;
    // Turns the stored id list of Haus back into entries. The check below asks for a superset, as
    // the installed thesaurus may give more.
    for (const auto& e : database.lookUpRawWordIDList_extendedResult_displayAppendix(*haus->pExtDBRawSynonyms(), false, std::nullopt))
        related.push_back(e->pWord()->UTF8String());
    EXPECT_THAT(related, ::testing::IsSupersetOf({"Gebäude", "Heim", "Eigenheim"}));
}

}  // namespace
