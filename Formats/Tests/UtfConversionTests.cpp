// UTF-8 and UTF-16 conversions, including broken input.
#include "Formats/Extraction/UtfConversion.hpp"

#include <gtest/gtest.h>

#include <string>

namespace formats {
namespace {

// Converts in two passes: a null output only measures, then the second call fills a buffer of
// exactly that size. Both passes must report the same count, or the buffer would not match what is
// written.
std::u16string toUtf16(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    auto length = static_cast<std::int64_t>(bytes.size());
    std::u16string out(static_cast<std::size_t>(utf8ToUtf16(data, length, nullptr)), u'\0');
    EXPECT_EQ(utf8ToUtf16(data, length, out.data()), static_cast<std::int64_t>(out.size()));
    return out;
}

// Same two passes in the other direction; the input is counted in UTF-16 units and the result in
// bytes.
std::string toUtf8(std::u16string_view units) {
    auto count = static_cast<std::int64_t>(units.size());
    std::string out(static_cast<std::size_t>(utf16ToUtf8(units.data(), count, nullptr)), '\0');
    EXPECT_EQ(utf16ToUtf8(units.data(), count, reinterpret_cast<std::uint8_t*>(out.data())),
              static_cast<std::int64_t>(out.size()));
    return out;
}

TEST(UtfConversion, Utf8ToUtf16) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string units;
    };
    // Inputs with a zero byte pass their length explicitly, because a plain literal would end at
    // that byte. The stray pair 80 81 is decoded as a two-byte sequence: 0 from the lead and 1
    // from the follower give U+0001. The five-byte sequence yields nothing, and reading goes on at
    // the z.
    const Case cases[] = {
        {"letter", "A", u"A"},
        {"twoByte", "\xC3\xA9", u"\u00E9"},
        {"threeByte", "\xE2\x82\xAC", u"\u20AC"},
        {"fourByteBecomesPair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"stopsAtZeroByte", std::string("ab\0cd", 5), u"ab"},
        {"truncatedAtEndIsDropped", "ab\xE2\x82", u"ab"},
        {"truncatedBeforeZeroIsDropped", std::string("a\xE2\x82\0z", 5), u"a"},
        {"strayContinuationIsTwoByteLead", "\x80\x81", u"\u0001"},
        {"beyondUnicodeIsSkipped", "\xF8\x88\x80\x80\x80z", u"z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf16(c.bytes), c.units);
    }
    EXPECT_EQ(utf8ToUtf16(nullptr, 4, nullptr), 0);
    EXPECT_EQ(utf8ToUtf16(reinterpret_cast<const std::uint8_t*>("a"), 0, nullptr), 0);
}

TEST(UtfConversion, Utf16ToUtf8) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string bytes;
    };
    // A surrogate without its partner is dropped alone, so the x after a lone D83D survives. A
    // zero unit is also dropped here and the b after it kept, whereas a zero byte ends the input
    // in the other direction.
    const Case cases[] = {
        {"pairRoundTrips", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"loneHighKeepsNextCharacter", std::u16string{0xD83D, u'x'}, "x"},
        {"loneHighAtEnd", std::u16string{u'a', 0xD83D}, "a"},
        {"loneLowDropped", std::u16string{0xDE00, u'b'}, "b"},
        {"zeroUnitsDropped", std::u16string{u'a', 0, u'b'}, "ab"},
        {"twoAndThreeBytes", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf8(c.units), c.bytes);
    }
}

TEST(UtfConversion, SwapsBytesOfTheGivenUnitsOnly) {
    std::u16string units = {0x0041, 0x20AC, 0x1234};
    // The count is in units, not bytes: 2 swaps the first two and leaves 0x1234 as it was. A count
    // of zero or a null pointer changes nothing.
    swapUtf16Bytes(units.data(), 2);
    EXPECT_EQ(units, (std::u16string{0x4100, 0xAC20, 0x1234}));
    swapUtf16Bytes(units.data(), 0);
    swapUtf16Bytes(nullptr, 3);
    EXPECT_EQ(units[0], 0x4100);
}

}  // namespace
}  // namespace formats
