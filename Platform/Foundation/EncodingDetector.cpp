// The standard encoding detector: byte-order marks, strict UTF-8, then a
// guarded statistical guess.
#include "Platform/Foundation/EncodingDetector.hpp"

#include "Platform/Foundation/Data.hpp"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <memory>

namespace ns {

namespace {

// The length is checked first, so data shorter than the mark is never read past its end.
bool startsWith(const Data& data, std::initializer_list<unsigned char> bom) {
    return data.length() >= static_cast<Integer>(bom.size()) && std::equal(bom.begin(), bom.end(), data.bytes());
}

std::optional<DetectedText> decodeAs(const Data& bytes, StringEncoding encoding) {
    auto text = String::stringWithData_encoding(bytes, encoding);
    if (!text) return std::nullopt;
    return DetectedText{std::move(*text), encoding};
}

// Gives nothing when the detector cannot be created, reports an error, or finds no charset. The
// smart pointer frees the detector on each of these returns.
std::optional<StringEncoding> statisticalGuess(const Data& bytes) {
    struct Closer {
        void operator()(uchardet_t d) const { uchardet_delete(d); }
    };
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, Closer> detector(uchardet_new());
    if (!detector) return std::nullopt;
    if (uchardet_handle_data(detector.get(), reinterpret_cast<const char*>(bytes.bytes()),
                             static_cast<size_t>(bytes.length())) != 0) {
        return std::nullopt;
    }
    // The end of the data must be announced before the charset is asked for, as the detector
    // settles its result here.
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    if (!name || !*name) return std::nullopt;
    return stringEncodingForName(name);
}

// Turns down unknown and Mac encodings and the Unicode and Western Latin families. When this is
// asked, strict UTF-8 decoding has already failed.
bool isTrustedGuess(StringEncoding encoding) {
    const auto* info = stringEncodingInfo(encoding);
    if (!info || info->isMacEncoding) return false;
    return info->family != EncodingFamily::Unicode && info->family != EncodingFamily::WesternLatin;
}

class StandardEncodingDetector final : public EncodingDetector {
public:
    std::optional<DetectedText> detect(const Data& bytes) const override {
        if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) return decodeAs(bytes, UTF8StringEncoding);
        // Must come before the UTF-16 test: the little-endian UTF-32 mark FF FE 00 00 begins with
        // FF FE and would otherwise be taken for UTF-16.
        if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}) || startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) {
            return decodeAs(bytes, UTF32StringEncoding);
        }
        if (startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF})) {
            return decodeAs(bytes, UTF16StringEncoding);
        }
        const auto* begin = bytes.bytes();
        const auto* end = begin + bytes.length();
        // A zero byte is also valid UTF-8, so 61 00 62 00 would decode there as text with embedded
        // nulls. Stopping here leaves such data, and empty data, without an answer.
        if (bytes.isEmpty() || std::find(begin, end, 0) != end) return std::nullopt;
        // UTF-8 goes before the guess because text in another encoding with bytes above 7F seldom
        // forms valid UTF-8 sequences.
        if (auto utf8 = decodeAs(bytes, UTF8StringEncoding)) return utf8;
        auto guess = statisticalGuess(bytes);
        if (!guess || !isTrustedGuess(*guess)) return std::nullopt;
        return decodeAs(bytes, *guess);
    }
};

}  // namespace

const EncodingDetector& EncodingDetector::standard() {
    static const StandardEncodingDetector detector;
    return detector;
}

}  // namespace ns
