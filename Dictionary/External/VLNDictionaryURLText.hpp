// The one escaping every dictionary address uses for the word it carries:
// UTF-8, with everything but the RFC 3986 unreserved characters (letters,
// digits and "-._~") percent-encoded. "AT&T", "C++" and "a&sl=xx" thus stay
// one query value or path segment and cannot add parameters.
#pragma once

#include "Platform/Foundation/Services/URLComponents.hpp"

inline ns::String VLNDictionaryURLComponent(const ns::String& text) {
    return ns::stringByAddingPercentEncoding(text, ns::URLCharacters::User, u"!$&'()*+,;=");
}
