// Keyed-archive additions: ranges stored as their text form, and typed
// decoding that allows only the one class asked for.
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"

#include <optional>

namespace NSCoder_NYXAdditions {

// Stores "{location, length}" under the key.
void encodeRange_forKey(ns::KeyedArchiver& self, ns::Range range, const ns::String& key);
// The range stored under the key; (0, 0) when the key is missing or holds no string.
ns::Range decodeRangeForKey(ns::KeyedUnarchiver& self, const ns::String& key);
// Nil when the key is missing or holds another kind of value.
std::optional<ns::String> decodeStringForKey(ns::KeyedUnarchiver& self, const ns::String& key);
ns::AttributedStringPtr decodeAttributedStringForKey(ns::KeyedUnarchiver& self, const ns::String& key);
std::optional<ns::Array> decodeArrayForKey(ns::KeyedUnarchiver& self, const ns::String& key);

}  // namespace NSCoder_NYXAdditions
