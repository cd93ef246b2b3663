// A singly linked list of byte chunks that collects pieces of text before
// they are joined, and the two byte searches the XML readers share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace formats {

struct TextChunk {
    std::vector<std::uint8_t> bytes;  // a private copy of the piece; never empty
    std::unique_ptr<TextChunk> next;

    TextChunk() = default;
    TextChunk(const TextChunk&) = delete;
    TextChunk& operator=(const TextChunk&) = delete;
    // Unlinks the rest of the list one chunk at a time, so a list of
    // millions of runs does not recurse once per chunk.
    ~TextChunk();

    std::int32_t length() const { return static_cast<std::int32_t>(bytes.size()); }
};

// A new chunk holding a copy of the bytes; null for missing bytes, a length
// of 0 or less, or when memory runs out.
std::unique_ptr<TextChunk> textChunkCreate(const std::uint8_t* bytes, std::int32_t length);
void textChunkListFree(std::unique_ptr<TextChunk> first);
// The size of the joined text including its terminating zero: the sum over
// all chunks of (length + 1); 0 for an empty list.
std::int64_t textChunkListSize(const TextChunk* first);
// Writes the chunks in order with one line feed between neighbours and a zero
// byte after the last; `destination` holds textChunkListSize(first) bytes.
void textChunkListJoin(std::uint8_t* destination, const TextChunk* first);

// Appends chunks in order while keeping the list's tail at hand.
class TextChunkList {
public:
    // False when the chunk could not be made (empty piece or no memory).
    bool append(const std::uint8_t* bytes, std::int32_t length);
    const TextChunk* first() const { return first_.get(); }
    bool isEmpty() const { return first_ == nullptr; }
    // The joined text with its terminating zero; empty for an empty list.
    std::vector<std::uint8_t> join() const;

private:
    std::unique_ptr<TextChunk> first_;
    TextChunk* last_ = nullptr;
};

// Index of the first byte equal to `value` at or after `start` and before
// `length`; -1 when there is none.
std::int64_t findByte(std::uint8_t value, const std::uint8_t* data, std::int64_t length, std::int64_t start);
// Number of bytes from `start` up to (not including) the next '<'; 0 when
// `start` is at or beyond `length` or no '<' follows.
std::int64_t runLengthToTag(const std::uint8_t* data, std::int64_t length, std::int64_t start);

}  // namespace formats
