// Code-page decoding over ICU converters.
#include "Formats/Extraction/CodePageDecoding.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace formats {

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

std::u16string latin1(const std::uint8_t* bytes, std::size_t length) {
    return std::u16string(bytes, bytes + length);
}

}  // namespace

std::u16string decodeCodePageBytes(const std::uint8_t* bytes, std::size_t length, const char* converterName) {
    if (!bytes || length == 0) return {};
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(converterName, &status));
    if (U_FAILURE(status) || !converter) return latin1(bytes, length);
    static const UChar kReplacement[] = {0xFFFD};
    status = U_ZERO_ERROR;
    ucnv_setSubstString(converter.get(), kReplacement, 1, &status);
    status = U_ZERO_ERROR;
    // A double-byte code page never yields more units than bytes.
    std::u16string out(length, u'\0');
    std::int32_t written = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()),
                                         static_cast<std::int32_t>(out.size()), reinterpret_cast<const char*>(bytes),
                                         static_cast<std::int32_t>(length), &status);
    if (U_FAILURE(status)) return latin1(bytes, length);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::u16string decodeWindows1252(const std::uint8_t* bytes, std::size_t length) {
    // ICU's Windows-1252 table maps the control codes and the five undefined
    // bytes to themselves, which keeps Word's marks intact.
    return decodeCodePageBytes(bytes, length, "windows-1252");
}

}  // namespace formats
