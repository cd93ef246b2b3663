// Replacing decoding through the ICU converter of the encoding table.
#include "Platform/Foundation/Text/LossyDecoding.hpp"

#include <unicode/ucnv.h>

#include <memory>

namespace ns {

namespace {

// Turns bytes into UTF-16 through an ICU converter that each call opens for itself and closes on
// return, so no converter state passes between calls. Both public functions open it through one
// helper, which gives null alike for an encoding missing from the table and for a converter that
// ICU cannot open.
struct LossyConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using LossyConverter = std::unique_ptr<UConverter, LossyConverterCloser>;

LossyConverter openLossyConverter(StringEncoding encoding) {
    const StringEncodingInfo* info = stringEncodingInfo(encoding);
    if (!info) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    LossyConverter converter(ucnv_open(info->converterName, &status));
    if (U_FAILURE(status)) converter.reset();
    return converter;
}

}  // namespace

std::optional<std::u16string> decodeReplacingUnmappedBytes(const std::uint8_t* bytes, std::size_t length,
                                                           StringEncoding encoding) {
    LossyConverter converter = openLossyConverter(encoding);
    if (!converter) return std::nullopt;
    static const UChar kReplacement[] = {0xFFFD};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstString(converter.get(), kReplacement, 1, &status);
    // A converter that refuses the substitute is no reason to fail: the status is cleared and
    // decoding goes on.
    status = U_ZERO_ERROR;
    // The preflight gives the length; a second pass writes the units.
    const auto sourceLength = static_cast<std::int32_t>(length);
    const char* source = reinterpret_cast<const char*>(bytes);
    const std::int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, source, sourceLength, &status);
    // With no buffer, overflow is the expected outcome; only another failure ends the call.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    // ICU calls return at once on a failing status, so the preflight's overflow must not reach the
    // second pass.
    status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter.get());
    const std::int32_t written = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()),
                                               static_cast<std::int32_t>(out.size()), source, sourceLength, &status);
    // The buffer has no room for a terminator, which ICU reports as a warning, not a failure.
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(written));
    return out;
}

bool isSingleByteStringEncoding(StringEncoding encoding) {
    LossyConverter converter = openLossyConverter(encoding);
    return converter && ucnv_getMaxCharSize(converter.get()) == 1;
}

}  // namespace ns
