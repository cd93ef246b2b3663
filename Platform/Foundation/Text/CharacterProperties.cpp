// Single code point properties over ICU's character database.
#include "Platform/Foundation/Text/CharacterProperties.hpp"

#include <unicode/uchar.h>

namespace ns::unicode {

bool isLetter(char32_t codePoint) { return u_isalpha(static_cast<UChar32>(codePoint)); }

bool isLetterOrDigit(char32_t codePoint) { return u_isalnum(static_cast<UChar32>(codePoint)); }

bool isWhiteSpace(char32_t codePoint) { return u_isUWhiteSpace(static_cast<UChar32>(codePoint)); }

char32_t simpleLowercase(char32_t codePoint) {
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(codePoint)));
}

}  // namespace ns::unicode
