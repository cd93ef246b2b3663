#include "Platform/Services/TextChecker/SortedHashSearch.hpp"
#include "Platform/Services/TextChecker/SpellingIndexFile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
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

// The checksum of an image read in parts, as a mapping's check reads it, is
// the checksum of the whole.
TEST(StampedImageChecksum, PartsGiveTheChecksumOfTheWhole) {
    std::mt19937 random(7);
    for (const std::size_t length : {std::size_t(0), std::size_t(31), std::size_t(32), std::size_t(33), std::size_t(1000),
                                     std::size_t(4099)}) {
        std::string image(length, '\0');
        for (char& c : image) c = static_cast<char>(random());
        for (int split = 0; split < 8; ++split) {
            SCOPED_TRACE(std::to_string(length) + " bytes, split " + std::to_string(split));
            svc::StampedImage::Checksum sum;
            std::size_t at = 0;
            while (at < length) {
                const std::size_t part = std::min(length - at, svc::StampedImage::Checksum::cPartBytes * (1 + random() % 5));
                sum.add(std::string_view(image).substr(at, part));
                at += part;
            }
            EXPECT_EQ(sum.value(), svc::StampedImage::checksum(image));
        }
    }
}

// Records are checked whole whatever the reads cut them into; one record that
// fails, anywhere, fails the image, and an image read only in part never passes.
TEST(ImageSectionChecks, RecordsSplitBetweenReadsAreCheckedWholeAndEachOneCounts) {
    // A head of 12 bytes, 10 records of 4 bytes (below 100), a gap, 5 records
    // of 16 bytes (the first 8 bytes below 50), an empty section at the end.
    struct Wide {
        std::uint64_t value, padding;
    };
    std::string image(12 + 40 + 4 + 80, '\0');
    auto put4 = [&](std::size_t at, std::uint32_t v) { std::memcpy(image.data() + at, &v, 4); };
    auto put8 = [&](std::size_t at, std::uint64_t v) { std::memcpy(image.data() + at, &v, 8); };
    for (std::uint32_t i = 0; i < 10; ++i) put4(12 + 4 * i, i * 9);
    for (std::uint32_t i = 0; i < 5; ++i) put8(56 + 16 * i, i * 10);
    auto verdict = [](const std::string& bytes, std::size_t readBytes, std::size_t upTo) {
        svc::ImageSectionChecks checks;
        checks.add(12, 4, 10, svc::ImageSectionChecks::each<std::uint32_t>([](std::uint32_t v) { return v < 100; }));
        checks.add(56, 16, 5, svc::ImageSectionChecks::each<Wide>([](const Wide& w) { return w.value < 50; }));
        checks.add(bytes.size(), 8, 0, svc::ImageSectionChecks::each<std::uint64_t>([](std::uint64_t) { return false; }));
        for (std::size_t at = 0; at < upTo; at += readBytes) {
            const std::size_t n = std::min(readBytes, upTo - at);
            if (!checks.read(at, std::string_view(bytes).substr(at, n))) return false;
        }
        return checks.passed();
    };
    for (const std::size_t readBytes : {std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(16), std::size_t(1000)}) {
        SCOPED_TRACE(std::to_string(readBytes) + " bytes a read");
        EXPECT_TRUE(verdict(image, readBytes, image.size()));
        EXPECT_FALSE(verdict(image, readBytes, image.size() - 1)) << "the last record not read";
        for (std::size_t record = 0; record < 10; ++record) {
            std::string bad = image;
            std::memcpy(bad.data() + 12 + 4 * record, "\xff\xff\xff\x7f", 4);
            EXPECT_FALSE(verdict(bad, readBytes, bad.size())) << "narrow record " << record;
        }
        for (std::size_t record = 0; record < 5; ++record) {
            std::string bad = image;
            bad[56 + 16 * record + 7] = '\x01';
            EXPECT_FALSE(verdict(bad, readBytes, bad.size())) << "wide record " << record;
            std::string padded = image;
            padded[56 + 16 * record + 15] = '\x01';  // the bytes the check does not look at
            EXPECT_TRUE(verdict(padded, readBytes, padded.size())) << "wide record " << record;
        }
        std::string gap = image;
        gap[53] = '\xff';  // between the sections
        EXPECT_TRUE(verdict(gap, readBytes, gap.size()));
    }
}

// The search from where a hash would lie answers as std::lower_bound, on
// tables whose hashes spread evenly, crowd into one end, or repeat.
TEST(SortedHashSearch, FindsWhatLowerBoundFinds) {
    std::mt19937_64 random(11);
    auto table = [&](std::size_t count, int kind) {
        std::vector<std::uint64_t> hashes(count);
        for (auto& h : hashes) {
            h = random();
            if (kind == 1) h >>= 40;                       // all near the bottom of the range
            if (kind == 2) h = ~(h >> 50);                 // all near the top
            if (kind == 3) h = (h % 5) * 0x3333333333333333ULL;  // five values, repeated
        }
        std::sort(hashes.begin(), hashes.end());
        return hashes;
    };
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(100),
                                    std::size_t(5000)})
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(std::to_string(count) + " hashes, kind " + std::to_string(kind));
            const auto hashes = table(count, kind);
            std::vector<std::uint64_t> asked{0, 1, UINT64_MAX, UINT64_MAX - 1, 0x8000000000000000ULL};
            for (std::size_t i = 0; i < hashes.size(); i += 1 + hashes.size() / 50)
                for (std::uint64_t delta : {std::uint64_t(0), std::uint64_t(1), ~std::uint64_t(0)}) asked.push_back(hashes[i] + delta);
            for (int i = 0; i < 50; ++i) asked.push_back(random());
            for (const std::uint64_t h : asked) {
                const std::uint64_t* found =
                    svc::sortedHashLowerBound(hashes.data(), hashes.size(), h, [](std::uint64_t e) { return e; });
                ASSERT_EQ(found, std::lower_bound(hashes.data(), hashes.data() + hashes.size(), h)) << h;
            }
        }
}

// The checks made as a file is read for its checksum refuse exactly the
// images the whole check of a mapped image refuses: every byte of a small
// index changed in turn, the image read in parts of several sizes.
TEST(SpellingWordsImage, ChecksAsTheFileIsReadRefuseWhatTheWholeCheckRefuses) {
    const svc::SpellingWords built({"house", "mouse", "tea", "Haus", "teapot", "zebra"}, "en_US", {"house"});
    const std::string image(built.image());
    auto wholeCheck = [](const std::string& bytes) {
        auto copy = std::make_shared<std::vector<std::uint64_t>>((bytes.size() + 7) / 8);
        std::memcpy(copy->data(), bytes.data(), bytes.size());
        return svc::SpellingWords::fromImage(copy, {reinterpret_cast<const char*>(copy->data()), bytes.size()}, true) != nullptr;
    };
    auto readCheck = [](const std::string& bytes, std::size_t readBytes) {
        svc::ImageSectionChecks checks;
        // The first read holds the head (a file is read in parts of 256 KB).
        if (!svc::SpellingWords::checksOfImage(std::string_view(bytes).substr(0, 64), bytes.size(), checks))
            return false;
        for (std::size_t at = 0; at < bytes.size(); at += readBytes)
            if (!checks.read(at, std::string_view(bytes).substr(at, std::min(readBytes, bytes.size() - at)))) return false;
        return checks.passed();
    };
    ASSERT_TRUE(wholeCheck(image));
    int refused = 0;
    for (std::size_t at = 0; at < image.size(); ++at)
        for (const char change : {'\x01', '\x80', '\xff'}) {
            std::string changed = image;
            changed[at] = static_cast<char>(changed[at] ^ change);
            const bool whole = wholeCheck(changed);
            refused += !whole;
            for (const std::size_t readBytes : {std::size_t(5), std::size_t(64), std::size_t(4096)})
                ASSERT_EQ(readCheck(changed, readBytes), whole) << "byte " << at << " ^ " << int(change) << ", "
                                                                << readBytes << " bytes a read";
        }
    EXPECT_GT(refused, 0);
}
