// The encoding table and the strict and lossy converters of ns::String over
// ICU converters.
#include "Platform/Foundation/Text/StringEncoding.hpp"

#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

namespace ns {

const std::vector<StringEncodingInfo>& availableStringEncodings() {
    using F = EncodingFamily;
    static const std::vector<StringEncodingInfo> table = {
        {ASCIIStringEncoding, "US-ASCII", "us-ascii", "Western (ASCII)", F::WesternLatin, false},
        {UTF8StringEncoding, "UTF-8", "utf-8", "Unicode (UTF-8)", F::Unicode, false},
        {ISOLatin1StringEncoding, "ISO-8859-1", "iso-8859-1", "Western (ISO Latin 1)", F::WesternLatin, false},
        {WindowsCP1252StringEncoding, "windows-1252", "windows-1252", "Western (Windows Latin 1)", F::WesternLatin, false},
        {MacOSRomanStringEncoding, "macintosh", "macintosh", "Western (Mac OS Roman)", F::WesternLatin, true},
        {ISOLatin9StringEncoding, "ISO-8859-15", "iso-8859-15", "Western (ISO Latin 9)", F::WesternLatin, false},
        {UTF16StringEncoding, "UTF-16", "utf-16", "Unicode (UTF-16)", F::Unicode, false},
        {UTF16BigEndianStringEncoding, "UTF-16BE", "utf-16be", "Unicode (UTF-16BE)", F::Unicode, false},
        {UTF16LittleEndianStringEncoding, "UTF-16LE", "utf-16le", "Unicode (UTF-16LE)", F::Unicode, false},
        {UTF32StringEncoding, "UTF-32", "utf-32", "Unicode (UTF-32)", F::Unicode, false},
        {UTF32BigEndianStringEncoding, "UTF-32BE", "utf-32be", "Unicode (UTF-32BE)", F::Unicode, false},
        {UTF32LittleEndianStringEncoding, "UTF-32LE", "utf-32le", "Unicode (UTF-32LE)", F::Unicode, false},
        {WindowsCP1250StringEncoding, "windows-1250", "windows-1250", "Central European (Windows Latin 2)", F::CentralEuropean, false},
        {ISOLatin2StringEncoding, "ISO-8859-2", "iso-8859-2", "Central European (ISO Latin 2)", F::CentralEuropean, false},
        {MacCentralEuropeanStringEncoding, "x-mac-centraleurroman", "x-mac-ce", "Central European (Mac OS)", F::CentralEuropean, true},
        {ISOLatin3StringEncoding, "ISO-8859-3", "iso-8859-3", "Western (ISO Latin 3)", F::CentralEuropean, false},
        {ISOLatin4StringEncoding, "ISO-8859-4", "iso-8859-4", "Central European (ISO Latin 4)", F::Baltic, false},
        {WindowsCP1251StringEncoding, "windows-1251", "windows-1251", "Cyrillic (Windows)", F::Cyrillic, false},
        {ISOLatinCyrillicStringEncoding, "ISO-8859-5", "iso-8859-5", "Cyrillic (ISO 8859-5)", F::Cyrillic, false},
        {KOI8RStringEncoding, "KOI8-R", "koi8-r", "Cyrillic (KOI8-R)", F::Cyrillic, false},
        {KOI8UStringEncoding, "KOI8-U", "koi8-u", "Ukrainian (KOI8-U)", F::Cyrillic, false},
        {DOSRussianStringEncoding, "IBM866", "cp866", "Cyrillic (DOS)", F::Cyrillic, false},
        {MacCyrillicStringEncoding, "x-mac-cyrillic", "x-mac-cyrillic", "Cyrillic (Mac OS)", F::Cyrillic, true},
        {WindowsCP1253StringEncoding, "windows-1253", "windows-1253", "Greek (Windows)", F::Greek, false},
        {ISOLatinGreekStringEncoding, "ISO-8859-7", "iso-8859-7", "Greek (ISO 8859-7)", F::Greek, false},
        {MacGreekStringEncoding, "x-mac-greek", "x-mac-greek", "Greek (Mac OS)", F::Greek, true},
        {WindowsCP1254StringEncoding, "windows-1254", "windows-1254", "Turkish (Windows Latin 5)", F::Turkish, false},
        {ISOLatin5StringEncoding, "ISO-8859-9", "iso-8859-9", "Turkish (ISO Latin 5)", F::Turkish, false},
        {MacTurkishStringEncoding, "x-mac-turkish", "x-mac-turkish", "Turkish (Mac OS)", F::Turkish, true},
        {WindowsBalticRimStringEncoding, "windows-1257", "windows-1257", "Baltic (Windows)", F::Baltic, false},
        {ISOLatin7StringEncoding, "ISO-8859-13", "iso-8859-13", "Baltic (ISO Latin 7)", F::Baltic, false},
        {WindowsHebrewStringEncoding, "windows-1255", "windows-1255", "Hebrew (Windows)", F::Hebrew, false},
        {ISOLatinHebrewStringEncoding, "ISO-8859-8", "iso-8859-8", "Hebrew (ISO 8859-8)", F::Hebrew, false},
        {WindowsArabicStringEncoding, "windows-1256", "windows-1256", "Arabic (Windows)", F::Arabic, false},
        {ISOLatinArabicStringEncoding, "ISO-8859-6", "iso-8859-6", "Arabic (ISO 8859-6)", F::Arabic, false},
        {DOSThaiStringEncoding, "windows-874", "windows-874", "Thai (Windows, DOS)", F::Thai, false},
        {WindowsVietnameseStringEncoding, "windows-1258", "windows-1258", "Vietnamese (Windows)", F::Vietnamese, false},
        {ShiftJISStringEncoding, "Shift_JIS", "shift_jis", "Japanese (Shift JIS)", F::Japanese, false},
        {JapaneseEUCStringEncoding, "EUC-JP", "euc-jp", "Japanese (EUC)", F::Japanese, false},
        {ISO2022JPStringEncoding, "ISO-2022-JP", "iso-2022-jp", "Japanese (ISO 2022-JP)", F::Japanese, false},
        {GB18030StringEncoding, "GB18030", "gb18030", "Chinese (GB 18030)", F::Chinese, false},
        {EUCCNStringEncoding, "GB2312", "gb2312", "Chinese (EUC, simplified)", F::Chinese, false},
        {BigFiveStringEncoding, "Big5", "big5", "Chinese (Big 5)", F::Chinese, false},
        {EUCKRStringEncoding, "EUC-KR", "euc-kr", "Korean (EUC)", F::Korean, false},
        {ISO2022KRStringEncoding, "ISO-2022-KR", "iso-2022-kr", "Korean (ISO 2022-KR)", F::Korean, false},
    };
    return table;
}

const StringEncodingInfo* stringEncodingInfo(StringEncoding encoding) {
    const auto& table = availableStringEncodings();
    auto hit = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.encoding == encoding; });
    return hit == table.end() ? nullptr : &*hit;
}

namespace {

std::string internalConverterName(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status) || !converter) return {};
    std::string internal = ucnv_getName(converter, &status);
    ucnv_close(converter);
    return U_SUCCESS(status) ? internal : std::string();
}

}  // namespace

std::optional<StringEncoding> stringEncodingForName(std::string_view name) {
    const std::string wanted(name);
    for (const auto& e : availableStringEncodings()) {
        if (strcasecmp(wanted.c_str(), e.ianaName) == 0 || strcasecmp(wanted.c_str(), e.converterName) == 0) {
            return e.encoding;
        }
    }
    // Other names ICU knows for one of our converters ("cp1251", "ISO8859-1",
    // "MAC-CENTRALEUROPE", …): compare the converters' internal names.
    const std::string wantedConverter = internalConverterName(wanted.c_str());
    if (wantedConverter.empty()) return std::nullopt;
    for (const auto& e : availableStringEncodings()) {
        if (internalConverterName(e.converterName) == wantedConverter) return e.encoding;
    }
    return std::nullopt;
}

String localizedNameOfStringEncoding(StringEncoding encoding) {
    const auto* info = stringEncodingInfo(encoding);
    return info ? String(info->localizedName) : String();
}

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name, &status));
    if (U_FAILURE(status)) c.reset();
    return c;
}

bool startsWith(const Data& data, std::initializer_list<unsigned char> bom) {
    return data.length() >= static_cast<Integer>(bom.size()) && std::equal(bom.begin(), bom.end(), data.bytes());
}

// Both decoders below write through a small piece of stack and append it to
// a buffer reserved at once: a text of many megabytes is written once into
// memory mapped ahead, never zero-filled first.
constexpr size_t kDecodedPiece = 8192;

std::optional<std::u16string> decodeWith(const char* converterName, const std::uint8_t* bytes, size_t length) {
    if (length == 0) return std::u16string();
    Converter converter = openConverter(converterName);
    if (!converter) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
    // Almost every encoding gives at most one unit per byte, the UTF-16 and
    // UTF-32 forms one per two bytes at most (a character beyond the basic
    // plane takes four bytes and two units); the rare one that gives more
    // grows the buffer as it goes. Reserving by the bytes alone would map
    // twice the memory a UTF-16 text needs.
    const size_t bytesPerUnit = std::min<size_t>(2, std::max<int8_t>(1, ucnv_getMinCharSize(converter.get())));
    std::u16string out;
    reserveLargeBuffer(out, length / bytesPerUnit + 2);
    UChar piece[kDecodedPiece];
    const char* source = reinterpret_cast<const char*>(bytes);
    const char* sourceEnd = source + length;
    for (;;) {
        UChar* target = piece;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, piece + kDecodedPiece, &source, sourceEnd, nullptr, true, &status);
        out.append(reinterpret_cast<const char16_t*>(piece), static_cast<size_t>(target - piece));
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) return std::nullopt;
        return out;
    }
}

// Windows Latin 1, the code page most undeclared text that is not UTF-8 is
// read in, from a table of its own: ICU's converter maps its data and runs a
// general single-byte loop for what 32 characters decide. 0x00–0x7F and
// 0xA0–0xFF are the characters of the same number; the five bytes the code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) read, as ICU reads
// them, as the C1 controls of the same number, so every byte decodes.
constexpr char16_t kWindowsLatin1C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::u16string decodeWindowsLatin1(const std::uint8_t* bytes, size_t length) {
    std::u16string out;
    if (length == 0) return out;
    reserveLargeBuffer(out, length);
    char16_t piece[kDecodedPiece];
    for (size_t i = 0; i < length; i += kDecodedPiece) {
        const size_t pieceCount = std::min(length - i, kDecodedPiece);
        const std::uint8_t* source = bytes + i;
        for (size_t k = 0; k < pieceCount; ++k) {
            const std::uint8_t byte = source[k];
            piece[k] = byte - 0x80u < 0x20u ? kWindowsLatin1C1[byte - 0x80] : byte;
        }
        out.append(piece, pieceCount);
    }
    return out;
}

// Whether one of four UTF-16 units in a word is a surrogate (0xD800–0xDFFF).
bool holdsSurrogate(std::uint64_t units) {
    constexpr std::uint64_t kLanes = 0x0001000100010001ULL, kHighBits = 0x8000800080008000ULL;
    const std::uint64_t others = (units & (kLanes * 0xF800)) ^ (kLanes * 0xD800);  // zero lanes are surrogates
    return ((others - kLanes) & ~others & kHighBits) != 0;
}

// UTF-16 of one byte order, strictly: an even count of bytes and every
// surrogate paired, as the ICU converter reads it when it stops on an error.
// Decoded here because it is a copy or a swap, which the converter does a
// unit at a time with a test of each: here words of four units without a
// surrogate pass at once.
template <bool bigEndian>
std::optional<std::u16string> decodeUTF16(const std::uint8_t* bytes, size_t length) {
    if (length % 2 != 0) return std::nullopt;
    const size_t count = length / 2;
    std::u16string out;
    if (count == 0) return out;
    reserveLargeBuffer(out, count);
    char16_t piece[kDecodedPiece];
    bool lowExpected = false;
    for (size_t i = 0; i < count; i += kDecodedPiece) {
        const size_t pieceCount = std::min(count - i, kDecodedPiece);
        const std::uint8_t* source = bytes + 2 * i;
        for (size_t k = 0; k < pieceCount; ++k) {
            const std::uint8_t first = source[2 * k], second = source[2 * k + 1];
            piece[k] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
        }
        for (size_t k = 0; k < pieceCount;) {
            if (!lowExpected && k + 4 <= pieceCount) {
                std::uint64_t word;
                std::memcpy(&word, piece + k, sizeof word);
                if (!holdsSurrogate(word)) {
                    k += 4;
                    continue;
                }
            }
            // A low surrogate only after a high one, and after a high one only a low one.
            const char16_t unit = piece[k++];
            if ((unit >= 0xDC00 && unit <= 0xDFFF) != lowExpected) return std::nullopt;
            lowExpected = unit >= 0xD800 && unit <= 0xDBFF;
        }
        out.append(piece, pieceCount);
    }
    if (lowExpected) return std::nullopt;
    return out;
}

std::optional<std::u16string> decodeUTF16(const std::uint8_t* bytes, size_t length, bool bigEndian) {
    return bigEndian ? decodeUTF16<true>(bytes, length) : decodeUTF16<false>(bytes, length);
}

// The byte-order mark, when present, picks the byte order and is dropped;
// without one the platform reads big-endian.
std::optional<std::u16string> decodeWithByteOrderMark(const Data& data, bool utf32) {
    const std::uint8_t* bytes = data.bytes();
    auto length = static_cast<size_t>(data.length());
    if (utf32) {
        if (startsWith(data, {0xFF, 0xFE, 0x00, 0x00})) return decodeWith("UTF-32LE", bytes + 4, length - 4);
        if (startsWith(data, {0x00, 0x00, 0xFE, 0xFF})) return decodeWith("UTF-32BE", bytes + 4, length - 4);
        return decodeWith("UTF-32BE", bytes, length);
    }
    if (startsWith(data, {0xFF, 0xFE})) return decodeUTF16(bytes + 2, length - 2, false);
    if (startsWith(data, {0xFE, 0xFF})) return decodeUTF16(bytes + 2, length - 2, true);
    return decodeUTF16(bytes, length, true);
}

bool isUnicodeWithFixedOrder(StringEncoding e) {
    return e == UTF16BigEndianStringEncoding || e == UTF16LittleEndianStringEncoding ||
           e == UTF32BigEndianStringEncoding || e == UTF32LittleEndianStringEncoding;
}

bool isUnicodeEncoding(StringEncoding e) {
    return e == UTF8StringEncoding || e == UTF16StringEncoding || e == UTF32StringEncoding || isUnicodeWithFixedOrder(e);
}

// UTF-8 straight from the units: a long text is not worth a converter's
// four-bytes-a-unit scratch buffer and a second copy. Unpaired surrogates
// fail a strict conversion and are "?" in a lossy one, as the converter's
// substitution writes them.
std::optional<Data> encodeUTF8(std::u16string_view units, bool lossy) {
    std::vector<std::uint8_t> bytes;
    if (!utf8::encode(units, bytes, lossy ? std::optional<char32_t>(U'?') : std::nullopt)) return std::nullopt;
    return Data(std::move(bytes));
}

// Every Unicode encoding holds any text whose surrogates are all paired.
// A scan, not a trial conversion: saving a whole document asks this of its
// text before it converts it once.
bool hasOnlyPairedSurrogates(std::u16string_view units) {
    const size_t count = units.size();
    for (size_t i = 0; i < count; ++i) {
        if ((units[i] & 0xF800) != 0xD800) continue;
        if (units[i] >= 0xDC00 || i + 1 == count || (units[i + 1] & 0xFC00) != 0xDC00) return false;
        ++i;
    }
    return true;
}

}  // namespace

std::optional<String> String::stringWithData_encoding(const Data& data, StringEncoding encoding) {
    const std::uint8_t* bytes = data.bytes();
    const auto length = static_cast<size_t>(data.length());
    std::optional<std::u16string> text;
    switch (encoding) {
    case UTF8StringEncoding:
        text = utf8::decode(bytes, length);
        break;
    case ASCIIStringEncoding:
        if (std::any_of(bytes, bytes + length, [](std::uint8_t b) { return b >= 0x80; })) return std::nullopt;
        text = std::u16string(bytes, bytes + length);
        break;
    case ISOLatin1StringEncoding:
        text = std::u16string(bytes, bytes + length);
        break;
    case WindowsCP1252StringEncoding:
        text = decodeWindowsLatin1(bytes, length);
        break;
    case UTF16StringEncoding:
        text = decodeWithByteOrderMark(data, false);
        break;
    case UTF16BigEndianStringEncoding:
    case UTF16LittleEndianStringEncoding:
        text = decodeUTF16(bytes, length, encoding == UTF16BigEndianStringEncoding);
        break;
    case UTF32StringEncoding:
        text = decodeWithByteOrderMark(data, true);
        break;
    default: {
        const auto* info = stringEncodingInfo(encoding);
        if (!info) return std::nullopt;
        text = decodeWith(info->converterName, bytes, length);
    }
    }
    if (!text) return std::nullopt;
    // A byte-order mark is not part of the text.
    if ((encoding == UTF8StringEncoding || isUnicodeWithFixedOrder(encoding)) && !text->empty() &&
        (*text)[0] == 0xFEFF) {
        text->erase(0, 1);
    }
    return String(std::move(*text));
}

std::optional<Data> String::dataUsingEncoding(StringEncoding encoding) const {
    return dataUsingEncoding_allowLossyConversion(encoding, false);
}

std::optional<Data> String::dataUsingEncoding_allowLossyConversion(StringEncoding encoding, bool lossy) const {
    const auto* info = stringEncodingInfo(encoding);
    if (!info) return std::nullopt;
    // The unmarked Unicode encodings are written with a little-endian mark.
    const char* converterName = info->converterName;
    Data out;
    if (encoding == UTF16StringEncoding) {
        converterName = "UTF-16LE";
        out.appendBytes("\xFF\xFE", 2);
    } else if (encoding == UTF32StringEncoding) {
        converterName = "UTF-32LE";
        out.appendBytes("\xFF\xFE\x00\x00", 4);
    }
    if (units_.empty()) return out;
    if (encoding == UTF8StringEncoding) return encodeUTF8(units_, lossy);
    Converter converter = openConverter(converterName);
    if (!converter) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (lossy) {
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
        // A one-byte "?" is no character of the UTF-16 and UTF-32 converters,
        // which refuse it; they keep their own substitute.
        UErrorCode substitute = U_ZERO_ERROR;
        ucnv_setSubstChars(converter.get(), "?", 1, &substitute);
    } else {
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    std::string bytes(units_.size() * 4 + 16, '\0');
    int32_t written = ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                                      reinterpret_cast<const UChar*>(units_.data()), static_cast<int32_t>(units_.size()),
                                      &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.appendBytes(bytes.data(), static_cast<size_t>(written));
    return out;
}

bool String::canBeConvertedToEncoding(StringEncoding encoding) const {
    if (isUnicodeEncoding(encoding)) return hasOnlyPairedSurrogates(units_);
    if (encoding == ASCIIStringEncoding)
        return std::all_of(units_.begin(), units_.end(), [](char16_t unit) { return unit < 0x80; });
    if (encoding == ISOLatin1StringEncoding)
        return std::all_of(units_.begin(), units_.end(), [](char16_t unit) { return unit < 0x100; });
    return dataUsingEncoding_allowLossyConversion(encoding, false).has_value();
}

}  // namespace ns
