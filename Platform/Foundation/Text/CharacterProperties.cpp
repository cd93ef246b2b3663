// Single code point properties over ICU's character database.
#include "Platform/Foundation/Text/CharacterProperties.hpp"

#include <unicode/uchar.h>

namespace ns::unicode {

bool isLetter(char32_t codePoint) { return u_isalpha(static_cast<UChar32>(codePoint)); }

bool isLetterOrDigit(char32_t codePoint) { return u_isalnum(static_cast<UChar32>(codePoint)); }

bool isWhiteSpace(char32_t codePoint) { return u_isUWhiteSpace(static_cast<UChar32>(codePoint)); }

bool isExpressionWordCharacter(char32_t codePoint) {
    const auto point = static_cast<UChar32>(codePoint);
    // Alphabetic alone would miss digits, the underscore (Pc) and many combining marks, hence the
    // category mask. The joiners are format characters (Cf), which neither test admits, so they
    // are compared by value.
    return u_hasBinaryProperty(point, UCHAR_ALPHABETIC) ||
           (U_GET_GC_MASK(point) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0 || codePoint == 0x200C ||
           codePoint == 0x200D;
}

bool isBoundaryTransparent(char32_t codePoint) {
    const auto point = static_cast<UChar32>(codePoint);
    // Neither test covers the other: the combining acute U+0301 passes by the first alone, the
    // soft hyphen U+00AD by the second.
    return u_hasBinaryProperty(point, UCHAR_GRAPHEME_EXTEND) || u_charType(point) == U_FORMAT_CHAR;
}

char32_t simpleLowercase(char32_t codePoint) {
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(codePoint)));
}

}  // namespace ns::unicode
