#include "Platform/Foundation/Text/UTF8.hpp"

#include "Platform/Foundation/Text/ASCIIRuns.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"

#include <unicode/ustring.h>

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

// Decoded a piece at a time through the stack into room reserved at once,
// so that a long text is written once and never zero-filled first.
constexpr std::size_t kDecodedPiece = 8192;

// Units of well-formed UTF-8 (isValid said so, which is what a strict
// converter accepts), written at `out`; runs of ASCII are widened several
// bytes at a time. Gives how many units; never more than the bytes.
std::size_t unitsOfValidUTF8(const std::uint8_t* bytes, std::size_t length, char16_t* out) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < length;) {
        const std::size_t asciiEnd = ascii::widenASCII(bytes, i, length, out + used);
        used += asciiEnd - i;
        i = asciiEnd;
        if (i == length) break;
        const std::uint32_t lead = bytes[i];
        if (lead < 0xE0) {
            out[used++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
        } else if (lead < 0xF0) {
            out[used++] = static_cast<char16_t>(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            i += 3;
        } else {
            const std::uint32_t point = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) |
                                        ((bytes[i + 2] & 0x3F) << 6) | (bytes[i + 3] & 0x3F);
            out[used++] = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            out[used++] = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
            i += 4;
        }
    }
    return used;
}

// Writes after the `kept` bytes of `out`.
template <class Bytes>
bool encodeInto(std::u16string_view units, Bytes& out, std::optional<char32_t> substitute, std::size_t kept = 0) {
    // A surrogate counts three bytes, at least its substitute's length.
    std::size_t size = 0;
    for (char16_t unit : units) size += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    out.resize(kept);
    reserveLargeBuffer(out, kept + size);
    out.resize(kept + size);
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    auto* target = reinterpret_cast<char*>(out.data() + kept);
    const auto* source = reinterpret_cast<const UChar*>(units.data());
    const auto sourceLength = static_cast<int32_t>(units.size());
    if (substitute)
        u_strToUTF8WithSub(target, static_cast<int32_t>(size), &written, source, sourceLength,
                           static_cast<UChar32>(*substitute), nullptr, &status);
    else
        u_strToUTF8(target, static_cast<int32_t>(size), &written, source, sourceLength, &status);
    out.resize(U_SUCCESS(status) ? kept + static_cast<std::size_t>(written) : 0);
    return U_SUCCESS(status);
}

}  // namespace

bool encode(std::u16string_view units, std::string& out, std::optional<char32_t> substitute) {
    return encodeInto(units, out, substitute);
}

bool encode(std::u16string_view units, std::vector<std::uint8_t>& out, std::optional<char32_t> substitute) {
    return encodeInto(units, out, substitute);
}

bool encodeAfter(std::u16string_view units, std::vector<std::uint8_t>& out, std::optional<char32_t> substitute) {
    return encodeInto(units, out, substitute, out.size());
}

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

std::optional<std::u16string> decode(const std::uint8_t* bytes, std::size_t length) {
    if (length == 0) return std::u16string();
    // Detection tries UTF-8 first on every file: a scan turns down what is
    // not UTF-8 before a buffer of the text's size is made.
    if (!isValid(bytes, length)) return std::nullopt;
    std::u16string out;
    reserveLargeBuffer(out, length);
    char16_t piece[kDecodedPiece];
    for (std::size_t start = 0; start < length;) {
        // Pieces end before a character's first byte, never inside it; a
        // byte gives at most one unit, so a piece of bytes fits the units.
        std::size_t end = std::min(length, start + kDecodedPiece);
        while (end < length && (bytes[end] & 0xC0) == 0x80) --end;
        out.append(piece, unitsOfValidUTF8(bytes + start, end - start, piece));
        start = end;
    }
    return out;
}

void write(std::ostream& out, std::u16string_view units) {
    writePieces(units, [&out](const char* bytes, std::size_t length) {
        out.write(bytes, static_cast<std::streamsize>(length));
        return true;
    });
}

bool writePieces(std::u16string_view units, const std::function<bool(const char* bytes, std::size_t length)>& emit) {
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
            if (!emit(piece, used)) return false;
            used = 0;
        }
    }
    return used == 0 || emit(piece, used);
}

std::size_t encodedLength(std::u16string_view units) {
    std::size_t length = 0;
    const std::size_t count = units.size();
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t c = units[i];
        if (c < 0x80) length += 1;
        else if (c < 0x800) length += 2;
        else if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            length += 4;
            ++i;
        } else length += 3;  // a lone surrogate is written as U+FFFD
    }
    return length;
}

}  // namespace ns::utf8
