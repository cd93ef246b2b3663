// The hits of a search held until the whole file is known to answer them,
// packed: each hit's place as the distance from the one before, its length
// and its text's bytes, with lengths of a byte or two. A million hits of a
// word take about a tenth of what ranges and strings of their own would,
// and the store grows a megabyte at a time, never copied.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class PackedHits {
public:
    void append(ns::Range hit, std::string_view text) {
        const std::size_t most = 3 * 10 + text.size();
        if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < most) {
            chunks_.emplace_back();
            chunks_.back().reserve(std::max<std::size_t>(kChunk, most));
        }
        std::string& chunk = chunks_.back();
        putNumber(chunk, static_cast<std::uint64_t>(hit.location - last_));
        putNumber(chunk, static_cast<std::uint64_t>(hit.length));
        putNumber(chunk, text.size());
        chunk.append(text);
        last_ = hit.location;
        ++count_;
    }

    std::size_t size() const { return count_; }

    // Calls `each(range, text)` for every hit in order.
    template <class Each>
    void forEach(Each&& each) const {
        ns::Integer location = 0;
        for (const std::string& chunk : chunks_) {
            for (std::size_t at = 0; at < chunk.size();) {
                location += static_cast<ns::Integer>(takeNumber(chunk, &at));
                const auto length = static_cast<ns::Integer>(takeNumber(chunk, &at));
                const auto bytes = static_cast<std::size_t>(takeNumber(chunk, &at));
                each(ns::Range{location, length}, std::string_view(chunk).substr(at, bytes));
                at += bytes;
            }
        }
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;

    // Seven bits a byte, the high bit set on all but the last.
    static void putNumber(std::string& out, std::uint64_t n) {
        for (; n >= 0x80; n >>= 7) out.push_back(static_cast<char>((n & 0x7F) | 0x80));
        out.push_back(static_cast<char>(n));
    }
    static std::uint64_t takeNumber(const std::string& in, std::size_t* at) {
        std::uint64_t n = 0;
        for (int shift = 0;; shift += 7) {
            const auto b = static_cast<std::uint8_t>(in[(*at)++]);
            n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (b < 0x80) return n;
        }
    }

    std::vector<std::string> chunks_;
    ns::Integer last_ = 0;
    std::size_t count_ = 0;
};

}  // namespace velmora
