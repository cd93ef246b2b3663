// Chunk joining and the byte searches of the XML readers.
#include "Formats/Extraction/TextChunk.hpp"

#include <gtest/gtest.h>

#include <string>

namespace formats {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The size counts one extra byte per chunk, for the line feed after it or, behind the last, the
// zero terminator. "ab" and "c" give 2 + 1 + 1 + 1 = 5 bytes.
TEST(TextChunk, JoinsChunksWithLineFeedsAndOneTerminator) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::string joined;  // without the terminator
    };
    const Case cases[] = {
        {"two", {"ab", "c"}, "ab\nc"},
        {"one", {"x"}, "x"},
        {"three", {"a", "b", "c"}, "a\nb\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextChunkList list;
        for (const auto& piece : c.pieces) {
            ASSERT_TRUE(list.append(reinterpret_cast<const std::uint8_t*>(piece.data()),
                                    static_cast<std::int32_t>(piece.size())));
        }
        ASSERT_EQ(textChunkListSize(list.first()), static_cast<std::int64_t>(c.joined.size() + 1));
        auto joined = list.join();
        auto expected = bytesOf(c.joined);
        // The terminator is part of the joined bytes, so it is expected as a real last element.
        expected.push_back(0);
        EXPECT_EQ(joined, expected);
    }
}

TEST(TextChunk, RefusesEmptyOrMissingBytesAndJoinsEmptyListToNothing) {
    const std::uint8_t byte = 'a';
    EXPECT_EQ(textChunkCreate(nullptr, 3), nullptr);
    EXPECT_EQ(textChunkCreate(&byte, 0), nullptr);
    EXPECT_EQ(textChunkCreate(&byte, -1), nullptr);
    TextChunkList list;
    EXPECT_FALSE(list.append(&byte, 0));
    // An empty list has size 0, not 1: no terminator is added when there is no chunk.
    EXPECT_EQ(textChunkListSize(list.first()), 0);
    EXPECT_TRUE(list.join().empty());
}

TEST(TextChunk, FreesAVeryLongListWithoutRecursing) {
    TextChunkList list;
    const std::uint8_t byte = 'a';
    // The list is freed when the test's scope ends. Freeing with one nested call per chunk would
    // need half a million stack frames there. Each chunk counts 2 bytes, hence the size of
    // 1000000.
    for (int i = 0; i < 500000; ++i) ASSERT_TRUE(list.append(&byte, 1));
    EXPECT_EQ(textChunkListSize(list.first()), 1000000);
}

TEST(ByteSearch, FindsBytesAndMeasuresRunsUpToTheNextTag) {
    const std::string data = "<a>text<b>";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    const auto length = static_cast<std::int64_t>(data.size());
    struct Case {
        const char* name;
        std::int64_t start;
        std::int64_t closing;  // findByte('>')
        std::int64_t run;      // runLengthToTag
    };
    // The '>' bytes stand at 2 and 9 and the second '<' at 7, so a start of 3 gives 9 and a run of
    // 7 - 3 = 4. A start at or beyond the length of 10 gives -1 and 0 without reading.
    const Case cases[] = {
        {"fromStart", 0, 2, 0},
        {"insideText", 3, 9, 4},
        {"directlyBeforeTag", 7, 9, 0},
        {"beyondLastClosing", 10, -1, 0},
        {"pastEnd", 42, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findByte('>', bytes, length, c.start), c.closing);
        EXPECT_EQ(runLengthToTag(bytes, length, c.start), c.run);
    }
    const std::string noTag = "plain";
    // A run counts only if a tag ends it, so text without any '<' measures 0 and not 5.
    EXPECT_EQ(runLengthToTag(reinterpret_cast<const std::uint8_t*>(noTag.data()), 5, 0), 0);
}

}  // namespace
}  // namespace formats
