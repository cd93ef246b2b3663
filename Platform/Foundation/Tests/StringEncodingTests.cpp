/*
 * Checks the conversions between UTF-16 strings and bytes: strict, lossy and replacing ones,
 * byte-order marks, percent escapes, and the block-wise handling of ASCII and UTF-8. Strict
 * conversions answer nullopt when something does not fit, lossy and replacing ones put a
 * substitute there. Most tests walk a table of named rows. Where a faster path exists, its result
 * is compared with a slower reference, such as ICU's converter, a lookup byte by byte or the
 * general conversion. Inputs are shifted or sized so that odd characters meet the ends of blocks
 * and pieces.
 */
#include "Platform/Foundation/Text/ASCIIRuns.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/LossyDecoding.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"

#include "Platform/Testing/Printers.hpp"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <array>
#include <optional>
#include <sstream>

using namespace ns;

namespace {

// Takes int so that rows can list values such as 0xFF without casts. Only the low eight bits of
// each are kept, so values should stay within 0 to 255.
Data dataOfBytes(std::initializer_list<int> values) {
    Data d;
    for (int v : values) {
        auto b = static_cast<std::uint8_t>(v);
        d.appendBytes(&b, 1);
    }
    return d;
}

}  // namespace

TEST(StringEncoding, KeepsThePlatformNumbers) {
    // These are the numbers of Foundation's NSStringEncoding. Numbers like these may be stored or
    // passed on, so a constant must not change its value.
    EXPECT_EQ(ASCIIStringEncoding, 1u);
    EXPECT_EQ(UTF8StringEncoding, 4u);
    EXPECT_EQ(ISOLatin1StringEncoding, 5u);
    EXPECT_EQ(UTF16StringEncoding, 10u);
    EXPECT_EQ(WindowsCP1252StringEncoding, 12u);
    EXPECT_EQ(MacOSRomanStringEncoding, 30u);
    EXPECT_EQ(UTF16BigEndianStringEncoding, 0x90000100u);
    EXPECT_EQ(UTF16LittleEndianStringEncoding, 0x94000100u);
    EXPECT_EQ(localizedNameOfStringEncoding(MacOSRomanStringEncoding), String(u"Western (Mac OS Roman)"));
    EXPECT_EQ(stringEncodingForName("CP1251"), WindowsCP1251StringEncoding);
    EXPECT_EQ(stringEncodingForName("MAC-CENTRALEUROPE"), MacCentralEuropeanStringEncoding);
    EXPECT_EQ(stringEncodingForName("no-such-encoding"), std::nullopt);
    // Every converter of the table opens: a round trip of ASCII text works everywhere.
    for (const auto& info : availableStringEncodings()) {
        SCOPED_TRACE(info.ianaName);
        auto data = String(u"Hello").dataUsingEncoding(info.encoding);
        // Has to stop the test, because the next line dereferences the result.
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(String::stringWithData_encoding(*data, info.encoding), String(u"Hello"));
    }
}

TEST(StringEncoding, StrictDecodingFailsOnInvalidBytes) {
    struct Row { const char* name; Data data; StringEncoding encoding; std::optional<String> expected; };
    // Some literals are split, as in "\x9F" "e", because a hex escape swallows every hex digit
    // after it and would take the e as well. C0 AF is "/" (0x2F) spelt with one byte too many, and
    // ED A0 80 is the surrogate U+D800; both have the outer shape of UTF-8 and must be refused all
    // the same.
    const Row rows[] = {
        {"Utf8Valid", Data::fromString("gr\xC3\xBC\xC3\x9F" "e"), UTF8StringEncoding, String(u"grüße")},
        {"Utf8Truncated", Data::fromString("gr\xC3"), UTF8StringEncoding, std::nullopt},
        {"Utf8Latin1Byte", Data::fromString("gr\xFC" "n"), UTF8StringEncoding, std::nullopt},
        {"Utf8Overlong", Data::fromString("\xC0\xAF"), UTF8StringEncoding, std::nullopt},
        {"Utf8EncodedSurrogate", Data::fromString("\xED\xA0\x80"), UTF8StringEncoding, std::nullopt},
        {"Utf8BomDropped", Data::fromString("\xEF\xBB\xBF" "a"), UTF8StringEncoding, String(u"a")},
        {"AsciiHighByte", Data::fromString("a\x80"), ASCIIStringEncoding, std::nullopt},
        {"Latin1Umlaut", Data::fromString("gr\xFC" "n"), ISOLatin1StringEncoding, String(u"grün")},
        {"Cp1252Euro", Data::fromString("\x80"), WindowsCP1252StringEncoding, String(u"€")},
        {"MacRomanUmlaut", Data::fromString("\x9A"), MacOSRomanStringEncoding, String(u"ö")},
        {"Utf16OddLength", dataOfBytes({0x00, 0x61, 0x00}), UTF16BigEndianStringEncoding, std::nullopt},
        {"Utf16LoneSurrogate", dataOfBytes({0xD8, 0x3D}), UTF16BigEndianStringEncoding, std::nullopt},
        {"Utf16BomPicksLittleEndian", dataOfBytes({0xFF, 0xFE, 0x61, 0x00}), UTF16StringEncoding, String(u"a")},
        {"Utf16BomPicksBigEndian", dataOfBytes({0xFE, 0xFF, 0x00, 0x61}), UTF16StringEncoding, String(u"a")},
        {"Utf16WithoutBomIsBigEndian", dataOfBytes({0x00, 0x61}), UTF16StringEncoding, String(u"a")},
        {"Cp1251Russian", Data::fromString("\xCF\xF0\xE8\xE2\xE5\xF2"), WindowsCP1251StringEncoding, String(u"Привет")},
        {"ShiftJIS", Data::fromString("\x93\xFA\x96\x7B"), ShiftJISStringEncoding, String(u"日本")},
        {"Empty", Data(), UTF8StringEncoding, String()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both sides are optionals, so a failed decoding is never mistaken for an empty text.
        EXPECT_EQ(String::stringWithData_encoding(row.data, row.encoding), row.expected);
    }
}

TEST(StringEncoding, LongTextsDecodeWholeAcrossDecodingPieces) {
    // Long texts are decoded a few thousand units at a time: characters of
    // every width, and a Japanese one of two bytes, land on every offset of
    // a piece's end; a fault at the very end still fails the whole.
    std::u16string mixed, japanese;
    while (mixed.size() < 40000) mixed += u"ab\u00E9\u20AC\U0001F600c\r\n";
    while (japanese.size() < 40000) japanese += u"\u65E5\u672Ca";
    // The repeated pattern is 9 units long, or 14 bytes in UTF-8, and the Japanese one 3 units, or
    // 5 bytes in Shift JIS. Cuts at a fixed size therefore drift through the pattern instead of
    // meeting the same character each time.
    const struct Row { const char* name; std::u16string text; StringEncoding encoding; std::string_view badEnd; } rows[] = {
        {"Utf8", mixed, UTF8StringEncoding, "\xE2\x82"},  // the euro sign without its last byte
        {"Utf16BigEndian", mixed, UTF16BigEndianStringEncoding, "\xD8\x3D"},  // a lone high surrogate
        {"Utf16LittleEndian", mixed, UTF16LittleEndianStringEncoding, "\x3D\xD8"},
        {"ShiftJIS", japanese, ShiftJISStringEncoding, "\x93"},  // a first byte without its second
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto data = String(row.text).dataUsingEncoding(row.encoding);
        ASSERT_TRUE(data);
        EXPECT_EQ(String::stringWithData_encoding(*data, row.encoding), String(row.text));
        // Everything before the added bytes is valid, so nullopt shows that the pieces already
        // decoded are given up too.
        Data damaged = *data;
        damaged.appendBytes(row.badEnd.data(), row.badEnd.size());
        EXPECT_EQ(String::stringWithData_encoding(damaged, row.encoding), std::nullopt);
    }
}

TEST(StringEncoding, LossyEncodingReplacesWhatDoesNotFit) {
    const String text = u"€😀";
    // The euro sign alone would fit, at 0x80; the emoji makes the whole strict conversion fail.
    EXPECT_EQ(text.dataUsingEncoding(WindowsCP1252StringEncoding), std::nullopt);
    // The emoji is two UTF-16 units but one character, so it becomes a single "?".
    EXPECT_EQ(text.dataUsingEncoding_allowLossyConversion(WindowsCP1252StringEncoding, true), Data::fromString("\x80?"));
    EXPECT_EQ(text.dataUsingEncoding_allowLossyConversion(MacOSRomanStringEncoding, true), Data::fromString("\xDB?"));
    // Latin 1 has no euro sign, so here both characters are replaced.
    EXPECT_EQ(text.dataUsingEncoding_allowLossyConversion(ISOLatin1StringEncoding, true), Data::fromString("??"));
    EXPECT_EQ(text.dataUsingEncoding_allowLossyConversion(ASCIIStringEncoding, true), Data::fromString("??"));
    EXPECT_FALSE(String(u"é").canBeConvertedToEncoding(ASCIIStringEncoding));
    // An unpaired surrogate is no UTF-8.
    EXPECT_EQ(String(std::u16string(1, char16_t(0xD800))).dataUsingEncoding(UTF8StringEncoding), std::nullopt);
    // Lossy conversion into the Unicode encodings writes everything (the one-byte "?" is no substitute there).
    EXPECT_EQ(text.dataUsingEncoding_allowLossyConversion(UTF16StringEncoding, true), dataOfBytes({0xFF, 0xFE, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(text.dataUsingEncoding_allowLossyConversion(UTF16BigEndianStringEncoding, true), dataOfBytes({0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}));
    EXPECT_TRUE(text.dataUsingEncoding_allowLossyConversion(UTF32LittleEndianStringEncoding, true));
}

// UTF-8 is written without the general converter; unpaired surrogates must
// still fail a strict conversion and become "?" in a lossy one, and the
// quick answers of canBeConvertedToEncoding must agree with converting.
TEST(StringEncoding, UTF8WritingAndConvertibilityAgreeWithTheConverter) {
    const std::u16string loneHigh(1, char16_t(0xD83D)), loneLow(1, char16_t(0xDE00));
    struct Row {
        const char* name;
        std::u16string text;
        std::optional<std::string> strict;
        std::string lossy;
    };
    // A high surrogate followed by another one stands alone, yet the second may still begin a
    // pair: D83D D83D DE00 gives one "?" and then U+1F600. In the order low, high nothing pairs,
    // so two "?" come out.
    const Row rows[] = {
        {"empty", u"", "", ""},
        {"letters of one to four bytes", u"a\u00e9\u20ac\U0001F600", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"high surrogate alone mid-text", u"a" + loneHigh + u"b", std::nullopt, "a?b"},
        {"high surrogate alone at the end", u"ab" + loneHigh, std::nullopt, "ab?"},
        {"low surrogate alone", loneLow + u"x", std::nullopt, "?x"},
        {"two high surrogates then a pair", loneHigh + loneHigh + loneLow, std::nullopt, "?\xF0\x9F\x98\x80"},
        {"a pair at the end", u"ab\U0001F600", "ab\xF0\x9F\x98\x80", "ab\xF0\x9F\x98\x80"},
        {"low surrogate before a high one", u"a" + loneLow + loneHigh, std::nullopt, "a??"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const String text(row.text);
        auto strict = text.dataUsingEncoding(UTF8StringEncoding);
        EXPECT_EQ(strict.has_value(), row.strict.has_value());
        // If only one side has a value, the check above has reported it, and neither may be
        // dereferenced here.
        if (strict && row.strict) {
            EXPECT_EQ(*strict, Data::fromString(*row.strict));
        }
        EXPECT_EQ(text.dataUsingEncoding_allowLossyConversion(UTF8StringEncoding, true), Data::fromString(row.lossy));
        // Written after a byte-order mark, as the text with the mark in front of it writes.
        std::vector<std::uint8_t> marked{0xEF, 0xBB, 0xBF};
        // The three bytes already in the vector must stay, and the text is appended behind them.
        // With "?" as the substitute even the rows with lone surrogates succeed, so the result is
        // compared with the lossy conversion.
        ASSERT_TRUE(utf8::encodeAfter(row.text, marked, U'?'));
        EXPECT_EQ(Data(marked), String(u"\uFEFF" + row.text).dataUsingEncoding_allowLossyConversion(UTF8StringEncoding, true));
        for (StringEncoding encoding : {UTF8StringEncoding, UTF16StringEncoding, UTF16LittleEndianStringEncoding,
                                        UTF32BigEndianStringEncoding, ASCIIStringEncoding, ISOLatin1StringEncoding,
                                        WindowsCP1252StringEncoding}) {
            EXPECT_EQ(text.canBeConvertedToEncoding(encoding), text.dataUsingEncoding(encoding).has_value()) << encoding;
        }
    }
    // U+00FF is the last character of Latin 1 and U+0100 the first beyond it, which tests the
    // limit from both sides.
    EXPECT_TRUE(String(u"caf\u00e9 \u00ff").canBeConvertedToEncoding(ISOLatin1StringEncoding));
    EXPECT_FALSE(String(u"caf\u00e9 \u0100").canBeConvertedToEncoding(ISOLatin1StringEncoding));
}

// Windows Latin 1 is decoded from a table of its own: every byte, the five
// the code page leaves unassigned among them, and texts of random bytes read
// as ICU's converter for the code page reads them, stopping at no byte.
TEST(StringEncoding, WindowsLatin1ReadsAsTheConverterDoes) {
    auto converted = [](const std::string& bytes) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open("windows-1252", &status);
        // By default ICU would quietly put in a substitute for an unmapped byte. Stopping turns it
        // into an error, so the success check below proves that each byte really has a mapping.
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        // One byte gives at most one unit in this code page. The extra unit leaves room for the
        // terminating zero that ICU writes, and the resize below cuts the string back to the
        // count.
        std::u16string units(bytes.size() + 1, u'\0');
        const int32_t count = ucnv_toUChars(converter, reinterpret_cast<UChar*>(units.data()),
                                            static_cast<int32_t>(units.size()), bytes.data(),
                                            static_cast<int32_t>(bytes.size()), &status);
        ucnv_close(converter);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        units.resize(static_cast<size_t>(count));
        return units;
    };
    auto decoded = [](const std::string& bytes) {
        auto text = String::stringWithData_encoding(Data::fromString(bytes), WindowsCP1252StringEncoding);
        // Keeps a failed decoding as nullopt, so it cannot compare equal to the text from the
        // converter.
        return text ? std::optional<std::u16string>(text->utf16()) : std::nullopt;
    };
    std::string every;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(decoded(one), converted(one)) << "byte " << byte;
        // Collects all 256 bytes in order, so that each is also read with neighbours and not only
        // alone.
        every += one;
    }
    EXPECT_EQ(decoded(every), converted(every));
    EXPECT_EQ(decoded(""), std::u16string());
    // Longer than one piece of the decoding, with an odd end.
    std::uint32_t state = 12345;
    // 8191, 8192 and 8193 lie just below, at and just above a round size, and 40000 is four times
    // 8192 with 7232 left over.
    for (std::size_t length : {1u, 8191u, 8192u, 8193u, 40000u}) {
        std::string bytes(length, '\0');
        for (char& c : bytes) {
            // A fixed start value gives the same bytes in every run, so a failure can be repeated.
            // The top byte is taken because the low bits of such a generator repeat after a short
            // period.
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 24);
        }
        EXPECT_EQ(decoded(bytes), converted(bytes)) << length;
    }
}

TEST(StringEncoding, WritesByteOrderMarksAsThePlatformDoes) {
    const String text = u"a😀";
    // The mark is needed for reading back: this encoding writes little-endian units, but data
    // without a mark is read as big-endian. The two encodings that state their byte order write
    // none.
    EXPECT_EQ(text.dataUsingEncoding(UTF16StringEncoding), dataOfBytes({0xFF, 0xFE, 0x61, 0x00, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(text.dataUsingEncoding(UTF16LittleEndianStringEncoding), dataOfBytes({0x61, 0x00, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(text.dataUsingEncoding(UTF16BigEndianStringEncoding), dataOfBytes({0x00, 0x61, 0xD8, 0x3D, 0xDE, 0x00}));
    // UTF-32 follows the same rule, with the mark four bytes wide.
    EXPECT_EQ(String(u"a").dataUsingEncoding(UTF32StringEncoding), dataOfBytes({0xFF, 0xFE, 0, 0, 0x61, 0, 0, 0}));
    EXPECT_EQ(String(u"a").dataUsingEncoding(UTF8StringEncoding), Data::fromString("a"));
    // What value 10 writes reads back.
    EXPECT_EQ(String::stringWithData_encoding(*text.dataUsingEncoding(UTF16StringEncoding), UTF16StringEncoding), text);
    EXPECT_EQ(String::stringWithData_encoding(*text.dataUsingEncoding(UTF32StringEncoding), UTF32StringEncoding), text);
}

TEST(PercentEncoding, EncodesAndDecodesWithAllowedSets) {
    // The ü is escaped as its two UTF-8 bytes, C3 BC. "?" would end the path and is escaped here,
    // but the query set below lets it through.
    EXPECT_EQ(String(u"a b/ü?x=1&y").stringByAddingPercentEncodingWithAllowedCharacters(
                  CharacterSet::URLPathAllowedCharacterSet()),
              String(u"a%20b/%C3%BC%3Fx=1&y"));
    EXPECT_EQ(String(u"a b?x=1").stringByAddingPercentEncodingWithAllowedCharacters(
                  CharacterSet::URLQueryAllowedCharacterSet()),
              String(u"a%20b?x=1"));
    EXPECT_EQ(String(u"%F0%9F%98%80%20x").stringByRemovingPercentEncoding(), String(u"😀 x"));
    // A "%" without two hex digits behind it fails the whole string; it is not passed through as
    // text.
    EXPECT_EQ(String(u"100%").stringByRemovingPercentEncoding(), std::nullopt);
    EXPECT_EQ(String(u"%zz").stringByRemovingPercentEncoding(), std::nullopt);
    EXPECT_EQ(String(u"%FC").stringByRemovingPercentEncoding(), std::nullopt);  // not UTF-8
    // A lone surrogate has no UTF-8 bytes that could be escaped.
    EXPECT_EQ(String(std::u16string(1, char16_t(0xDC00))).stringByAddingPercentEncodingWithAllowedCharacters(
                  CharacterSet::URLPathAllowedCharacterSet()),
              std::nullopt);
}

TEST(PercentEncoding, LegacyFormsUseTheGivenEncoding) {
    // In Latin 1 the ü is the single byte FC. "#" is left alone, but "%" itself becomes %25, or it
    // would read as the start of an escape later.
    EXPECT_EQ(String(u"a b#ü%").stringByAddingPercentEscapesUsingEncoding(ISOLatin1StringEncoding),
              String(u"a%20b#%FC%25"));
    // The same %FC that fails as UTF-8 in the test above is a valid ü here.
    EXPECT_EQ(String(u"a%20b%FC").stringByReplacingPercentEscapesUsingEncoding(ISOLatin1StringEncoding),
              String(u"a bü"));
    // What the encoding cannot hold makes the result nullopt; no "?" is put in its place.
    EXPECT_EQ(String(u"😀").stringByAddingPercentEscapesUsingEncoding(ISOLatin1StringEncoding), std::nullopt);
}

TEST(UTF8Writing, StreamsWhatUTF8StringGives) {
    // Pieces are 64 KiB: a surrogate pair across a piece's end stays whole.
    std::u16string longText(64 * 1024 - 1, u'a');
    // The a's fill units 0 to 65534, so the emoji takes 65535 and 65536, one half on each side of
    // the piece's end. The é behind it shows that the next piece goes on at the right unit.
    longText += u"😀é";
    const std::u16string rows[] = {u"", u"plain", u"Grüße 😀 ✓", u"lone \xD800 high", u"lone \xDC00 low", u"end \xD83D",
                                   longText};
    for (const auto& units : rows) {
        std::ostringstream out;
        utf8::write(out, units);
        // Only agreement is checked: whatever UTF8String makes of a lone surrogate, the stream has
        // to write the same.
        EXPECT_EQ(out.str(), String(units).UTF8String());
    }
}

TEST(ASCIIRuns, BlockCopiesMatchCopyingUnitByUnit) {
    // A non-ASCII unit at every place of the first blocks, copies started at
    // several offsets, and units whose high bits differ (0x8000 and above
    // read as negative in the processor's 16-bit lanes).
    const char16_t stoppers[] = {0x80, 0xFF, 0x100, 0x7FF, 0x8000, 0xFFFF};
    // 0x80 is the first value past ASCII. 0x100 has a low byte of zero, so a test of low bytes
    // alone would let it pass.
    for (char16_t stopper : stoppers) {
        // At 40, one past the last unit, no stopper is placed and the text is plain ASCII
        // throughout.
        for (std::size_t at = 0; at <= 40; ++at) {
            std::u16string units(40, u'x');
            // The 40 units all differ, so a character copied from the wrong place is noticed.
            for (std::size_t k = 0; k < units.size(); ++k) units[k] = static_cast<char16_t>(u' ' + k % 90);
            if (at < units.size()) units[at] = stopper;
            for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{9}}) {
                SCOPED_TRACE(::testing::Message() << "stopper " << int(stopper) << " at " << at << " from " << from);
                std::string out(units.size(), '\0');
                const std::size_t end = ascii::narrowASCII(units.data(), from, units.size(), out.data());
                // The result is a position in the source, not a count: the first non-ASCII unit at
                // or after from, or the length if there is none. With from 7, a stopper at 12
                // gives 12, while one at 3 lies before the start and gives 40.
                EXPECT_EQ(end, at >= from ? std::min(at, units.size()) : units.size());
                // The output begins at out[0] whatever from is. Copying units 7 to 11 fills out[0]
                // to out[4].
                for (std::size_t k = from; k < end; ++k) EXPECT_EQ(out[k - from], static_cast<char>(units[k]));
            }
        }
    }
    // Table decoding of bytes at every density of upper-half bytes, against
    // looking each byte up.
    std::array<char16_t, 256> table{};
    // Lower bytes map to themselves, so copying them directly and looking them up agree. Upper
    // bytes go to 0x2080 to 0x20FF, all different and wider than a byte, which exposes a wrong
    // entry or a lost high half.
    for (int byte = 0; byte < 256; ++byte) table[byte] = static_cast<char16_t>(byte < 0x80 ? byte : 0x2000 + byte);
    unsigned seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    // One in 1 makes each byte an upper-half one, while one in 1000 leaves long runs of ASCII. The
    // values between keep switching from one kind to the other.
    for (unsigned everyOther : {1u, 2u, 5u, 17u, 1000u}) {
        // 15, 16 and 33 fall below, on and just past multiples of 16, so leftovers at the end are
        // covered along with whole blocks.
        for (std::size_t length : {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{33}, std::size_t{500}}) {
            SCOPED_TRACE(::testing::Message() << "one in " << everyOther << ", length " << length);
            std::vector<std::uint8_t> bytes(length);
            // The first draw picks the half and the second the value: 0x80 is set for an upper
            // byte, and the mask 0x7F clears that bit for an ASCII one.
            for (auto& byte : bytes) byte = static_cast<std::uint8_t>(next() % everyOther == 0 ? 0x80 | next() : next() & 0x7F);
            std::u16string expected, out(length, u'\0');
            for (std::uint8_t byte : bytes) expected += table[byte];
            ascii::widenThroughTable(bytes.data(), 0, length, out.data(), table.data());
            EXPECT_EQ(out, expected);
        }
    }
}

TEST(UTF8Reading, FromUTF8ReadsEveryCharacterWhereverItStands) {
    // Characters of one to four bytes, a byte-order mark and a zero byte at
    // every place of the first blocks of ASCII; malformed bytes become
    // replacement characters.
    const struct Character { std::string bytes; std::u16string units; } characters[] = {
        {"\xC3\xA9", u"\u00E9"}, {"\xE2\x82\xAC", u"\u20AC"}, {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xEF\xBB\xBF", u"\uFEFF"}, {std::string(1, '\0'), std::u16string(1, u'\0')}, {"\xFF", u"\uFFFD"},
    };
    // The zero byte is built with a length, since a string made from a plain literal would end
    // before it.
    for (const Character& character : characters) {
        // The character moves from the very start to the very end, as the a's before it and the
        // b's after it always add up to 40.
        for (std::size_t at = 0; at <= 40; ++at) {
            SCOPED_TRACE(::testing::Message() << "character " << character.units.size() << " units at " << at);
            std::string bytes(at, 'a');
            bytes += character.bytes + std::string(40 - at, 'b');
            const std::u16string expected = std::u16string(at, u'a') + character.units + std::u16string(40 - at, u'b');
            // Even in first place the byte-order mark stays as U+FEFF, whereas
            // stringWithData_encoding drops it.
            EXPECT_EQ(String::fromUTF8(bytes).utf16(), expected);
        }
    }
}

// What the strict decoding refuses, the replacing one reads with the
// converter's substitute in place of each unmapped sequence (U+FFFD, U+001A
// in the East Asian multi-byte code pages) and every other character kept;
// only an encoding without a converter gives nothing.
TEST(StringEncoding, ReplacingDecodingKeepsEveryMappedCharacter) {
    struct Row {
        const char* name;
        StringEncoding encoding;
        std::string bytes;
        std::optional<std::u16string> text;
        bool singleByte;
    };
    // In the Hebrew row each unassigned byte gets its own U+FFFD. In Shift JIS 82 A0 is one
    // character and the last 82 lacks its second byte. In the UTF-8 row C3 wants a continuation
    // byte and "(" is none, so only C3 is replaced and "(" is kept.
    const Row rows[] = {
        {"Windows Latin 1 keeps 0x81 as a control", WindowsCP1252StringEncoding, "a\x81\x80", u"a\u0081\u20AC", true},
        {"Windows Hebrew, two unassigned bytes", WindowsHebrewStringEncoding, "\xD9\xFFz", u"\uFFFD\uFFFDz", true},
        {"Mac Roman, all mapped", MacOSRomanStringEncoding, "\x8A\xA5", u"\u00E4\u2022", true},
        {"Shift JIS, lead byte cut off", ShiftJISStringEncoding, "\x82\xA0\x82", u"\u3042\u001A", false},
        {"UTF-8, broken sequence", UTF8StringEncoding, "x\xC3(", u"x\uFFFD(", false},
        {"empty", WindowsCP1251StringEncoding, "", u"", true},
        {"unknown encoding", static_cast<StringEncoding>(0x7777), "abc", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(row.bytes.data());
        EXPECT_EQ(decodeReplacingUnmappedBytes(bytes, row.bytes.size(), row.encoding), row.text);
        // An encoding without a converter counts as not single-byte, so callers get false for it
        // and not an error.
        EXPECT_EQ(isSingleByteStringEncoding(row.encoding), row.singleByte);
    }
}
