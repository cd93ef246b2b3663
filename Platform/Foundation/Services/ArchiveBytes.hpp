// The byte-level pieces of keyed archives shared by the archiver and the
// unarchiver: tags, varints, doubles, strings, and a bounds-checked reader.
#pragma once

#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ns::archive {

inline constexpr std::array<std::uint8_t, 4> kMagic{'V', 'K', 'A', 'R'};
inline constexpr std::uint8_t kVersion = 1;

enum class Tag : std::uint8_t {
    Nil = 0x00, False = 0x01, True = 0x02, Signed = 0x03, Unsigned = 0x04, Double = 0x05,
    String = 0x06, Data = 0x07, Date = 0x08, Array = 0x09, Dictionary = 0x0A, Object = 0x0B,
};

inline void writeTag(std::vector<std::uint8_t>& out, Tag tag) { out.push_back(static_cast<std::uint8_t>(tag)); }

inline void writeVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

inline std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
inline std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

inline void writeDouble(std::vector<std::uint8_t>& out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

inline void writeString(std::vector<std::uint8_t>& out, const String& string) {
    const std::string utf8 = string.UTF8String();
    writeVarint(out, utf8.size());
    out.insert(out.end(), utf8.begin(), utf8.end());
}


// Reads forward through untrusted bytes; every read checks the bounds and
// answers false instead of reading past the end.
class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size, std::size_t position = 0)
        : bytes_(bytes), size_(size), position_(position) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return size_ - position_; }
    bool atEnd() const { return position_ == size_; }

    bool readByte(std::uint8_t& byte) {
        if (position_ >= size_) return false;
        byte = bytes_[position_++];
        return true;
    }
    // At most ten bytes, and the tenth may only carry the top bit of 64.
    bool readVarint(std::uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t byte;
            if (!readByte(byte)) return false;
            if (shift == 63 && byte > 1) return false;
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return true;
        }
        return false;
    }
    // A count of items that each take at least one byte cannot exceed what is left.
    bool readCount(std::uint64_t& count) { return readVarint(count) && count <= remaining(); }
    bool readBytes(std::size_t length, const std::uint8_t*& start) {
        if (length > remaining()) return false;
        start = bytes_ + position_;
        position_ += length;
        return true;
    }
    bool readDouble(double& value) {
        const std::uint8_t* start;
        if (!readBytes(8, start)) return false;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(start[i]) << (8 * i);
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool readString(String& string) {
        std::uint64_t length;
        const std::uint8_t* start;
        if (!readVarint(length) || !readBytes(length, start) || !utf8::isValid(start, length)) return false;
        string = String::fromUTF8(std::string_view(reinterpret_cast<const char*>(start), length));
        return true;
    }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t position_;
};

}  // namespace ns::archive
