// The tests that tell a decoded document's kind by its text: the format table
// below the converters decides with them, and the converter's own format
// tests answer through them, so both agree on every file.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

namespace formats {

bool textLooksLikeENML(const ns::String& text);
bool textLooksLikeHTML(const ns::String& text);
bool textLooksLikeRTF(const ns::String& text);
// A zip's signature at the start of the text (behind a byte-order mark).
bool textLooksLikeZip(const ns::String& text);

}  // namespace formats
