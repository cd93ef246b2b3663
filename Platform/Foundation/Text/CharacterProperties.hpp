// Properties of single code points, for code that walks text one character
// at a time (reading-ease figures, say) and needs neither a set nor a string.
// The same Unicode data as ns::CharacterSet and the string case mappings.
//
// Example:
//   ns::unicode::isLetter(U'é');            // true
//   ns::unicode::simpleLowercase(U'Ä');     // U'ä'
#pragma once

namespace ns::unicode {

// General category L* (letters only, no marks or digits).
bool isLetter(char32_t codePoint);
// General category L* or Nd.
bool isLetterOrDigit(char32_t codePoint);
// The White_Space property: spaces, tabs, line and paragraph ends.
bool isWhiteSpace(char32_t codePoint);
// The regular expressions' word characters (what "\\w" and "\\b" go by):
// Alphabetic, marks, Nd, Pc, and the zero-width joiner and non-joiner.
bool isExpressionWordCharacter(char32_t codePoint);
// Grapheme_Extend or general category Cf: what a regular expression's word
// boundary looks past to find the characters on either side.
bool isBoundaryTransparent(char32_t codePoint);
// The one-to-one lowercase mapping; a code point without one is returned as it is.
char32_t simpleLowercase(char32_t codePoint);

}  // namespace ns::unicode
