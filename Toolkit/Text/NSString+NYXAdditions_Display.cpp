// The display filter for names from outside.
#include "Toolkit/Text/NSString+NYXAdditions_Display.hpp"

namespace {

bool isDirectionalFormatting(ns::unichar c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

bool isControlForDisplay(ns::unichar c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

namespace NSString_NYXAdditions {

ns::String displaySafeString(const ns::String& self) {
    std::u16string shown;
    shown.reserve(static_cast<std::size_t>(self.length()));
    for (ns::Integer i = 0; i < self.length(); ++i) {
        const ns::unichar c = self.characterAtIndex(i);
        if (isDirectionalFormatting(c)) continue;
        shown.push_back(isControlForDisplay(c) ? u'\uFFFD' : c);
    }
    return ns::String(shown);
}

std::string displaySafeUTF8(std::string_view text) { return displaySafeString(ns::String(text)).UTF8String(); }

}  // namespace NSString_NYXAdditions
