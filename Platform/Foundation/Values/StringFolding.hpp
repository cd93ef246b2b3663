// Search and comparison under folding options (case, diacritics, width,
// numeric). Kept apart from the code-unit operations of String.cpp because it
// follows Unicode rules; found ranges map back to the original string's units.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

namespace ns::detail {

Range foldedRangeOfString(const String& haystack, const String& needle, StringCompareOptions options, Range range,
                          const Locale* locale);
ComparisonResult foldedCompare(const String& a, const String& b, StringCompareOptions options, const Locale* locale);
ComparisonResult localizedStandardCompare(const String& a, const String& b);
// The folded form of a text, decomposed.
std::u16string foldString(std::u16string_view s, StringCompareOptions options, const Locale* locale);

}  // namespace ns::detail
