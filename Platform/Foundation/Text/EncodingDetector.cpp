// The standard encoding detector: byte-order marks, strict UTF-8, then a
// guarded statistical guess.
#include "Platform/Foundation/Text/EncodingDetector.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"
#include "Platform/Foundation/Text/EncodingClues.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Values/Data.hpp"

#include <uchardet/uchardet.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

namespace ns {

namespace {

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

std::optional<StringEncoding> statisticalGuess(const std::uint8_t* begin, size_t size) {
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
    const size_t length = std::min(size, kSampledHead);
    if (uchardet.uchardet_handle_data(detector.get(), reinterpret_cast<const char*>(begin), length) != 0) {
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
bool holdsKoi8uLetters(const std::uint8_t* begin, size_t length) {
    static constexpr unsigned char letters[] = {0xA4, 0xA6, 0xA7, 0xAD, 0xB4, 0xB6, 0xB7, 0xBD};
    const auto* end = begin + length;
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

bool holdsC1Bytes(const std::uint8_t* begin, size_t length) {
    return std::any_of(begin, begin + length, [](unsigned char b) { return b >= 0x80 && b <= 0x9F; });
}

// The bytes looked at, and as Data (a copy of a view, made on first need)
// for the steps that decode them.
class Bytes {
public:
    Bytes(const std::uint8_t* begin, size_t length, const Data* whole) : begin_(begin), length_(length), whole_(whole) {}
    const std::uint8_t* begin() const { return begin_; }
    size_t length() const { return length_; }
    const Data& whole() {
        if (whole_) return *whole_;
        if (!copy_) copy_.emplace(begin_, length_);
        return *copy_;
    }

private:
    const std::uint8_t* begin_;
    size_t length_;
    const Data* whole_;
    std::optional<Data> copy_;
};

// The statistical guess's decoding, when it is an encoding the guess is
// trusted for and, for a single-byte one, the text reads like text.
std::optional<DetectedText> trustedGuess(Bytes& bytes) {
    const auto* begin = bytes.begin();
    const size_t length = bytes.length();
    auto guess = statisticalGuess(begin, length);
    if (!guess || !isTrustedGuess(*guess)) return std::nullopt;
    if (*guess == KOI8RStringEncoding && holdsKoi8uLetters(begin, length)) guess = KOI8UStringEncoding;
    // The guess names the ISO part for text of its Windows sibling too; bytes
    // that are control characters in the ISO part decide for the sibling.
    if (auto sibling = windowsSibling(*guess); sibling && holdsC1Bytes(begin, length)) guess = sibling;
    const bool singleByte = !isMultiByteFamily(stringEncodingInfo(*guess)->family);
    // A wrong single-byte guess usually shows in its first lines; a large
    // file is decoded whole only when they read like text.
    if (singleByte && length > kSampledHead) {
        auto prefix = String::stringWithData_encoding(Data(begin, kSampledHead), *guess);
        if (prefix && !readsLikeText(*prefix)) return std::nullopt;
    }
    auto decoded = decodeAs(bytes.whole(), *guess);
    if (decoded && singleByte && !readsLikeText(decoded->text)) return std::nullopt;
    return decoded;
}

bool startsWith(const std::uint8_t* begin, size_t length, std::initializer_list<unsigned char> bom) {
    return length >= bom.size() && std::equal(bom.begin(), bom.end(), begin);
}

// The standard detector's steps. Where a step's answer is the strict
// decoding of all the bytes and nothing of the decoded text is looked at,
// the answer is that encoding, undecoded.
StandardEncodingChoice choose(Bytes& bytes) {
    const auto* begin = bytes.begin();
    const size_t length = bytes.length();
    auto decodedChoice = [](std::optional<DetectedText> decoded) {
        StandardEncodingChoice choice;
        choice.decoded = std::move(decoded);
        return choice;
    };
    auto wholeIn = [](StringEncoding encoding) {
        StandardEncodingChoice choice;
        choice.wholeIn = encoding;
        return choice;
    };
    if (startsWith(begin, length, {0xEF, 0xBB, 0xBF})) return wholeIn(UTF8StringEncoding);
    if (startsWith(begin, length, {0xFF, 0xFE, 0x00, 0x00}) || startsWith(begin, length, {0x00, 0x00, 0xFE, 0xFF})) {
        return wholeIn(UTF32StringEncoding);
    }
    if (startsWith(begin, length, {0xFF, 0xFE}) || startsWith(begin, length, {0xFE, 0xFF})) {
        return wholeIn(UTF16StringEncoding);
    }
    // UTF-16 without a mark is valid UTF-8 when its text is ASCII: its
    // zero bytes tell it apart first, and a strict decode confirms.
    if (auto utf16 = encoding_clues::utf16ByZeroBytes(begin, length)) {
        auto decoded = decodeAs(bytes.whole(), *utf16);
        if (decoded && readsLikeText(decoded->text)) return decodedChoice(std::move(decoded));
    }
    if (length == 0 || std::memchr(begin, 0, length) != nullptr) return {};
    // Seven-bit escape encodings are valid ASCII: their escapes decide.
    if (auto escaped = encoding_clues::sevenBitByEscapes(begin, length)) {
        auto decoded = decodeAs(bytes.whole(), *escaped);
        if (decoded && decoded->text.utf16().find(u'\x1B') == std::u16string::npos) return decodedChoice(std::move(decoded));
    }
    // The strict UTF-8 decoding succeeds exactly where the bytes are valid.
    if (utf8::isValid(begin, length)) return wholeIn(UTF8StringEncoding);
    // A guess of a code page outside Western Latin goes before the
    // typographic clue: Central European, Cyrillic, Turkish and Baltic
    // code pages put their quotes, dashes and ellipsis on the bytes of
    // Windows Latin 1's, so those marks alone do not tell Western text.
    // Where the guess reads the bytes as Windows Latin 1 does (ASCII
    // text with such marks), Windows Latin 1 is what they are.
    const bool typographic = encoding_clues::typographicPunctuationIsWindowsLatin1(begin, length);
    if (auto guessed = trustedGuess(bytes)) {
        if (typographic) {
            auto western = decodeAs(bytes.whole(), WindowsCP1252StringEncoding);
            if (western && western->text == guessed->text) return decodedChoice(std::move(western));
        }
        return decodedChoice(std::move(guessed));
    }
    // Windows Latin 1 quotes and dashes read as Mac OS Roman letters that
    // a language scoring counts: where they stand decides.
    if (typographic) return wholeIn(WindowsCP1252StringEncoding);
    return {};
}

class StandardEncodingDetector final : public EncodingDetector {
public:
    std::optional<DetectedText> detect(const Data& data) const override {
        Bytes bytes(data.bytes(), static_cast<size_t>(data.length()), &data);
        StandardEncodingChoice choice = choose(bytes);
        if (choice.decoded) return std::move(choice.decoded);
        if (choice.wholeIn) return decodeAs(data, *choice.wholeIn);
        return std::nullopt;
    }
};

}  // namespace

const EncodingDetector& EncodingDetector::standard() {
    static const StandardEncodingDetector detector;
    return detector;
}

StandardEncodingChoice chooseStandardEncoding(const std::uint8_t* bytes, std::size_t length) {
    Bytes view(bytes, length, nullptr);
    return choose(view);
}

}  // namespace ns
