#include "Platform/Services/TextChecker/SpellingIndexFile.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class SpellingIndexFileTests : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("spelling-index-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        source_ = (folder_ / "xx.dic").string();
        writeSource("3\nhouse\nmouse\ntea\n");
        index_ = (folder_ / "xx.idx").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    void writeSource(const std::string& text) { std::ofstream(source_, std::ios::binary | std::ios::trunc) << text; }
    // The index through the file, counting the builds it needed.
    std::unique_ptr<svc::SpellingWords> load() {
        return svc::SpellingIndexFile::load(index_, {source_}, [this] {
            ++builds_;
            return svc::SpellingWords(svc::SpellingWords::readDicWords(source_), "en_US");
        });
    }
    static std::vector<std::string> wordsOf(const svc::SpellingWords& words) {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < words.count(); ++i) out.push_back(words.word(i));
        return out;
    }

    fs::path folder_;
    std::string source_, index_;
    int builds_ = 0;
};

TEST_F(SpellingIndexFileTests, ASecondLoadMapsTheFileAndAnswersAsTheBuiltIndex) {
    auto built = load();
    auto mapped = load();
    ASSERT_TRUE(built && mapped);
    EXPECT_EQ(builds_, 1);
    EXPECT_EQ(wordsOf(*mapped), wordsOf(*built));
    EXPECT_EQ(mapped->candidatesNear(U"hosue"), built->candidatesNear(U"hosue"));
    EXPECT_EQ(mapped->candidatesBySound(U"mows"), built->candidatesBySound(U"mows"));
    EXPECT_FALSE(mapped->candidatesBySound(U"mows").empty());
    EXPECT_EQ(mapped->wordsWithPrefix(U"mo"), built->wordsWithPrefix(U"mo"));
    EXPECT_EQ(mapped->alphabet(), built->alphabet());
}

TEST_F(SpellingIndexFileTests, AChangedSourceRebuildsTheIndex) {
    load();
    writeSource("4\nhouse\nmouse\ntea\nteapot\n");  // another size
    auto words = load();
    EXPECT_EQ(builds_, 2);
    EXPECT_EQ(words->count(), 4u);
    fs::last_write_time(source_, fs::last_write_time(source_) + std::chrono::seconds(5));  // same size, newer
    load();
    EXPECT_EQ(builds_, 3);
    load();
    EXPECT_EQ(builds_, 3);
}

TEST_F(SpellingIndexFileTests, ADamagedFileIsRebuiltAndNeverRead) {
    load();
    const auto size = fs::file_size(index_);
    struct Damage {
        const char* what;
        std::function<void(std::fstream&)> apply;
    };
    const Damage damages[] = {
        {"cut short", [&](std::fstream&) { fs::resize_file(index_, size / 2); }},
        {"offsets past the end", [&](std::fstream& f) {
             f.seekp(128 + 40 + 4);  // the second word offset, after the image head
             const uint32_t far = 0x7fffffff;
             f.write(reinterpret_cast<const char*>(&far), 4);
         }},
        {"not an index", [&](std::fstream& f) { f.write("garbage!", 8); }},
    };
    for (const auto& damage : damages) {
        {
            std::fstream f(index_, std::ios::in | std::ios::out | std::ios::binary);
            damage.apply(f);
        }
        const int before = builds_;
        auto words = load();
        ASSERT_TRUE(words) << damage.what;
        EXPECT_EQ(builds_, before + 1) << damage.what;
        EXPECT_EQ(words->count(), 3u) << damage.what;
        EXPECT_EQ(fs::file_size(index_), size) << damage.what;  // replaced by a whole one
    }
}

// A file keeps the date its writer sealed it with until something writes into
// it: only then is its content read whole before it is used. The damage here
// is one that only the whole check sees (a word index out of range).
TEST_F(SpellingIndexFileTests, OnlyAFileWrittenIntoSinceItWasSealedIsCheckedWhole) {
    load();
    const auto sealed = fs::last_write_time(index_);
    {
        std::fstream f(index_, std::ios::in | std::ios::out | std::ios::binary);
        // The last sound entry's word index: the entries (hash, word index,
        // variant) end the file.
        f.seekp(static_cast<std::streamoff>(fs::file_size(index_)) - 8);
        const uint32_t far = 0x7fffffff;
        f.write(reinterpret_cast<const char*>(&far), 4);
    }
    EXPECT_FALSE(svc::SpellingIndexFile::mapIfCurrent(index_, {source_})) << "dated by the write: checked, refused";
    fs::last_write_time(index_, sealed);
    EXPECT_TRUE(svc::SpellingIndexFile::mapIfCurrent(index_, {source_})) << "dated as sealed: trusted, not read";
}

// A file of an older layout (or made by older rules) stays sealed and
// whole, so only its layout's mark tells it apart: it is built again.
TEST_F(SpellingIndexFileTests, AnIndexOfAnOlderLayoutIsBuiltAgain) {
    load();
    const auto sealed = fs::last_write_time(index_);
    {
        std::fstream f(index_, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(128);  // the image's head, after the file's
        f.write("SWI2", 4);
    }
    fs::last_write_time(index_, sealed);
    auto words = load();
    ASSERT_TRUE(words);
    EXPECT_EQ(builds_, 2);
    EXPECT_FALSE(words->candidatesBySound(U"hows").empty());
    load();
    EXPECT_EQ(builds_, 2) << "the file written again is current";
}

// A whole file that is not sealed (an older writer's, or one dated anew) is
// checked whole once and written again sealed, not at every open.
TEST_F(SpellingIndexFileTests, AWholeFileDatedAnewIsCheckedOnceAndSealedAgain) {
    load();
    const auto touched = fs::last_write_time(index_) + std::chrono::seconds(3) + std::chrono::nanoseconds(123);
    fs::last_write_time(index_, touched);
    ASSERT_TRUE(svc::SpellingIndexFile::mapIfCurrent(index_, {source_}));
    const auto sealed = fs::last_write_time(index_);
    EXPECT_NE(sealed, touched);
    ASSERT_TRUE(svc::SpellingIndexFile::mapIfCurrent(index_, {source_}));
    EXPECT_EQ(fs::last_write_time(index_), sealed);
    EXPECT_EQ(builds_, 1);
}

TEST_F(SpellingIndexFileTests, BuildersAtTheSameTimeEachLeaveAWholeFile) {
    std::vector<std::thread> builders;
    std::atomic<int> found{0};
    for (int i = 0; i < 4; ++i)
        builders.emplace_back([&] {
            auto words = svc::SpellingIndexFile::load(index_, {source_}, [&] {
                return svc::SpellingWords(svc::SpellingWords::readDicWords(source_), "en_US");
            });
            if (words && words->count() == 3) ++found;
        });
    for (auto& b : builders) b.join();
    EXPECT_EQ(found, 4);
    EXPECT_TRUE(svc::SpellingIndexFile::mapIfCurrent(index_, {source_}));
    for (const auto& entry : fs::directory_iterator(folder_))  // no half-written file left over
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
}

TEST_F(SpellingIndexFileTests, AFolderThatCannotBeWrittenStillGivesTheIndex) {
    index_ = (folder_ / "missing" / "xx.idx").string();
    auto words = load();
    ASSERT_TRUE(words);
    EXPECT_EQ(words->count(), 3u);
    EXPECT_FALSE(fs::exists(index_));
}

}  // namespace
