// Byte-chunk list and byte searches shared by the XML text readers.
#include "Formats/Extraction/TextChunk.hpp"

#include <cstring>
#include <new>

namespace formats {

TextChunk::~TextChunk() {
    // Taking the successor out first leaves this chunk without one. In the loop, each chunk's next
    // is detached before that chunk is freed, so its own destructor finds nothing left to walk.
    std::unique_ptr<TextChunk> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}

std::unique_ptr<TextChunk> textChunkCreate(const std::uint8_t* bytes, std::int32_t length) {
    if (!bytes || length <= 0) return nullptr;
    auto chunk = std::make_unique<TextChunk>();
    chunk->bytes.assign(bytes, bytes + length);
    return chunk;
}

void textChunkListFree(std::unique_ptr<TextChunk> first) { first.reset(); }

std::int64_t textChunkListSize(const TextChunk* first) {
    std::int64_t size = 0;
    // The extra byte per chunk pays for the line feed after it or, for the last, the closing zero:
    // pieces of 3 and 2 bytes need 4 + 3 = 7.
    for (const TextChunk* chunk = first; chunk; chunk = chunk->next.get()) size += chunk->length() + 1;
    return size;
}

void textChunkListJoin(std::uint8_t* destination, const TextChunk* first) {
    // An empty list writes nothing, not even the zero, which agrees with its size of 0.
    if (!destination || !first) return;
    for (const TextChunk* chunk = first; chunk; chunk = chunk->next.get()) {
        if (chunk != first) *destination++ = 0x0A;
        std::memcpy(destination, chunk->bytes.data(), chunk->bytes.size());
        destination += chunk->bytes.size();
    }
    *destination = 0;
}

bool TextChunkList::append(const std::uint8_t* bytes, std::int32_t length) {
    auto chunk = textChunkCreate(bytes, length);
    if (!chunk) return false;
    // The address is taken before the move, which leaves chunk null.
    TextChunk* added = chunk.get();
    if (last_) {
        last_->next = std::move(chunk);
    } else {
        first_ = std::move(chunk);
    }
    last_ = added;
    return true;
}

std::vector<std::uint8_t> TextChunkList::join() const {
    std::vector<std::uint8_t> joined(static_cast<std::size_t>(textChunkListSize(first_.get())));
    textChunkListJoin(joined.data(), first_.get());
    return joined;
}

std::int64_t findByte(std::uint8_t value, const std::uint8_t* data, std::int64_t length, std::int64_t start) {
    if (!data || start < 0) return -1;
    for (std::int64_t i = start; i < length; ++i) {
        if (data[i] == value) return i;
    }
    return -1;
}

std::int64_t runLengthToTag(const std::uint8_t* data, std::int64_t length, std::int64_t start) {
    std::int64_t tag = findByte('<', data, length, start);
    // A '<' right at start also gives 0, so 0 does not tell whether a tag was found; "ab<c" gives
    // 2 from index 0.
    return tag < 0 ? 0 : tag - start;
}

}  // namespace formats
