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

// A disk may damage a file and leave its date as it was: one flipped bit
// anywhere in the index, the date kept, makes the file fail its checksum, and
// it is built again before anything of it is read.
TEST_F(SpellingIndexFileTests, AFileDamagedWithItsDateKeptIsBuiltAgain) {
    load();
    const auto size = fs::file_size(index_);
    std::ifstream in(index_, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto dated = fs::last_write_time(index_);
    // The head's image length and checksum, the image's own head, its word
    // offsets, and its last byte.
    for (const std::size_t at : {std::size_t(16), std::size_t(24), std::size_t(128), std::size_t(128 + 40 + 4 + 3), size - 1}) {
        SCOPED_TRACE(at);
        {
            std::fstream f(index_, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(static_cast<std::streamoff>(at));
            const char flipped = static_cast<char>(whole[at] ^ 0x40);
            f.write(&flipped, 1);
        }
        fs::last_write_time(index_, dated);
        EXPECT_FALSE(svc::SpellingIndexFile::mapIfCurrent(index_, {source_})) << "damaged: refused";
        const int before = builds_;
        auto words = load();
        ASSERT_TRUE(words);
        EXPECT_EQ(builds_, before + 1);
        EXPECT_EQ(wordsOf(*words), (std::vector<std::string>{"house", "mouse", "tea"}));
        EXPECT_TRUE(svc::SpellingIndexFile::mapIfCurrent(index_, {source_})) << "written again whole";
        std::ifstream again(index_, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written.substr(128), whole.substr(128));
    }
}

// A file of an older layout (one without a checksum, or made by older rules)
// is told apart by its layout's mark: it is built again.
TEST_F(SpellingIndexFileTests, AnIndexOfAnOlderLayoutIsBuiltAgain) {
    load();
    const auto dated = fs::last_write_time(index_);
    for (const auto& [at, mark] : {std::pair<std::streamoff, std::string>{0, "VLNSPIX1"}, {128, "SWI2"}}) {
        SCOPED_TRACE(mark);
        {
            std::fstream f(index_, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(at);
            f.write(mark.data(), static_cast<std::streamsize>(mark.size()));
        }
        fs::last_write_time(index_, dated);
        const int before = builds_;
        auto words = load();
        ASSERT_TRUE(words);
        EXPECT_EQ(builds_, before + 1);
        EXPECT_FALSE(words->candidatesBySound(U"hows").empty());
        load();
        EXPECT_EQ(builds_, before + 1) << "the file written again is current";
    }
}

// One changed bit anywhere changes the checksum, and so does the length.
TEST(StampedImageChecksum, EveryOneBitChangeAndEveryLengthChangesIt) {
    std::string image(77, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 37);
    const uint64_t whole = svc::StampedImage::checksum(image);
    for (std::size_t at = 0; at < image.size(); ++at)
        for (int bit = 0; bit < 8; ++bit) {
            std::string changed = image;
            changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
            ASSERT_NE(svc::StampedImage::checksum(changed), whole) << at << " bit " << bit;
        }
    for (std::size_t length = 0; length < image.size(); ++length)
        EXPECT_NE(svc::StampedImage::checksum(std::string_view(image).substr(0, length)), whole) << length;
    EXPECT_NE(svc::StampedImage::checksum(image + std::string(1, '\0')), whole);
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
