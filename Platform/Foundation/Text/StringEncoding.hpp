// String encodings with the platform's numbers, their names, and the table
// that says which ICU converter reads and writes each one.
//
// Value 10 (UTF-16) is written as a little-endian byte-order mark followed by
// little-endian units; when read, its byte-order mark picks the byte order and
// bytes without one are read big-endian.
#pragma once

#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Foundation/Values/Types.hpp"

#include <optional>
#include <vector>

namespace ns {

enum StringEncoding : UInteger {
    ASCIIStringEncoding = 1,
    NEXTSTEPStringEncoding = 2,
    JapaneseEUCStringEncoding = 3,
    UTF8StringEncoding = 4,
    ISOLatin1StringEncoding = 5,
    SymbolStringEncoding = 6,
    NonLossyASCIIStringEncoding = 7,
    ShiftJISStringEncoding = 8,
    ISOLatin2StringEncoding = 9,
    UnicodeStringEncoding = 10,
    UTF16StringEncoding = 10,
    WindowsCP1251StringEncoding = 11,
    WindowsCP1252StringEncoding = 12,
    WindowsCP1253StringEncoding = 13,
    WindowsCP1254StringEncoding = 14,
    WindowsCP1250StringEncoding = 15,
    ISO2022JPStringEncoding = 21,
    MacOSRomanStringEncoding = 30,
    UTF16BigEndianStringEncoding = 0x90000100,
    UTF16LittleEndianStringEncoding = 0x94000100,
    UTF32StringEncoding = 0x8c000100,
    UTF32BigEndianStringEncoding = 0x98000100,
    UTF32LittleEndianStringEncoding = 0x9c000100,
    // Encodings the platform numbers through its core-foundation values.
    MacCentralEuropeanStringEncoding = 0x8000001D,
    MacCyrillicStringEncoding = 0x80000007,
    MacGreekStringEncoding = 0x80000006,
    MacTurkishStringEncoding = 0x80000023,
    ISOLatin3StringEncoding = 0x80000203,
    ISOLatin4StringEncoding = 0x80000204,
    ISOLatinCyrillicStringEncoding = 0x80000205,
    ISOLatinArabicStringEncoding = 0x80000206,
    ISOLatinGreekStringEncoding = 0x80000207,
    ISOLatinHebrewStringEncoding = 0x80000208,
    ISOLatin5StringEncoding = 0x80000209,
    ISOLatin7StringEncoding = 0x8000020D,
    ISOLatin9StringEncoding = 0x8000020F,
    WindowsHebrewStringEncoding = 0x80000505,
    WindowsArabicStringEncoding = 0x80000506,
    WindowsBalticRimStringEncoding = 0x80000507,
    WindowsVietnameseStringEncoding = 0x80000508,
    DOSThaiStringEncoding = 0x8000041D,
    DOSRussianStringEncoding = 0x80000413,
    KOI8RStringEncoding = 0x80000A02,
    KOI8UStringEncoding = 0x80000A08,
    BigFiveStringEncoding = 0x80000A03,
    GB18030StringEncoding = 0x80000632,
    EUCCNStringEncoding = 0x80000930,
    EUCKRStringEncoding = 0x80000940,
    ISO2022KRStringEncoding = 0x80000840,
};

// What a script of text an encoding serves, for deciding how far to trust a guess.
enum class EncodingFamily { Unicode, WesternLatin, CentralEuropean, Cyrillic, Greek, Turkish, Baltic, Hebrew,
                            Arabic, Thai, Vietnamese, Japanese, Chinese, Korean };

struct StringEncodingInfo {
    StringEncoding encoding;
    const char* converterName;  // ICU
    const char* ianaName;
    const char* localizedName;  // "Western (Mac OS Roman)"
    EncodingFamily family;
    bool isMacEncoding;
};

// Every encoding this layer can convert, in the platform's list order.
const std::vector<StringEncodingInfo>& availableStringEncodings();
// Nil for a number this layer does not know.
const StringEncodingInfo* stringEncodingInfo(StringEncoding encoding);
// By IANA or ICU name, ignoring case ("windows-1251", "KOI8-R"); nil when unknown.
std::optional<StringEncoding> stringEncodingForName(std::string_view name);
// "Unicode (UTF-8)"; the empty string for an unknown number.
String localizedNameOfStringEncoding(StringEncoding encoding);

}  // namespace ns
