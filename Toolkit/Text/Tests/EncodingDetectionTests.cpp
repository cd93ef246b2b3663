#include "Platform/Testing/TestData.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Testing/Printers.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace NSString_NYXAdditions;
using ns::Data;
using ns::String;

namespace {

// The scoring decides alone when the platform's detector gives up.
class FailingDetector final : public ns::EncodingDetector {
public:
    std::optional<ns::DetectedText> detect(const Data&) const override { return std::nullopt; }
};

std::optional<String> decodeScored(const Data& data, ns::StringEncoding* used) {
    return stringWithContentsOfData_usedEncoding_detector(&data, used, FailingDetector());
}

Data readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Data::fromString(buffer.str());
}

Data latin1(const char16_t* text) { return *String(text).dataUsingEncoding(ns::ISOLatin1StringEncoding); }

}  // namespace

TEST(EncodingDetection, ScoringPicksTheDecodingWithMostNaturalText) {
    struct Row {
        const char* name;
        Data bytes;
        std::optional<String> text;
        ns::StringEncoding encoding;
    };
    const Row rows[] = {
        // Umlauts as single bytes: Windows Latin 1 and ISO Latin 1 both score the
        // umlauts and tie; the earlier candidate stays.
        {"Latin1German", latin1(u"Grüße aus Köln, schön wär's"), String(u"Grüße aus Köln, schön wär's"),
         ns::WindowsCP1252StringEncoding},
        {"MacRomanFrench", *String(u"une crème brûlée à côté").dataUsingEncoding(ns::MacOSRomanStringEncoding),
         String(u"une crème brûlée à côté"), ns::MacOSRomanStringEncoding},
        // Nothing scores: a UTF-16 decoding shorter than the Mac OS Roman one wins.
        {"Utf16TieRule", Data::fromString("\xB1\xB2\xB3\xB4"), String(u"\uB1B2\uB3B4"),
         ns::UTF16BigEndianStringEncoding},
        // Nothing scores and no UTF-16 decoding exists: nil.
        {"NothingWins", Data::fromString("\xB1\xB2\xB3"), std::nullopt, ns::UTF8StringEncoding},
        {"ValidUtf8", Data::fromString("caf\xC3\xA9"), String(u"café"), ns::UTF8StringEncoding},
        {"PureAsciiIsUtf8", Data::fromString("plain"), String(u"plain"), ns::UTF8StringEncoding},
        {"WindowsLineEnds", Data::fromString("a\r\nb\rc\n"), String(u"a\nb\nc\n"), ns::UTF8StringEncoding},
        {"Empty", Data(), String(), ns::UTF8StringEncoding},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ns::StringEncoding used = static_cast<ns::StringEncoding>(0);
        auto text = decodeScored(row.bytes, &used);
        EXPECT_EQ(text, row.text);
        if (row.text) {
            EXPECT_EQ(used, row.encoding);
        }
    }
    ns::StringEncoding used = static_cast<ns::StringEncoding>(0);
    EXPECT_EQ(stringWithContentsOfData_usedEncoding_error(nullptr, &used, nullptr), std::nullopt);
}

TEST(EncodingDetection, UTF16WithByteOrderMarkReadsBackAsValue10) {
    // What the app writes for encoding 10 (a little-endian mark, then units)
    // comes back as encoding 10, so a document keeps its encoding on save.
    const String text = u"Grüße\nzurück";
    const Data written = *text.dataUsingEncoding(ns::UTF16StringEncoding);
    ns::StringEncoding used = static_cast<ns::StringEncoding>(0);
    EXPECT_EQ(stringWithContentsOfData_usedEncoding_error(&written, &used, nullptr), text);
    EXPECT_EQ(used, ns::UTF16StringEncoding);
    EXPECT_EQ(text.dataUsingEncoding(used), written);
}

TEST(EncodingDetection, ScoresCountBlankRunsAndLanguageLetters) {
    EXPECT_EQ(naturalTextScore(u"a  b\t\nc"), 2);
    EXPECT_EQ(naturalTextScore(u"äöü éà ñ¿"), 2 + 3 + 2 + 3);  // "ü" counts as German and Spanish
    EXPECT_EQ(naturalTextScore(u""), 0);
    // Only the first 5000 units are looked at.
    std::u16string longText(5000, u'x');
    longText += u" ä";
    EXPECT_EQ(naturalTextScore(String(longText)), 0);
}

// Every fixture "<name>.<encoding>.txt" and the UTF-8 original "<name>.txt"
// itself decode to the original text.
TEST(EncodingDetection, RealFixturesDecodeToTheOriginalText) {
    const std::filesystem::path folder = std::filesystem::path(TEST_DATA_DIR) / "encodings";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".txt") continue;
        const std::string stem = file.substr(0, file.find('.'));
        SCOPED_TRACE(file);
        const Data bytes = readFile(entry.path());
        const auto expected = String::stringWithData_encoding(readFile(folder / (stem + ".txt")), ns::UTF8StringEncoding);
        ASSERT_TRUE(expected.has_value());
        ns::StringEncoding used = static_cast<ns::StringEncoding>(0);
        auto text = stringWithContentsOfData_usedEncoding_error(&bytes, &used, nullptr);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, *expected);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

namespace {

// The scoring as first written: every candidate decoded whole by the
// platform, then line ends mended on the winner. The quick scoring must give
// the same text and encoding for any bytes.
std::optional<String> decodeScoredWhole(const Data& data, ns::StringEncoding* used) {
    const ns::StringEncoding candidates[] = {ns::MacOSRomanStringEncoding, ns::WindowsCP1252StringEncoding,
                                             ns::ISOLatin1StringEncoding, ns::UTF16BigEndianStringEncoding,
                                             ns::UTF16LittleEndianStringEncoding};
    std::optional<String> result = String::stringWithData_encoding(data, ns::UTF8StringEncoding);
    *used = ns::UTF8StringEncoding;
    if (!result) {
        ns::Integer bestScore = 0, lengths[5] = {};
        size_t best = 0;
        for (size_t k = 0; k < 5; ++k) {
            auto decoded = String::stringWithData_encoding(data, candidates[k]);
            if (!decoded) continue;
            lengths[k] = decoded->length();
            const ns::Integer score = naturalTextScore(*decoded);
            if (score > bestScore || (score == bestScore && lengths[k] < lengths[best])) {
                result = decoded, *used = candidates[k], best = k, bestScore = score;
            }
        }
    }
    if (!result) return std::nullopt;
    std::u16string units;
    const auto& raw = result->utf16();
    for (size_t i = 0; i < raw.size(); ++i) {
        units.push_back(raw[i] == u'\r' ? u'\n' : raw[i]);
        if (raw[i] == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n') ++i;
    }
    return String(std::move(units));
}

}  // namespace

TEST(EncodingDetection, QuickScoringMatchesDecodingEveryCandidateWhole) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"LoneHighSurrogateBigEndian", std::string("\xD8\x01\x00\x41", 4)},
        {"LoneLowSurrogateLittleEndian", std::string("\x01\xDC\x41\x00", 4)},
        {"PairedSurrogatesBothOrders", std::string("\xD8\x3D\xDE\x00", 4)},
        {"HighSurrogateAtTheEnd", std::string("\x41\x00\x00\xD8", 4)},
        {"OddLength", "\xE9t\xE9"},
        {"ByteOrderMarkBigEndian", std::string("\xFE\xFF\x00\xE4\x00 ", 6)},
        {"ByteOrderMarkLittleEndian", std::string("\xFF\xFE\xE4\x00 \x00", 6)},
        {"WindowsOnlyBytes", "caf\x81 \x8D\x8F\x90\x9D na\xEFve"},
        {"ReturnsAtEveryPlace", "\r\xE9\r\r\n\xE8\r\n\r"},
        {"Utf16ReturnsBigEndian", std::string("\x00\r\x00\n\x00\r\xD8\x00", 8)},
    };
    // Long texts put the 5000-unit scoring limit and a surrogate pair across it.
    std::string longLatin(6000, 'a');
    longLatin[4999] = '\xE4', longLatin[5003] = ' ', longLatin[5500] = '\r';
    cases.emplace_back("LongLatin", longLatin);
    std::string longUtf16;
    for (int i = 0; i < 4999; ++i) longUtf16 += std::string("\x00\xE9", 2);
    longUtf16 += std::string("\xD8\x3D\xDE\x00\x00 ", 6);
    cases.emplace_back("SurrogatePairAcrossTheScoredPrefix", longUtf16);
    // Random bytes, some short and some long.
    unsigned seed = 12345;
    auto nextByte = [&seed] { return static_cast<char>((seed = seed * 1103515245 + 12345) >> 16); };
    for (int n = 0; n < 200; ++n) {
        std::string bytes(static_cast<size_t>(n % 17 + (n % 5 == 0 ? 6000 : 0)), '\0');
        for (char& byte : bytes) byte = nextByte();
        cases.emplace_back("Random" + std::to_string(n), bytes);
    }
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const Data data = Data::fromString(bytes);
        ns::StringEncoding quickEncoding{}, wholeEncoding{};
        auto quick = decodeScored(data, &quickEncoding);
        auto whole = decodeScoredWhole(data, &wholeEncoding);
        EXPECT_EQ(quick, whole);
        if (quick && whole) {
            EXPECT_EQ(quickEncoding, wholeEncoding);
        }
    }
}

TEST(EncodingDetection, LineEndsAcrossDecodingPiecesMatchDecodingWhole) {
    // The winner is decoded a few thousand units at a time and UTF-8 is
    // mended in place run by run: a CR LF split between two pieces, returns
    // side by side and a return at the very end must come out as the whole
    // decoding gives them.
    auto withReturns = [](std::string text, size_t unitBytes) {
        for (size_t unit : {size_t{0}, size_t{8191}, size_t{8192}, size_t{12000}, size_t{12001}, size_t{16383},
                            size_t{16385}, size_t{16386}, text.size() / unitBytes - 1}) {
            const size_t at = unit * unitBytes + unitBytes - 1;
            text[at] = unit == 8192 || unit == 16386 ? '\n' : '\r';
        }
        return text;
    };
    std::string utf8(20000, 'a');
    utf8.replace(100, 2, "\xC3\xA9");
    utf8.replace(10000, 4, "\xF0\x9F\x98\x80");
    std::string utf16BigEndian;
    while (utf16BigEndian.size() < 40000) utf16BigEndian += std::string("\x00\xE9\x00 \xD8\x3D\xDE\x00", 8);
    const struct Case { const char* name; std::string bytes; ns::StringEncoding encoding; } cases[] = {
        {"Latin1", withReturns(std::string(20000, '\xE9'), 1), ns::WindowsCP1252StringEncoding},
        {"Utf16BigEndian", withReturns(utf16BigEndian, 2), ns::UTF16BigEndianStringEncoding},
        {"Utf8", withReturns(utf8, 1), ns::UTF8StringEncoding},
    };
    for (const auto& [name, bytes, encoding] : cases) {
        SCOPED_TRACE(name);
        const Data data = Data::fromString(bytes);
        ns::StringEncoding quickEncoding{}, wholeEncoding{};
        auto quick = decodeScored(data, &quickEncoding);
        auto whole = decodeScoredWhole(data, &wholeEncoding);
        ASSERT_TRUE(whole);
        EXPECT_EQ(quick, whole);
        EXPECT_EQ(quickEncoding, wholeEncoding);
        EXPECT_EQ(quickEncoding, encoding);
    }
}
