// The corrections' index beside a word database: the rows it hands to the
// correction filter are those of the file's queries that can pass the
// filter, in the file's order, and a changed or damaged index is never read.
#include "Dictionary/Tests/WordDatabaseFixture.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"
#include "Dictionary/WordFiles/VLNCorrectionIndex.hpp"
#include "Platform/Services/TextChecker/SpellingIndexFile.hpp"
#include "Toolkit/Text/NYXFuzzy.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

namespace {

class CorrectionIndexTests : public WordDatabaseTest {
protected:
    // (id, word) of the rows whose fuzzy score reaches the filter's bar, in order.
    static std::vector<std::pair<std::int32_t, std::string>> passing(const VLNDictionaryEntries& rows,
                                                                     const ns::String& word, const ns::String& language) {
        NYXFuzzy fuzzy;
        fuzzy.fastFuzzyComparePrepare_languageFolding(word, language);
        std::vector<std::pair<std::int32_t, std::string>> out;
        for (const auto& row : rows)
            if (fuzzy.fastFuzzyCompare(*row->pWord()) >= 45) out.emplace_back(row->pExtDBIndex(), row->pWord()->UTF8String());
        return out;
    }
    // The index's rows against the file's, for each typed word.
    static void expectTheFilesPassingRows(VLNExtendedDictionary& database, const ns::String& language,
                                          std::initializer_list<const char16_t*> typed) {
        for (const char16_t* word : typed) {
            SCOPED_TRACE(ns::String(word).UTF8String());
            const auto fromFile = database.lookUpSuggestions(word);
            std::vector<double> similarities;
            const auto fromIndex = database.lookUpSuggestions_reachingFuzzy_language(word, 45, language, &similarities);
            EXPECT_LE(fromIndex.size(), fromFile.size());
            EXPECT_EQ(passing(fromIndex, word, language), passing(fromFile, word, language));
            // The similarities the index gives (none where the file answered)
            // are those the filter would work out.
            if (similarities.empty()) continue;
            ASSERT_EQ(similarities.size(), fromIndex.size());
            NYXFuzzy fuzzy;
            fuzzy.fastFuzzyComparePrepare_languageFolding(word, language);
            for (std::size_t i = 0; i < fromIndex.size(); ++i)
                EXPECT_EQ(similarities[i], fuzzy.fastFuzzyCompare(*fromIndex[i]->pWord())) << fromIndex[i]->pWord()->UTF8String();
        }
    }
    std::string indexPath(const std::string& language) const {
        return ns::String(databasePath(language)).stringByDeletingPathExtension().UTF8String() + std::string(".corrections.idx");
    }
};

TEST_F(CorrectionIndexTests, TheIndexHandsOnEveryRowThatCanPassInTheFilesOrder) {
    buildDatabase("en", "house\nhose\nhorse\nhouses\nmouse\nJosue\nhoused\nHouston\nhusband\nhue\nhug\nthe\nten\nteh\n"
                        "beautiful\nbeautify\nbountiful\nreceive\nrecipe\nreceiver\ndeceive\nthesis\ncity\ncities\n"
                        "accommodate\naccommodation\nRobert\nRupert\nrobot\nrabbit\nas well\nphilosophy\n");
    VLNExtendedDictionary english(u"en_US", nullptr);
    expectTheFilesPassingRows(english, u"en_US",
                              {u"hosue", u"Hosue", u"teh", u"beatiful", u"recieve", u"acommodation", u"Robrt", u"ab",
                               u"filosofy", u"citys", u"xqzv"});
    EXPECT_TRUE(std::filesystem::exists(indexPath("en")));

    buildDatabase("de", "Haus\nHäuser\nhausen\nMaus\nMüller\nMueller\nStraße\nStrasse\nSchule\nSchulen\nPhilosophie\n"
                        "Fahrrad\nFahrräder\nGebäude\nHeim\nheimlich\n");
    VLNExtendedDictionary german(u"de_DE", nullptr);
    expectTheFilesPassingRows(german, u"de_DE", {u"Hauss", u"Heuser", u"Muller", u"Strase", u"Shule", u"Filosofie"});
    // Another folding than the index's asks the file.
    expectTheFilesPassingRows(german, u"en_US", {u"Hauss", u"Muller"});
}

TEST_F(CorrectionIndexTests, AChangedDatabaseOrADamagedIndexIsNeverRead) {
    buildDatabase("en", "Robert\nrabbit\n");
    {
        VLNExtendedDictionary database(u"en_US", nullptr);
        expectTheFilesPassingRows(database, u"en_US", {u"Robrt"});
    }
    ASSERT_TRUE(std::filesystem::exists(indexPath("en")));
    // A new file of other words (and another size) beside the old index.
    buildDatabase("en", "Robert\nrebut\nRoberto\nrobber\nrabbits\n");
    {
        VLNExtendedDictionary database(u"en_US", nullptr);
        const auto found = database.lookUpSuggestions_reachingFuzzy_language(u"Robrt", 45, u"en_US");
        EXPECT_EQ(passing(found, u"Robrt", u"en_US"), passing(database.lookUpSuggestions(u"Robrt"), u"Robrt", u"en_US"));
        for (const auto& entry : found) EXPECT_NE(*entry->pWord(), u"rabbit");
    }
    const auto size = std::filesystem::file_size(indexPath("en"));
    for (const std::string damage : {"cut", "garbage"}) {
        SCOPED_TRACE(damage);
        if (damage == "cut") {
            std::filesystem::resize_file(indexPath("en"), size / 2);
        } else {
            std::fstream file(indexPath("en"), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(200);
            const std::string noise(4096, '\xff');
            file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
        }
        VLNExtendedDictionary database(u"en_US", nullptr);
        expectTheFilesPassingRows(database, u"en_US", {u"Robrt", u"robbr"});
    }
}

// The phrases by their inner words come from the index of a read-only file,
// with the answers of a connection that reads the phrases itself.
TEST_F(CorrectionIndexTests, InnerWordsOfPhrasesAnswerAsTheFileDoes) {
    buildDatabase("de", "Ende\n", "",
                  "vor über dem Tal\nvor Über dem Berg\nhin und her und zurück\nund dann\nsie  und  er\n"
                  "a_b o_ d e\nMORGEN UND abend\n");
    VLNExtendedDictionary indexed(u"de_DE", nullptr);
    VLNExtendedDictionary reading(u"de_DE", nullptr, databasePath("de"), false);
    auto answer = [](VLNExtendedDictionary& database, const char16_t* word) {
        std::vector<std::pair<std::int32_t, std::string>> out;
        for (const auto& e : database.lookUpAdjacents2(word)) out.emplace_back(e->pExtDBIndex(), e->pWord()->UTF8String());
        return out;
    };
    for (const char16_t* word : {u"über", u"Über", u"und", u"UND", u"o_", u"dem", u"hin", u"dann", u"nirgends"}) {
        SCOPED_TRACE(ns::String(word).UTF8String());
        EXPECT_EQ(answer(indexed, word), answer(reading, word));
    }
    EXPECT_FALSE(answer(indexed, u"und").empty());
    EXPECT_TRUE(std::filesystem::exists(indexPath("de")));
}

// Completions that end with or contain a word come from the index of a
// read-only file in the file's order, as a connection that scans the table
// finds them: letters A to Z in any case, others exactly, "_" and "%" plain.
TEST_F(CorrectionIndexTests, WordsThatEndWithOrContainAFragmentAnswerAsTheFileDoes) {
    buildDatabase("de", "Haus\nRathaus\nRathauses\nHAUSTÜR\nhaustür\nHäuser\nGewächshaus\nhausen\nab\nXa\nxAy\nÄaÄ\na_b\n"
                        "a%b\nzu\nÜbermut\nmutig\nArmut\nArMUT\nAusbausatz\nususus\n");
    VLNExtendedDictionary indexed(u"de_DE", nullptr);
    VLNExtendedDictionary reading(u"de_DE", nullptr, databasePath("de"), false);
    auto answer = [](VLNExtendedDictionary& database, const char16_t* fragment, std::int32_t mode) {
        std::vector<std::string> out;
        for (const auto& e : database.lookUpCompletions_withMode(fragment, mode))
            out.push_back(std::to_string(e->pExtDBIndex()) + " " + e->pWord()->UTF8String() + " " +
                          e->pExtDBRawSynonyms().value_or(ns::String(u"-")).UTF8String());
        return out;
    };
    for (const char16_t* fragment : {u"haus", u"HAUS", u"aus", u"a", u"A", u"Ä", u"_", u"%", u"mut", u"MUT", u"tür", u"x", u"us",
                                       u"sus", u"bausa", u"ausx", u"ÄaÄ", u"aÄ"}) {
        for (std::int32_t mode : {1, 2}) {
            SCOPED_TRACE(ns::String(fragment).UTF8String() + " mode " + std::to_string(mode));
            EXPECT_EQ(answer(indexed, fragment, mode), answer(reading, fragment, mode));
        }
    }
    EXPECT_FALSE(answer(indexed, u"haus", 2).empty());
}

// A list cut to its shortest words reads only those from the index, and
// they are the ones the whole list of the file, sorted by length (words of
// one length in the file's order) and cut, would keep.
TEST_F(CorrectionIndexTests, ShortestWordsWithAFragmentAreTheFrontOfTheWholeListSortedByLength) {
    buildDatabase("de", "Rathaushalle\nHaus\nRathaus\nRathauses\nHAUSTÜR\nhaustür\nGewächshaus\nhausen\nZollhaus\n"
                        "Ohaus\nDachhausen\nAbhaus\nmaus\nbaushaus\nhaus halle\nXa\nxAy\nÄaÄ\nArmut\nArMUT\n");
    VLNExtendedDictionary indexed(u"de_DE", nullptr);
    VLNExtendedDictionary reading(u"de_DE", nullptr, databasePath("de"), false);
    auto words = [](const VLNDictionaryEntries& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(std::to_string(e->pExtDBIndex()) + " " + e->pWord()->UTF8String());
        return out;
    };
    const std::function<bool(const ns::String&)> notRathaus = [](const ns::String& word) {
        return word != ns::String(u"Rathaus");
    };
    struct Case {
        const char16_t* fragment;
        std::int32_t mode;
        std::size_t most;
        bool withoutRathaus;
    };
    const Case cases[] = {
        {u"haus", 1, 1, false}, {u"haus", 1, 3, false}, {u"haus", 1, 3, true},   {u"HAUS", 1, 100, false},
        {u"haus", 2, 2, false}, {u"haus", 2, 100, true}, {u"aus", 2, 4, false},  {u"mut", 1, 1, false},
        {u"a", 2, 2, false},    {u"zz", 1, 5, false},    {u"haus", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ns::String(c.fragment).UTF8String() + " mode " + std::to_string(c.mode) + " most " +
                     std::to_string(c.most) + (c.withoutRathaus ? " without Rathaus" : ""));
        const std::function<bool(const ns::String&)> wanted = c.withoutRathaus ? notRathaus : nullptr;
        VLNDictionaryEntries whole = reading.lookUpCompletions_withMode(c.fragment, c.mode);
        if (wanted) std::erase_if(whole, [&](const auto& e) { return !wanted(*e->pWord()); });
        std::stable_sort(whole.begin(), whole.end(),
                         [](const auto& a, const auto& b) { return a->pWord()->length() < b->pWord()->length(); });
        if (whole.size() > c.most) whole.resize(c.most);
        EXPECT_EQ(words(indexed.lookUpShortestCompletions_withMode(c.fragment, c.mode, c.most, wanted)), words(whole));
        EXPECT_EQ(words(reading.lookUpShortestCompletions_withMode(c.fragment, c.mode, c.most, wanted)), words(whole));
    }
    EXPECT_EQ(indexed.lookUpShortestCompletions_withMode(u"haus", 1, 3, nullptr).size(), 3u);
}

// The words of a run of three letters are kept as the gaps between their
// places: words with the run thousands of words apart (a gap of three bytes),
// next to each other and a few hundred apart are all found.
TEST_F(CorrectionIndexTests, WordsFarApartThatHoldAFragmentAreFoundAsTheFileFindsThem) {
    auto filler = [](std::size_t i, std::size_t length) {
        std::string w(length, 'a');
        for (std::size_t at = length; at-- > 1 && i > 0; i /= 20) w[at] = static_cast<char>('a' + i % 20);
        return w;
    };
    std::string words = "axyzb\n";
    for (std::size_t i = 0; i < 17000; ++i) words += filler(i, 6) + "\n";
    words += "cdxyzef\nghijkxyz\n";
    for (std::size_t i = 0; i < 200; ++i) words += filler(i, 9) + "\n";
    words += "lmnopqxyzr\n";
    buildDatabase("de", words);
    VLNExtendedDictionary indexed(u"de_DE", nullptr);
    VLNExtendedDictionary reading(u"de_DE", nullptr, databasePath("de"), false);
    auto answer = [](VLNExtendedDictionary& database, const char16_t* fragment, std::int32_t mode) {
        std::vector<std::string> out;
        for (const auto& e : database.lookUpCompletions_withMode(fragment, mode)) out.push_back(e->pWord()->UTF8String());
        return out;
    };
    for (const char16_t* fragment : {u"xyz", u"dxyze", u"kxyz", u"axy"})
        for (std::int32_t mode : {1, 2}) {
            SCOPED_TRACE(ns::String(fragment).UTF8String() + " mode " + std::to_string(mode));
            EXPECT_EQ(answer(indexed, fragment, mode), answer(reading, fragment, mode));
        }
    EXPECT_EQ(answer(indexed, u"xyz", 2).size(), 3u);
}

// The words of each run of three letters are kept in the index file; a file
// whose lists were damaged since it was written (a gap past the last word, a
// gap that never ends) is built again, not searched.
TEST_F(CorrectionIndexTests, DamagedListsOfTheWordsOfARunAreBuiltAgain) {
    std::string words;
    for (const char* stem : {"haus", "berg", "wald", "feld", "dorf", "stadt", "turm", "brunnen"})
        for (const char* ending : {"", "e", "es", "er", "ern", "chen", "lein", "tor", "weg", "platz"})
            words += std::string(stem) + ending + "\n";
    buildDatabase("de", words);
    VLNExtendedDictionary reading(u"de_DE", nullptr, databasePath("de"), false);
    auto answer = [](VLNExtendedDictionary& database, const char16_t* fragment, std::int32_t mode) {
        std::vector<std::string> out;
        for (const auto& e : database.lookUpCompletions_withMode(fragment, mode)) out.push_back(e->pWord()->UTF8String());
        return out;
    };
    auto tail = [&] {
        std::ifstream file(indexPath("de"), std::ios::binary);
        file.seekg(-40, std::ios::end);
        std::string bytes(32, '\0');
        file.read(bytes.data(), 32);
        return bytes;
    };
    struct Damage {
        const char* what;
        char byte;
    };
    for (const Damage damage : {Damage{"gaps past the last word", '\x7f'}, Damage{"a gap that never ends", '\xff'}}) {
        SCOPED_TRACE(damage.what);
        std::filesystem::remove(indexPath("de"));
        ASSERT_FALSE(VLNExtendedDictionary(u"de_DE", nullptr).lookUpCompletions_withMode(u"aus", 2).empty());
        const std::string whole = tail();
        {
            // The runs' lists end the file (before at most 7 bytes of padding).
            std::fstream file(indexPath("de"), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(-40, std::ios::end);
            const std::string noise(32, damage.byte);
            file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
        }
        VLNExtendedDictionary indexed(u"de_DE", nullptr);
        for (const char16_t* fragment : {u"aus", u"latz", u"ern", u"tadt", u"chen"})
            for (std::int32_t mode : {1, 2}) {
                SCOPED_TRACE(ns::String(fragment).UTF8String() + " mode " + std::to_string(mode));
                EXPECT_EQ(answer(indexed, fragment, mode), answer(reading, fragment, mode));
            }
        EXPECT_EQ(tail(), whole) << "written again whole";
    }
}

// A file of an older layout is whole and current, so only its layout's
// mark tells it apart: it is built again, and answers.
TEST_F(CorrectionIndexTests, AnIndexOfAnOlderLayoutIsBuiltAgain) {
    buildDatabase("de", "Haus\nRathaus\nGewächshaus\nhausen\nArmut\n");
    ASSERT_FALSE(VLNExtendedDictionary(u"de_DE", nullptr).lookUpCompletions_withMode(u"haus", 1).empty());
    const auto sealed = std::filesystem::last_write_time(indexPath("de"));
    {
        std::fstream file(indexPath("de"), std::ios::in | std::ios::out | std::ios::binary);
        file.write("VLNCORX1", 8);
    }
    std::filesystem::last_write_time(indexPath("de"), sealed);
    VLNExtendedDictionary indexed(u"de_DE", nullptr);
    std::vector<std::string> found;
    for (const auto& e : indexed.lookUpCompletions_withMode(u"haus", 1)) found.push_back(e->pWord()->UTF8String());
    EXPECT_EQ(found, (std::vector<std::string>{"Rathaus", "Gewächshaus"}));
    std::ifstream file(indexPath("de"), std::ios::binary);
    std::string mark(8, '\0');
    file.read(mark.data(), 8);
    EXPECT_EQ(mark, std::string(VLNCorrectionIndex::cFileMagic, 8)) << "written again in the current layout";
}

}  // namespace

namespace {

// The index file's bytes, and the same image written again with a head that
// vouches for it (its checksum and the database's stamps): a file of another
// maker, whole on the disk, whose records may point anywhere.
std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void writeVouchedFor(const std::string& indexPath, const std::string& databasePath, const std::string& image) {
    ASSERT_TRUE(svc::StampedImage::write(indexPath, svc::SpellingIndexFile::stampsOf({databasePath}), image,
                                         VLNCorrectionIndex::cFileMagic));
}

}  // namespace

// A row whose word lies outside the file, in a file whose checksum holds, is
// found as the file is read: the index is built again and answers as the
// database does.
TEST_F(CorrectionIndexTests, ARowPointingOutsideAWholeFileIsBuiltAgain) {
    buildDatabase("en", "Robert\nrabbit\nrebut\nRoberto\nrobber\n");
    const std::string database = ns::String(databasePath("en")).UTF8String();
    { VLNExtendedDictionary(u"en_US", nullptr).lookUpSuggestions_reachingFuzzy_language(u"Robrt", 45, u"en_US"); }
    const std::string whole = readWhole(indexPath("en"));
    ASSERT_GT(whole.size(), 128u + 56 + 16);
    std::string image = whole.substr(128);
    // The first row's place in the pool (the rows follow the image's head of 56 bytes).
    const std::uint32_t far = 0x7fffff00;
    std::memcpy(image.data() + 56 + 4, &far, 4);
    writeVouchedFor(indexPath("en"), database, image);
    VLNExtendedDictionary database2(u"en_US", nullptr);
    expectTheFilesPassingRows(database2, u"en_US", {u"Robrt", u"robbr"});
    EXPECT_EQ(readWhole(indexPath("en")).substr(128), whole.substr(128)) << "written again whole";
}

// The lists of the words of each run of three letters are read only by the
// searches of words that end with or contain a fragment, and checked at the
// first of them: lists damaged in a file whose checksum holds leave those
// searches to the database, which answers as ever.
TEST_F(CorrectionIndexTests, DamagedListsOfAWholeFileLeaveFragmentSearchesToTheDatabase) {
    std::string words;
    for (const char* stem : {"haus", "berg", "wald", "feld", "dorf", "stadt"})
        for (const char* ending : {"", "e", "es", "er", "chen", "tor", "weg", "platz"}) words += std::string(stem) + ending + "\n";
    buildDatabase("de", words);
    const std::string database = ns::String(databasePath("de")).UTF8String();
    VLNExtendedDictionary reading(u"de_DE", nullptr, databasePath("de"), false);
    auto answer = [](VLNExtendedDictionary& db, const char16_t* fragment, std::int32_t mode) {
        std::vector<std::string> out;
        for (const auto& e : db.lookUpCompletions_withMode(fragment, mode)) out.push_back(e->pWord()->UTF8String());
        return out;
    };
    ASSERT_FALSE(VLNExtendedDictionary(u"de_DE", nullptr).lookUpCompletions_withMode(u"aus", 2).empty());
    std::string image = readWhole(indexPath("de")).substr(128);
    // The runs' lists end the image (before at most 7 bytes of padding): gaps past the last word.
    image.replace(image.size() - 40, 32, std::string(32, '\x7f'));
    writeVouchedFor(indexPath("de"), database, image);
    VLNExtendedDictionary indexed(u"de_DE", nullptr);
    for (const char16_t* fragment : {u"aus", u"latz", u"ern", u"tadt", u"chen"})
        for (std::int32_t mode : {1, 2}) {
            SCOPED_TRACE(ns::String(fragment).UTF8String() + " mode " + std::to_string(mode));
            EXPECT_EQ(answer(indexed, fragment, mode), answer(reading, fragment, mode));
            EXPECT_EQ(indexed.lookUpShortestCompletions_withMode(fragment, mode, 3, nullptr).size(),
                      std::min<std::size_t>(3, answer(reading, fragment, mode).size()));
        }
}
