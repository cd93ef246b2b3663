// The standard encoding detector: byte-order marks, strict UTF-8, then a
// guarded statistical guess.
#include "Platform/Foundation/Text/EncodingDetector.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"
#include "Platform/Foundation/Text/EncodingClues.hpp"
#include "Platform/Foundation/Values/Data.hpp"

#include <uchardet/uchardet.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

namespace ns {

namespace {

bool startsWith(const Data& data, std::initializer_list<unsigned char> bom) {
    return data.length() >= static_cast<Integer>(bom.size()) && std::equal(bom.begin(), bom.end(), data.bytes());
}

std::optional<DetectedText> decodeAs(const Data& bytes, StringEncoding encoding) {
    auto text = String::stringWithData_encoding(bytes, encoding);
    if (!text) return std::nullopt;
    return DetectedText{std::move(*text), encoding};
}

// How much of a large file the statistical guess reads, and how much of its
// guessed decoding must read like text before the whole file is decoded.
constexpr size_t kSampledHead = 64 * 1024;

// uchardet's functions, taken from the library on the first guess: UTF-8
// and marked files, most of what is read, never need it.
#define VELMORA_UCHARDET_FUNCTIONS(F)                                                                       \
    F(uchardet_new) F(uchardet_delete) F(uchardet_handle_data) F(uchardet_data_end) F(uchardet_get_charset)

struct UchardetLibrary {
    static constexpr const char* soname = "libuchardet.so.0";
    VELMORA_LIBRARY_FUNCTIONS(VELMORA_UCHARDET_FUNCTIONS)
};

}  // namespace

}  // namespace ns

// A program that links uchardet in defines these (the lean program: loading
// the shared library brought the shared C++ runtime and its relocations with
// it, more than the guess itself costs); elsewhere they stay null and the
// library is loaded on the first guess.
#pragma weak uchardet_new
#pragma weak uchardet_delete
#pragma weak uchardet_handle_data
#pragma weak uchardet_data_end
#pragma weak uchardet_get_charset

namespace ns {

namespace {

const UchardetLibrary& uchardetFunctions() {
    if (&::uchardet_new && &::uchardet_delete && &::uchardet_handle_data && &::uchardet_data_end && &::uchardet_get_charset) {
        static const UchardetLibrary linked{::uchardet_new, ::uchardet_delete, ::uchardet_handle_data, ::uchardet_data_end,
                                            ::uchardet_get_charset};
        return linked;
    }
    return requiredLibraryFunctions<UchardetLibrary>();
}

std::optional<StringEncoding> statisticalGuess(const Data& bytes) {
    const UchardetLibrary& uchardet = uchardetFunctions();
    struct Closer {
        decltype(&::uchardet_delete) close;
        void operator()(uchardet_t d) const { close(d); }
    };
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, Closer> detector(uchardet.uchardet_new(),
                                                                       Closer{uchardet.uchardet_delete});
    if (!detector) return std::nullopt;
    // The guess costs some hundreds of instructions a byte, so it looks at
    // the file's head only, the same head whose reading as text is checked
    // before a large file is trusted to it; the whole file is still decoded
    // strictly afterwards.
    const size_t length = std::min(static_cast<size_t>(bytes.length()), kSampledHead);
    if (uchardet.uchardet_handle_data(detector.get(), reinterpret_cast<const char*>(bytes.bytes()), length) != 0) {
        return std::nullopt;
    }
    uchardet.uchardet_data_end(detector.get());
    const char* name = uchardet.uchardet_get_charset(detector.get());
    if (!name || !*name) return std::nullopt;
    // Korean comes back as "UHC", the Windows code page that extends EUC-KR:
    // text within EUC-KR, most Korean text, decodes strictly as EUC-KR, and
    // that strict decode refuses the rest.
    if (strcasecmp(name, "UHC") == 0) return EUCKRStringEncoding;
    return stringEncodingForName(name);
}

bool isMultiByteFamily(EncodingFamily family) {
    return family == EncodingFamily::Japanese || family == EncodingFamily::Chinese || family == EncodingFamily::Korean;
}

// Whether a single-byte decoding reads like text: no control characters, and
// no symbol or punctuation wedged between two letters ("ni–o", "cafŽ" are
// Mac OS Roman bytes read in a Central European code page). The typographic
// apostrophe, the hyphens of U+2010 and U+2011 and the no-break spaces are
// allowed between letters ("z\u00A0jedné" in Czech).
bool isLetter(char16_t c) {
    // ASCII letters are known without a property lookup.
    if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return u_isalpha(c);
}

bool readsLikeText(const String& text) {
    // The units are held apart from the string, whose fields the property
    // lookups would otherwise make the loop read again.
    const char16_t* u = text.utf16().data();
    const size_t count = text.utf16().size();
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = u[i];
        // Printable ASCII, most of a text, passes both tests.
        if (c >= 0x20 && c < 0x7F) continue;
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f') || (c >= 0x7F && c <= 0x9F)) {
            return false;
        }
        if (c < 0x80 || c == 0x2019 || c == 0x2010 || c == 0x2011 || i == 0 || i + 1 == count) continue;
        if (isLetter(u[i - 1]) && isLetter(u[i + 1]) && !u_isalpha(c) && u_charType(c) != U_NON_SPACING_MARK &&
            u_charType(c) != U_SPACE_SEPARATOR) {
            return false;
        }
    }
    return true;
}

bool isTrustedGuess(StringEncoding encoding) {
    const auto* info = stringEncodingInfo(encoding);
    if (!info || info->isMacEncoding) return false;
    return info->family != EncodingFamily::Unicode && info->family != EncodingFamily::WesternLatin;
}

// KOI8-U is KOI8-R with Ukrainian and Belarusian letters where KOI8-R has
// box-drawing pieces; the statistical guess names KOI8-R for both.
bool holdsKoi8uLetters(const Data& bytes) {
    static constexpr unsigned char letters[] = {0xA4, 0xA6, 0xA7, 0xAD, 0xB4, 0xB6, 0xB7, 0xBD};
    const auto* begin = bytes.bytes();
    const auto* end = begin + bytes.length();
    return std::find_first_of(begin, end, std::begin(letters), std::end(letters)) != end;
}

// The Windows code page that holds an ISO 8859 part's letters and puts
// quotes, dashes and the ellipsis on 0x80–0x9F, where the ISO part has
// control characters.
std::optional<StringEncoding> windowsSibling(StringEncoding iso) {
    switch (iso) {
    case ISOLatin2StringEncoding: return WindowsCP1250StringEncoding;
    case ISOLatinGreekStringEncoding: return WindowsCP1253StringEncoding;
    case ISOLatin5StringEncoding: return WindowsCP1254StringEncoding;
    case ISOLatinHebrewStringEncoding: return WindowsHebrewStringEncoding;
    case ISOLatin7StringEncoding: return WindowsBalticRimStringEncoding;
    default: return std::nullopt;
    }
}

bool holdsC1Bytes(const Data& bytes) {
    const auto* begin = bytes.bytes();
    return std::any_of(begin, begin + bytes.length(), [](unsigned char b) { return b >= 0x80 && b <= 0x9F; });
}

// The statistical guess's decoding, when it is an encoding the guess is
// trusted for and, for a single-byte one, the text reads like text.
std::optional<DetectedText> trustedGuess(const Data& bytes) {
    auto guess = statisticalGuess(bytes);
    if (!guess || !isTrustedGuess(*guess)) return std::nullopt;
    if (*guess == KOI8RStringEncoding && holdsKoi8uLetters(bytes)) guess = KOI8UStringEncoding;
    // The guess names the ISO part for text of its Windows sibling too; bytes
    // that are control characters in the ISO part decide for the sibling.
    if (auto sibling = windowsSibling(*guess); sibling && holdsC1Bytes(bytes)) guess = sibling;
    const bool singleByte = !isMultiByteFamily(stringEncodingInfo(*guess)->family);
    const auto* begin = bytes.bytes();
    // A wrong single-byte guess usually shows in its first lines; a large
    // file is decoded whole only when they read like text.
    if (singleByte && static_cast<size_t>(bytes.length()) > kSampledHead) {
        auto prefix = String::stringWithData_encoding(Data(begin, kSampledHead), *guess);
        if (prefix && !readsLikeText(*prefix)) return std::nullopt;
    }
    auto decoded = decodeAs(bytes, *guess);
    if (decoded && singleByte && !readsLikeText(decoded->text)) return std::nullopt;
    return decoded;
}

class StandardEncodingDetector final : public EncodingDetector {
public:
    std::optional<DetectedText> detect(const Data& bytes) const override {
        if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) return decodeAs(bytes, UTF8StringEncoding);
        if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}) || startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) {
            return decodeAs(bytes, UTF32StringEncoding);
        }
        if (startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF})) {
            return decodeAs(bytes, UTF16StringEncoding);
        }
        const auto* begin = bytes.bytes();
        const auto length = static_cast<size_t>(bytes.length());
        // UTF-16 without a mark is valid UTF-8 when its text is ASCII: its
        // zero bytes tell it apart first, and a strict decode confirms.
        if (auto utf16 = encoding_clues::utf16ByZeroBytes(begin, length)) {
            auto decoded = decodeAs(bytes, *utf16);
            if (decoded && readsLikeText(decoded->text)) return decoded;
        }
        if (bytes.isEmpty() || std::memchr(begin, 0, length) != nullptr) return std::nullopt;
        // Seven-bit escape encodings are valid ASCII: their escapes decide.
        if (auto escaped = encoding_clues::sevenBitByEscapes(begin, length)) {
            auto decoded = decodeAs(bytes, *escaped);
            if (decoded && decoded->text.utf16().find(u'\x1B') == std::u16string::npos) return decoded;
        }
        if (auto utf8 = decodeAs(bytes, UTF8StringEncoding)) return utf8;
        // A guess of a code page outside Western Latin goes before the
        // typographic clue: Central European, Cyrillic, Turkish and Baltic
        // code pages put their quotes, dashes and ellipsis on the bytes of
        // Windows Latin 1's, so those marks alone do not tell Western text.
        // Where the guess reads the bytes as Windows Latin 1 does (ASCII
        // text with such marks), Windows Latin 1 is what they are.
        const bool typographic = encoding_clues::typographicPunctuationIsWindowsLatin1(begin, length);
        if (auto guessed = trustedGuess(bytes)) {
            if (typographic) {
                auto western = decodeAs(bytes, WindowsCP1252StringEncoding);
                if (western && western->text == guessed->text) return western;
            }
            return guessed;
        }
        // Windows Latin 1 quotes and dashes read as Mac OS Roman letters that
        // a language scoring counts: where they stand decides.
        if (typographic) return decodeAs(bytes, WindowsCP1252StringEncoding);
        return std::nullopt;
    }
};

}  // namespace

const EncodingDetector& EncodingDetector::standard() {
    static const StandardEncodingDetector detector;
    return detector;
}

}  // namespace ns
