#include "Platform/Foundation/Text/UTF8.hpp"

#include "Platform/Foundation/Text/ASCIIRuns.hpp"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace ns::utf8 {

namespace {

// Writes the one to four bytes of `c` at `out`; gives how many.
std::size_t encode(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace

void append(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, encode(c, bytes));
}

bool isValid(const std::uint8_t* bytes, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        i = ascii::skipASCII(bytes, i, length);
        if (i == length) break;
        const std::uint8_t lead = bytes[i];
        int extra;
        std::uint32_t point;
        if ((lead & 0xE0) == 0xC0) extra = 1, point = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0) extra = 2, point = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0) extra = 3, point = lead & 0x07;
        else return false;
        if (length - i <= static_cast<std::size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            point = (point << 6) | (bytes[i + k] & 0x3F);
        }
        static const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (point < smallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

bool isValid(std::string_view bytes) {
    return isValid(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void write(std::ostream& out, std::u16string_view units) {
    constexpr std::size_t kPiece = 64 * 1024;
    // Room for a piece and the four bytes of the character that ends it.
    char piece[kPiece + 4];
    std::size_t used = 0;
    const char16_t* unit = units.data();
    const std::size_t count = units.size();
    for (std::size_t i = 0; i < count;) {
        // Runs of ASCII, most of a long text, are narrowed several units
        // at a time, as far as the piece has room.
        const std::size_t stop = i + std::min(count - i, kPiece - used);
        const std::size_t asciiEnd = ascii::narrowASCII(unit, i, stop, piece + used);
        used += asciiEnd - i;
        i = asciiEnd;
        if (i < stop) {
            char32_t c = unit[i++];
            if (c >= 0xD800 && c <= 0xDFFF) {
                const bool paired = c < 0xDC00 && i < count && unit[i] >= 0xDC00 && unit[i] <= 0xDFFF;
                c = paired ? 0x10000 + ((c - 0xD800) << 10) + (unit[i++] - 0xDC00) : 0xFFFD;
            }
            used += encode(c, piece + used);
        }
        if (used >= kPiece) {
            out.write(piece, static_cast<std::streamsize>(used));
            used = 0;
        }
    }
    out.write(piece, static_cast<std::streamsize>(used));
}

}  // namespace ns::utf8
