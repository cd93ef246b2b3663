// A font's ToUnicode map: which text each character code of the font stands
// for, read from the map's bfchar and bfrange sections, with the code
// lengths its codespace ranges give. Ranges are kept as ranges, so a map of
// any size costs only its own text. A map that is broken or too large gives
// what it held before the break, or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// A map's text is read up to this size; larger ones are not read.
inline constexpr std::size_t cPdfCMapTextLimit = 4u * 1024 * 1024;
// Mappings (single codes, ranges and array entries together) kept per map.
inline constexpr std::size_t cPdfCMapEntryLimit = 200000;
// UTF-16 units of one destination (a ligature's few letters, with room).
inline constexpr std::size_t cPdfCMapDestinationLimit = 32;

class PdfCMap {
public:
    // None when the text holds no mapping.
    static std::optional<PdfCMap> parse(std::string_view text);

    // The length of the code that begins `bytes` by the codespace ranges
    // (1 to 4), or 0 when no range takes it.
    int codeLength(const std::uint8_t* bytes, std::size_t available) const;

    // Appends the text of `code`, a code of `length` bytes; false when the
    // map has none. A code is also looked for at the other lengths, as
    // writers mix one- and two-byte forms of the same codes.
    bool append(std::uint32_t code, int length, std::u16string& output) const;

private:
    struct Range {
        std::uint64_t low;  // the key of its first code
        std::uint32_t high;
        std::u16string base;                  // incremented in its last unit
        std::size_t firstArrayEntry = 0;      // for the array form
        std::size_t arrayEntries = 0;
    };
    struct Codespace {
        int length;
        std::uint8_t low[4];
        std::uint8_t high[4];
    };

    const std::u16string* find(std::uint32_t code, int length, std::u16string& scratch) const;

    std::vector<Codespace> pCodespaces;
    std::map<std::uint64_t, std::u16string> pCodes;
    std::vector<Range> pRanges;  // sorted by their first code
    std::vector<std::u16string> pArrayEntries;
};

}  // namespace formats
