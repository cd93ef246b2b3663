// Text from bytes of undeclared encoding: the platform's detector first, then
// UTF-8, then the candidate 8-bit and UTF-16 decodings scored by how much
// natural-language text each yields. Line ends come back as line feeds.
#pragma once

#include "Platform/Foundation/Text/EncodingDetector.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <optional>

namespace ns {
class Data;
}

namespace NSString_NYXAdditions {

// Nil for nil bytes, or when nothing decodes or no decoding wins the scoring
// (no error then: the caller treats the document as undecodable). On success
// `usedEncoding` holds the encoding. The bytes are examined in memory, so no
// temporary file is written and `error` is never set.
std::optional<ns::String> stringWithContentsOfData_usedEncoding_error(const ns::Data* data,
                                                                      ns::StringEncoding* usedEncoding,
                                                                      ns::ErrorPtr* error);
// The same with another detector (tests use one that always fails).
std::optional<ns::String> stringWithContentsOfData_usedEncoding_detector(const ns::Data* data,
                                                                         ns::StringEncoding* usedEncoding,
                                                                         const ns::EncodingDetector& detector);

// How much natural-language text a decoding holds: runs of blanks, tabs and
// line feeds plus German, French and Spanish letters, over its first 5000 units.
ns::Integer naturalTextScore(const ns::String& text);

}  // namespace NSString_NYXAdditions
