// Compound-file opening, directory lookup and stream reading on generated
// files, including damaged ones.
#include "Formats/Extraction/CompoundFile.hpp"

#include "Formats/Testing/CompoundFileWriter.hpp"

#include <gtest/gtest.h>

namespace formats {
namespace {

using testing::buildCompoundFile;
using testing::CompoundLayout;
using testing::writeTemporaryFile;

// Builds small compound files in memory, writes them to temporary files and reads them back
// through isCompoundDocFile and compoundFileReadStream. Stream contents come from a seeded
// pattern, so a test can rebuild the expected bytes instead of keeping a copy. The damage tests
// start from an intact image, overwrite a byte or a 32-bit field at a known offset, and then check
// what the reader still returns.
std::vector<std::uint8_t> patterned(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    // The i / 251 term keeps sectors apart: i * 7 alone repeats after 256 bytes, so sectors of 512
    // would be identical. With it, byte 0 is seed and byte 512 is seed + 2, and a sector read out
    // of order shows up.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

// Stores the value low byte first, as the format does: 90000 (0x00015F90) becomes 90 5F 01 00. The
// caller must leave four bytes from `at` inside the vector.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(CompoundFile, ReadsStreamsFromTheMiniStreamAndFromSectors) {
    struct Case {
        const char* name;
        std::size_t size;
        bool useMiniStream;
    };
    // The format keeps streams under 4096 bytes in 64-byte mini sectors. 1000 bytes fill 15 of
    // them and 40 bytes of a sixteenth; 8192 is exactly 16 sectors of 512; 5000 is 9 sectors and a
    // tail of 392 bytes.
    const Case cases[] = {
        {"miniSeveralMiniSectors", 1000, true},
        {"miniOneByte", 1, true},
        {"regularExactSectors", 8192, true},
        {"regularWithTail", 5000, true},
        {"smallStreamInSectors", 700, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompoundLayout layout;
        layout.useMiniStream = c.useMiniStream;
        // The second stream has another seed, so returning the wrong entry's data fails the
        // comparison.
        layout.streams = {{"Other", patterned(300, 9)}, {"Wanted", patterned(c.size, 1)}};
        std::string path = writeTemporaryFile(std::string(c.name) + ".cfb", buildCompoundFile(layout));
        EXPECT_EQ(isCompoundDocFile(path.c_str()), 1);
        auto stream = compoundFileReadStream(path.c_str(), "Wanted");
        ASSERT_TRUE(stream);
        EXPECT_EQ(*stream, patterned(c.size, 1));
    }
}

TEST(CompoundFile, FollowsTheExtraDifatPastTheHeadersFatSectors) {
    CompoundLayout layout;
    layout.useMiniStream = false;
    layout.leadingFreeSectors = 14100;  // sectors beyond 109 · 128 need FAT sector 110
    // The header lists 109 FAT sectors, which describe sectors 0 to 13951. Behind 14100 free
    // sectors the stream's chain lies in FAT sector 110, counted from 0, which is found only
    // through the extra DIFAT.
    layout.streams = {{"Wanted", patterned(3000, 5)}};
    std::string path = writeTemporaryFile("extra-difat.cfb", buildCompoundFile(layout));
    auto stream = compoundFileReadStream(path.c_str(), "Wanted");
    ASSERT_TRUE(stream);
    EXPECT_EQ(*stream, patterned(3000, 5));
}

TEST(CompoundFile, LooksUpNamesExactlyAndStopsAtUnusedEntries) {
    struct Case {
        const char* name;
        bool unusedEntryFirst;
        const char* stored;
        const char* wanted;
        bool found;
    };
    // A directory entry has room for 31 characters and a terminator, and the last name has 35. In
    // the unusedEntryEndsSearch row the names match, yet the search has already ended at the
    // unused entry.
    const Case cases[] = {
        {"exact", false, "WordDocument", "WordDocument", true},
        {"lowerCaseIsAnotherName", false, "WordDocument", "worddocument", false},
        {"prefixIsAnotherName", false, "WordDocument", "Word", false},
        {"unusedEntryEndsSearch", true, "WordDocument", "WordDocument", false},
        {"nameTooLong", false, "WordDocument", "ThisNameHasMoreThanThirtyOneLetters", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompoundLayout layout;
        layout.unusedEntryBeforeStreams = c.unusedEntryFirst;
        layout.streams = {{c.stored, patterned(100, 3)}};
        std::string path = writeTemporaryFile(std::string(c.name) + ".cfb", buildCompoundFile(layout));
        EXPECT_EQ(compoundFileReadStream(path.c_str(), c.wanted).has_value(), c.found);
    }
}

TEST(CompoundFile, RejectsFilesThatAreNotVersionThreeWith512ByteSectors) {
    CompoundLayout layout;
    layout.streams = {{"Wanted", patterned(100, 3)}};
    const std::vector<std::uint8_t> good = buildCompoundFile(layout);
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    };
    // Each row changes one header byte and leaves the rest intact. A sector shift of 9 means 512
    // bytes, so 12 would announce sectors of 4096.
    const Case cases[] = {
        {"signature", 0, 0x00},
        {"majorVersionFour", 26, 4},
        {"sectorShiftTwelve", 30, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = good;
        bytes[c.offset] = c.value;
        std::string path = writeTemporaryFile(std::string(c.name) + ".cfb", bytes);
        EXPECT_EQ(isCompoundDocFile(path.c_str()), 0);
        EXPECT_FALSE(compoundFileReadStream(path.c_str(), "Wanted"));
    }
    EXPECT_EQ(isCompoundDocFile("/nonexistent/file.doc"), 0);
    // The first 100 bytes still carry a valid signature, so the file must be refused for its
    // length.
    std::string tiny = writeTemporaryFile("tiny.cfb", std::vector<std::uint8_t>(good.begin(), good.begin() + 100));
    EXPECT_EQ(isCompoundDocFile(tiny.c_str()), 0);
}

TEST(CompoundFile, HeaderOnlyFileOpensButHasNoStreams) {
    CompoundLayout layout;
    layout.streams = {{"Wanted", patterned(100, 3)}};
    auto bytes = buildCompoundFile(layout);
    // Only the header is left. It is enough for the file check, but the directory it points to is
    // gone.
    bytes.resize(512);
    std::string path = writeTemporaryFile("header-only.cfb", bytes);
    EXPECT_EQ(isCompoundDocFile(path.c_str()), 1);
    EXPECT_FALSE(compoundFileReadStream(path.c_str(), "Wanted"));
}

TEST(CompoundFile, DamagedChainsAndSizesStayInsideTheFile) {
    CompoundLayout layout;
    layout.useMiniStream = false;
    layout.streams = {{"Wanted", patterned(2048, 3)}};
    const std::vector<std::uint8_t> good = buildCompoundFile(layout);
    // Layout of the generated file: stream in sectors 0-3, directory in
    // sector 4, FAT in sector 5 (file offset 3072).
    const std::size_t fat = 512 * 6;
    // Sector n starts at 512 * (n + 1). Directory entries are 128 bytes long and the root comes
    // first, so this is the second entry; its start sector is at +116 and its size at +120.
    const std::size_t entry = 512 * 5 + 128;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        std::size_t expectedSize;
        std::size_t intactPrefix;
    };
    const Case cases[] = {
        {"chainLoopsBack", fat + 4 * 1, 0, 2048, 1024},
        {"chainPointsPastFile", fat + 4 * 1, 90000, 2048, 1024},
        {"sizeBeyondFileIsCapped", entry + 120, 0x7FFFFFF0, 512 * 7, 2048},
        {"startSectorPastFile", entry + 116, 4000000, 2048, 0},
        {"directoryLoopsBack", fat + 4 * 4, 4, 2048, 2048},
    };
    // `fat + 4 * n` is the link out of sector n. A bad link after sector 1 leaves 2 * 512 = 1024
    // good bytes, while the result keeps its recorded size of 2048. The oversized stream is cut to
    // the whole file, header and six sectors, 3584 bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = good;
        put32(bytes, c.at, c.value);
        std::string path = writeTemporaryFile(std::string(c.name) + ".cfb", bytes);
        auto stream = compoundFileReadStream(path.c_str(), "Wanted");
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->size(), c.expectedSize);
        auto expected = patterned(2048, 3);
        // Only the intact prefix is compared. For startSectorPastFile it is empty, so that row
        // checks the size alone.
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + c.intactPrefix, stream->begin()));
    }
}

}  // namespace
}  // namespace formats
