// Little-endian integers read from byte buffers, with bounds-checked forms
// for positions that come from the file itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace formats {

inline std::uint16_t readU16LE(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t readU32LE(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The value at `offset`, or none when it does not lie wholly inside `bytes`.
inline std::optional<std::uint16_t> u16At(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
    return readU16LE(bytes.data() + offset);
}

inline std::optional<std::uint32_t> u32At(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
    return readU32LE(bytes.data() + offset);
}

// Whether `count` bytes from `offset` lie inside a buffer of `size` bytes.
inline bool spanFits(std::uint64_t size, std::uint64_t offset, std::uint64_t count) {
    return offset <= size && size - offset >= count;
}

}  // namespace formats
