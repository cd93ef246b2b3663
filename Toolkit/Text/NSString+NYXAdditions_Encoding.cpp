// Decoding bytes of undeclared encoding.
//
// Large files are common (books, logs), so the scoring never decodes a
// candidate whole: one byte histogram says which 8-bit candidates decode at
// all, UTF-16 is checked by a scan of its surrogates, each candidate's length
// follows from the byte count, and only its first 5000 units are built for
// the score. The winner alone is decoded, once, with its line ends turned
// into line feeds in the same pass.
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"
#include "Platform/Foundation/Text/RegularExpression.hpp"

#include <array>
#include <cstring>
#include <functional>

namespace NSString_NYXAdditions {

namespace {

// Candidates in the order they are tried; on equal scores the earlier stays.
constexpr std::array<ns::StringEncoding, 5> kCandidates = {
    ns::MacOSRomanStringEncoding, ns::WindowsCP1252StringEncoding, ns::ISOLatin1StringEncoding,
    ns::UTF16BigEndianStringEncoding, ns::UTF16LittleEndianStringEncoding};

constexpr ns::Integer kScoredPrefix = 5000;

const std::vector<std::shared_ptr<ns::RegularExpression>>& scoringPatterns() {
    static const std::vector<std::shared_ptr<ns::RegularExpression>> patterns = [] {
        std::vector<std::shared_ptr<ns::RegularExpression>> out;
        for (const char16_t* pattern : {u"[\t\n ]+", u"[äöüÄÖÜß]", u"[éàèùçâêîôû]", u"[ëüñ¡¿]"}) {
            out.push_back(ns::RegularExpression::regularExpressionWithPattern_options_error(pattern, {}, nullptr));
        }
        return out;
    }();
    return patterns;
}

// Texts are large, so the line ends are mended in place, without a copy:
// the lines between carriage returns move down whole.
ns::String withLineFeeds(ns::String text) {
    size_t next = text.utf16().find(u'\r');
    if (next == std::u16string::npos) return text;
    ns::MutableString mutableText;
    static_cast<ns::String&>(mutableText) = std::move(text);
    std::u16string& units = mutableText.mutableUTF16();
    char16_t* data = units.data();
    const size_t count = units.size();
    size_t written = next;
    while (next != std::u16string::npos) {
        data[written++] = u'\n';
        size_t from = next + 1;
        if (from < count && data[from] == u'\n') ++from;
        next = units.find(u'\r', from);
        const size_t end = next == std::u16string::npos ? count : next;
        std::memmove(data + written, data + from, (end - from) * sizeof(char16_t));
        written += end - from;
    }
    units.resize(written);
    return ns::String(std::move(mutableText));
}

// Decodes `count` units into a new text, turning CR LF and lone CR into LF.
// The units go through a small piece of stack into a buffer reserved at
// once, so that the text's memory is written once and never zero-filled.
template <class UnitAt>
ns::String decodeWithLineFeeds(size_t count, UnitAt unitAt) {
    std::u16string units;
    ns::reserveLargeBuffer(units, count);
    constexpr size_t kPiece = 8192;
    char16_t piece[kPiece];
    for (size_t i = 0; i < count;) {
        size_t used = 0;
        for (; i < count && used < kPiece; ++i) {
            const char16_t unit = unitAt(i);
            if (unit != u'\r') {
                piece[used++] = unit;
                continue;
            }
            piece[used++] = u'\n';
            if (i + 1 < count && unitAt(i + 1) == u'\n') ++i;
        }
        units.append(piece, used);
    }
    return ns::String(std::move(units));
}

// An 8-bit encoding as a table of one unit per byte, read from the platform's
// own decoder so that a table decode gives exactly its text. Empty when some
// byte decodes to other than one unit: such an encoding is decoded whole.
struct ByteTable {
    std::array<char16_t, 256> unit{};
    std::array<bool, 256> decodes{};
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
                return decodeWithLineFeeds(size, [bytes, &table](size_t i) { return table.unit[bytes[i]]; });
            }};
}

// UTF-16 of one byte order decodes when its length is even and every
// surrogate is paired; a leading byte-order mark is not part of the text.
Candidate byUTF16(const ns::Data& data, bool bigEndian) {
    const std::uint8_t* bytes = data.bytes();
    const auto size = static_cast<size_t>(data.length());
    if (size % 2 != 0) return {};
    auto unitAt = [bytes, bigEndian](size_t i) -> char16_t {
        const std::uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    const size_t count = size / 2;
    for (size_t i = 0; i < count; ++i) {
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
                return decodeWithLineFeeds(count - first, [first, unitAt](size_t i) { return unitAt(first + i); });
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
    if (isUTF16(encoding)) return byUTF16(data, encoding == ns::UTF16BigEndianStringEncoding);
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

ns::Integer naturalTextScore(const ns::String& text) {
    const ns::Range prefix{0, std::min(text.length(), kScoredPrefix)};
    ns::Integer score = 0;
    for (const auto& pattern : scoringPatterns()) score += pattern->numberOfMatchesInString_options_range(text, {}, prefix);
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
