// Character classes and shaping of the widget's texts: line breaks (U+000A to
// U+000D, U+0085, U+2028, U+2029), white space (tab and the space
// separators), trimming, characters as grapheme clusters, the compact form
// and the length cut.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <vector>

namespace VLNWidgetTextShaping {

// The most characters an entry shows.
constexpr ns::Integer cMaximumCharacters = 5000;

bool isLineBreak(char16_t unit);
bool isWhiteSpace(char16_t unit);

// The range without white space and line breaks at either end (an empty
// range at its start when nothing else is left).
ns::Range trimmedRange(const ns::String& text, ns::Range range);
ns::String trimmed(const ns::String& text);

// Whether a position falls between two characters (0 and the length do).
bool isCharacterBoundary(const ns::String& text, ns::Integer position);
// Whether the range lies within the text with both ends on character boundaries.
bool isRangeOnCharacters(const ns::String& text, ns::Range range);
// The characters of a stretch; `lineFeedWeight` is what a character holding
// a line feed counts.
ns::Integer characterCount(const ns::String& text, ns::Range range, ns::Integer lineFeedWeight = 1);
// The first `count` characters (the whole text when it has no more).
ns::String prefixCharacters(const ns::String& text, ns::Integer count);

// Lines joined by " | ", every run of white space one space, empty parts dropped.
ns::String compactShaped(const ns::String& text);

// The non-empty parts between separators (parts of only spaces stay).
std::vector<ns::String> splitAtLineBreaks(const ns::String& text);
std::vector<ns::String> splitAtBlankLines(const ns::String& text);

}  // namespace VLNWidgetTextShaping
