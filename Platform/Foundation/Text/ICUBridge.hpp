// Conversions between ns::String and ICU strings, for the platform layer's
// own sources (never included by callers of the platform).
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <unicode/unistr.h>

namespace ns::detail {

// A copy of the units.
inline icu::UnicodeString icuCopy(std::u16string_view s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()));
}

// A read-only alias of the units; the string must outlive it.
inline icu::UnicodeString icuAlias(std::u16string_view s) {
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()));
}

inline String fromICU(const icu::UnicodeString& s) {
    return String(std::u16string_view(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length())));
}

}  // namespace ns::detail
