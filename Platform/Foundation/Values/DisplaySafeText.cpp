/*
 * Rewrites text for display by dropping characters that steer text direction and making control
 * characters visible, working on UTF-16 units.
 */
#include "Platform/Foundation/Values/DisplaySafeText.hpp"

namespace ns {

namespace {

bool isDirectionalFormatting(unichar c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

bool isControlForDisplay(unichar c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

String displaySafeString(const String& text) {
    std::u16string shown;
    shown.reserve(static_cast<std::size_t>(text.length()));
    for (Integer i = 0; i < text.length(); ++i) {
        const unichar c = text.characterAtIndex(i);
        if (isDirectionalFormatting(c)) continue;
        // Tabs and line breaks are replaced as well: "a", U+202E, "b", newline comes out as "ab"
        // followed by one U+FFFD.
        shown.push_back(isControlForDisplay(c) ? u'\uFFFD' : c);
    }
    return String(shown);
}

std::string displaySafeUTF8(std::string_view text) { return displaySafeString(String(text)).UTF8String(); }

}  // namespace ns
