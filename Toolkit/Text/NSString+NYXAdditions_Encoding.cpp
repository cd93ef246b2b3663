// Decoding bytes of undeclared encoding.
//
// Large files are common (books, logs), so the scoring never decodes a
// candidate whole: one byte histogram says which 8-bit candidates decode at
// all, UTF-16 is checked by a scan of its surrogates, each candidate's length
// follows from the byte count, and only its first 5000 units are built for
// the score. The winner alone is decoded, once, with its line ends turned
// into line feeds in the same pass. Scoring counts letters and blank runs
// itself rather than through regular expressions, which would cost more to
// compile than the count.
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"

#include "Platform/Foundation/Text/ASCIIRuns.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace NSString_NYXAdditions {

namespace {

// Candidates in the order they are tried; on equal scores the earlier stays.
constexpr std::array<ns::StringEncoding, 5> kCandidates = {
    ns::MacOSRomanStringEncoding, ns::WindowsCP1252StringEncoding, ns::ISOLatin1StringEncoding,
    ns::UTF16BigEndianStringEncoding, ns::UTF16LittleEndianStringEncoding};

constexpr ns::Integer kScoredPrefix = 5000;

// The letters the score counts, one set per language; a letter in two sets
// ("ü") counts twice.
constexpr std::u16string_view kScoredLetters[] = {u"äöüÄÖÜß", u"éàèùçâêîôû", u"ëüñ¡¿"};
constexpr char16_t kLowestScoredLetter = u'¡';

bool isScoredBlank(char16_t unit) { return unit == u'\t' || unit == u'\n' || unit == u' '; }

// The first carriage return in units [from, count), or count: four units
// are tested at a time, since a line is mostly longer than that.
size_t findCarriageReturn(const char16_t* units, size_t from, size_t count) {
    constexpr std::uint64_t kLanes = 0x0001000100010001ULL, kHighBits = 0x8000800080008000ULL;
    for (; from + 4 <= count; from += 4) {
        std::uint64_t word;
        std::memcpy(&word, units + from, sizeof word);
        const std::uint64_t returns = word ^ (kLanes * u'\r');  // zero lanes where a unit is '\r'
        if ((returns - kLanes) & ~returns & kHighBits) break;
    }
    while (from < count && units[from] != u'\r') ++from;
    return from;
}

// Texts are large, so the line ends are mended in place, without a copy:
// the lines between carriage returns move down whole.
ns::String withLineFeeds(ns::String text) {
    const size_t count = text.utf16().size();
    size_t next = findCarriageReturn(text.utf16().data(), 0, count);
    if (next == count) return text;
    ns::MutableString mutableText;
    static_cast<ns::String&>(mutableText) = std::move(text);
    std::u16string& units = mutableText.mutableUTF16();
    char16_t* data = units.data();
    size_t written = next;
    while (next < count) {
        data[written++] = u'\n';
        size_t from = next + 1;
        if (from < count && data[from] == u'\n') ++from;
        next = findCarriageReturn(data, from, count);
        std::memmove(data + written, data + from, (next - from) * sizeof(char16_t));
        written += next - from;
    }
    units.resize(written);
    return ns::String(std::move(mutableText));
}

// Decodes `count` units into a new text, turning CR LF and lone CR into LF.
// `findReturn(from, to)` gives the first unit in [from, to) that is a
// carriage return, or `to`: the lines between are decoded without a test
// per unit, by `copyUnits(from, to, out)`. The units go through a small
// piece of stack into a buffer reserved at once, so that the text's memory
// is written once and never zero-filled.
template <class UnitAt, class FindReturn, class CopyUnits>
ns::String decodeWithLineFeeds(size_t count, UnitAt unitAt, FindReturn findReturn, CopyUnits copyUnits) {
    std::u16string units;
    ns::reserveLargeBuffer(units, count);
    constexpr size_t kPiece = 8192;
    char16_t piece[kPiece];
    for (size_t i = 0; i < count;) {
        // A piece holds at most one unit per unit read; a line feed after a
        // carriage return at the piece's end is skipped across into the next.
        const size_t stop = i + std::min(count - i, kPiece);
        size_t used = 0;
        while (i < stop) {
            const size_t end = findReturn(i, stop);
            copyUnits(i, end, piece + used);
            used += end - i;
            i = end;
            if (i == stop) break;
            piece[used++] = u'\n';
            if (++i < count && unitAt(i) == u'\n') ++i;
        }
        units.append(piece, used);
    }
    return ns::String(std::move(units));
}

// A `copyUnits` for decodeWithLineFeeds that decodes unit by unit.
template <class UnitAt>
auto copiesUnitByUnit(UnitAt unitAt) {
    return [unitAt](size_t from, size_t to, char16_t* out) {
        for (; from < to; ++from) *out++ = unitAt(from);
    };
}

// A `findReturn` for decodeWithLineFeeds that tests each unit.
template <class UnitAt>
auto returnsUnitByUnit(UnitAt unitAt) {
    return [unitAt](size_t from, size_t to) {
        while (from < to && unitAt(from) != u'\r') ++from;
        return from;
    };
}

// An 8-bit encoding as a table of one unit per byte, read from the platform's
// own decoder so that a table decode gives exactly its text. Empty when some
// byte decodes to other than one unit: such an encoding is decoded whole.
struct ByteTable {
    std::array<char16_t, 256> unit{};
    std::array<bool, 256> decodes{};
    // Whether 0x0D is the one byte that decodes to a carriage return.
    bool onlyByteOfReturn = false;
    // Whether every byte below 0x80 decodes to the unit of its own value.
    bool asciiAsItself = false;
};

std::optional<ByteTable> makeByteTable(ns::StringEncoding encoding) {
    ByteTable table;
    for (int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<char>(byte);
        auto decoded = ns::String::stringWithData_encoding(ns::Data(&c, 1), encoding);
        if (!decoded) continue;
        if (decoded->length() != 1) return std::nullopt;
        table.unit[static_cast<size_t>(byte)] = decoded->utf16()[0];
        table.decodes[static_cast<size_t>(byte)] = true;
    }
    table.onlyByteOfReturn = table.decodes[0x0D] && table.unit[0x0D] == u'\r' &&
                             std::count(table.unit.begin(), table.unit.end(), u'\r') == 1;
    table.asciiAsItself = true;
    for (int byte = 0; byte < 0x80; ++byte) {
        table.asciiAsItself = table.asciiAsItself && table.decodes[static_cast<size_t>(byte)] &&
                              table.unit[static_cast<size_t>(byte)] == static_cast<char16_t>(byte);
    }
    return table;
}

const std::optional<ByteTable>& byteTable(size_t candidate) {
    static const std::array<std::optional<ByteTable>, 3> tables = {
        makeByteTable(kCandidates[0]), makeByteTable(kCandidates[1]), makeByteTable(kCandidates[2])};
    return tables[candidate];
}

bool isUTF16(ns::StringEncoding encoding) {
    return encoding == ns::UTF16BigEndianStringEncoding || encoding == ns::UTF16LittleEndianStringEncoding;
}

// What scoring needs of one candidate: whether it decodes, its length, its
// first units, and a way to decode it whole.
struct Candidate {
    bool decodes = false;
    ns::Integer length = 0;
    ns::String prefix;
    std::function<ns::String()> decodeWhole;
};

Candidate byTable(const ns::Data& data, const ByteTable& table, const std::array<size_t, 256>& histogram) {
    for (size_t byte = 0; byte < 256; ++byte) {
        if (histogram[byte] && !table.decodes[byte]) return {};
    }
    const std::uint8_t* bytes = data.bytes();
    const auto size = static_cast<size_t>(data.length());
    std::u16string prefix(std::min(size, static_cast<size_t>(kScoredPrefix)), u'\0');
    for (size_t i = 0; i < prefix.size(); ++i) prefix[i] = table.unit[bytes[i]];
    return {true, static_cast<ns::Integer>(size), ns::String(std::move(prefix)), [bytes, size, &table] {
                auto unitAt = [bytes, &table](size_t i) { return table.unit[bytes[i]]; };
                if (!table.onlyByteOfReturn || !table.asciiAsItself) {
                    return decodeWithLineFeeds(size, unitAt, returnsUnitByUnit(unitAt), copiesUnitByUnit(unitAt));
                }
                // Where the byte 0x0D alone reads as a carriage return, the
                // bytes are searched, which the C library does fastest; and
                // where ASCII reads as itself, the bytes are widened in blocks.
                auto findReturn = [bytes](size_t from, size_t to) {
                    const void* found = std::memchr(bytes + from, '\r', to - from);
                    return found ? static_cast<size_t>(static_cast<const std::uint8_t*>(found) - bytes) : to;
                };
                auto copyUnits = [bytes, &table](size_t from, size_t to, char16_t* out) {
                    ns::ascii::widenThroughTable(bytes, from, to, out, table.unit.data());
                };
                return decodeWithLineFeeds(size, unitAt, findReturn, copyUnits);
            }};
}

// Whether some byte could be the high byte of a surrogate (0xD8–0xDF): text
// without one has no surrogate in either byte order.
bool mayHoldSurrogates(const std::array<size_t, 256>& histogram) {
    for (size_t byte = 0xD8; byte <= 0xDF; ++byte) {
        if (histogram[byte]) return true;
    }
    return false;
}

// UTF-16 of one byte order decodes when its length is even and every
// surrogate is paired; a leading byte-order mark is not part of the text.
Candidate byUTF16(const ns::Data& data, bool bigEndian, const std::array<size_t, 256>& histogram) {
    const std::uint8_t* bytes = data.bytes();
    const auto size = static_cast<size_t>(data.length());
    if (size % 2 != 0) return {};
    auto unitAt = [bytes, bigEndian](size_t i) -> char16_t {
        const std::uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    const size_t count = size / 2;
    for (size_t i = mayHoldSurrogates(histogram) ? 0 : count; i < count; ++i) {
        const char16_t unit = unitAt(i);
        if (unit < 0xD800 || unit > 0xDFFF) continue;
        if (unit >= 0xDC00 || i + 1 == count) return {};
        const char16_t next = unitAt(++i);
        if (next < 0xDC00 || next > 0xDFFF) return {};
    }
    const size_t first = count > 0 && unitAt(0) == 0xFEFF ? 1 : 0;
    std::u16string prefix;
    for (size_t i = first; i < count && prefix.size() < static_cast<size_t>(kScoredPrefix); ++i) {
        prefix.push_back(unitAt(i));
    }
    return {true, static_cast<ns::Integer>(count - first), ns::String(std::move(prefix)), [count, first, unitAt] {
                auto unitOfText = [first, unitAt](size_t i) { return unitAt(first + i); };
                return decodeWithLineFeeds(count - first, unitOfText, returnsUnitByUnit(unitOfText),
                                           copiesUnitByUnit(unitOfText));
            }};
}

// Any other encoding is decoded whole by the platform.
Candidate byFullDecode(const ns::Data& data, ns::StringEncoding encoding) {
    auto decoded = ns::String::stringWithData_encoding(data, encoding);
    if (!decoded) return {};
    const ns::Integer length = decoded->length();
    ns::String prefix = decoded->substringToIndex(std::min(length, kScoredPrefix));
    return {true, length, std::move(prefix),
            [text = std::make_shared<ns::String>(std::move(*decoded))] { return withLineFeeds(std::move(*text)); }};
}

Candidate candidate(const ns::Data& data, size_t k, const std::array<size_t, 256>& histogram) {
    const ns::StringEncoding encoding = kCandidates[k];
    if (isUTF16(encoding)) return byUTF16(data, encoding == ns::UTF16BigEndianStringEncoding, histogram);
    if (const auto& table = byteTable(k)) return byTable(data, *table, histogram);
    return byFullDecode(data, encoding);
}

// How often each byte occurs. Four counts kept apart let neighbouring equal
// bytes (runs of letters, blanks) be counted without waiting on each other.
std::array<size_t, 256> byteHistogram(const std::uint8_t* bytes, size_t length) {
    std::array<std::array<size_t, 256>, 4> counts{};
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        ++counts[0][bytes[i]];
        ++counts[1][bytes[i + 1]];
        ++counts[2][bytes[i + 2]];
        ++counts[3][bytes[i + 3]];
    }
    for (; i < length; ++i) ++counts[0][bytes[i]];
    for (size_t byte = 0; byte < 256; ++byte) counts[0][byte] += counts[1][byte] + counts[2][byte] + counts[3][byte];
    return counts[0];
}

}  // namespace

// Each run of blanks, tabs and line feeds counts once, each scored letter
// once per set that holds it: what counting the matches of "[\t\n ]+" and of
// each set's character class finds, in one pass over the prefix.
ns::Integer naturalTextScore(const ns::String& text) {
    const std::u16string& units = text.utf16();
    const size_t end = std::min(units.size(), static_cast<size_t>(kScoredPrefix));
    ns::Integer score = 0;
    bool inBlanks = false;
    for (size_t i = 0; i < end; ++i) {
        const char16_t unit = units[i];
        const bool blank = isScoredBlank(unit);
        score += blank && !inBlanks ? 1 : 0;
        inBlanks = blank;
        if (unit < kLowestScoredLetter) continue;
        for (std::u16string_view letters : kScoredLetters) score += letters.find(unit) != letters.npos ? 1 : 0;
    }
    return score;
}

std::optional<ns::String> stringWithContentsOfData_usedEncoding_detector(const ns::Data* data,
                                                                         ns::StringEncoding* usedEncoding,
                                                                         const ns::EncodingDetector& detector) {
    if (!data) return std::nullopt;
    if (auto detected = detector.detect(*data)) {
        if (usedEncoding) *usedEncoding = detected->encoding;
        return withLineFeeds(std::move(detected->text));
    }
    const std::array<size_t, 256> histogram = byteHistogram(data->bytes(), static_cast<size_t>(data->length()));
    bool ascii = true;
    for (size_t byte = 0x80; byte < 256 && ascii; ++byte) ascii = histogram[byte] == 0;
    // ASCII bytes are valid UTF-8 as well; either way UTF-8 wins over the
    // candidates when it decodes.
    if (auto utf8 = ns::String::stringWithData_encoding(*data, ns::UTF8StringEncoding)) {
        if (usedEncoding) *usedEncoding = ns::UTF8StringEncoding;
        return withLineFeeds(std::move(*utf8));
    }
    ns::Integer bestScore = 0;
    std::optional<size_t> best;
    std::array<ns::Integer, kCandidates.size()> lengths{};
    std::array<Candidate, kCandidates.size()> candidates;
    for (size_t k = 0; k < kCandidates.size(); ++k) {
        candidates[k] = candidate(*data, k, histogram);
        if (!candidates[k].decodes) continue;
        lengths[k] = candidates[k].length;
        const ns::Integer score = naturalTextScore(candidates[k].prefix);
        if (score > bestScore || (score == bestScore && lengths[k] < lengths[best.value_or(0)])) {
            best = k;
            bestScore = score;
        }
    }
    if (ascii) {
        auto text = ns::String::stringWithData_encoding(*data, ns::ASCIIStringEncoding);
        if (text && naturalTextScore(*text) > bestScore) {
            if (usedEncoding) *usedEncoding = ns::ASCIIStringEncoding;
            return withLineFeeds(std::move(*text));
        }
    }
    if (!best) return std::nullopt;
    if (usedEncoding) *usedEncoding = kCandidates[*best];
    return candidates[*best].decodeWhole();
}

std::optional<ns::String> stringWithContentsOfData_usedEncoding_error(const ns::Data* data,
                                                                      ns::StringEncoding* usedEncoding,
                                                                      ns::ErrorPtr* /*error*/) {
    return stringWithContentsOfData_usedEncoding_detector(data, usedEncoding, ns::EncodingDetector::standard());
}

}  // namespace NSString_NYXAdditions
