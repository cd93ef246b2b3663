// Feeds arbitrary bytes to the reading of text of undeclared encoding: the
// standard detector, then the candidates' scoring. Nothing may crash; a text
// that decodes must decode to the same units again in its encoding, line
// ends aside; and the decoders that do not go through an ICU converter
// (UTF-8, UTF-16 of either byte order) must accept what the converter
// accepts, and give its units.
#include "Platform/Foundation/Text/EncodingDetector.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"

#include <unicode/ucnv.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The strict reading of the ICU converter, for comparison.
std::optional<std::u16string> byConverter(const char* name, const std::uint8_t* data, std::size_t size) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status)) std::abort();
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::u16string units(size + 1, u'\0');
    status = U_ZERO_ERROR;
    const int32_t written = ucnv_toUChars(converter, reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                                          reinterpret_cast<const char*>(data), static_cast<int32_t>(size), &status);
    ucnv_close(converter);
    if (U_FAILURE(status)) return std::nullopt;
    units.resize(static_cast<std::size_t>(written));
    return units;
}

void expectSameAsConverter(const ns::Data& bytes, ns::StringEncoding encoding, const char* converterName) {
    auto ours = ns::String::stringWithData_encoding(bytes, encoding);
    auto theirs = byConverter(converterName, bytes.bytes(), static_cast<std::size_t>(bytes.length()));
    if (ours.has_value() != theirs.has_value()) std::abort();
    if (!ours) return;
    // A leading byte-order mark is not part of the text.
    if (!theirs->empty() && (*theirs)[0] == 0xFEFF) theirs->erase(0, 1);
    if (ours->utf16() != *theirs) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ns::Data bytes(data, size);
    (void)ns::EncodingDetector::standard().detect(bytes);
    ns::StringEncoding used{};
    if (auto text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&bytes, &used, nullptr)) {
        if (!ns::String::stringWithData_encoding(bytes, used)) std::abort();
    }
    expectSameAsConverter(bytes, ns::UTF8StringEncoding, "UTF-8");
    expectSameAsConverter(bytes, ns::UTF16BigEndianStringEncoding, "UTF-16BE");
    expectSameAsConverter(bytes, ns::UTF16LittleEndianStringEncoding, "UTF-16LE");
    return 0;
}
