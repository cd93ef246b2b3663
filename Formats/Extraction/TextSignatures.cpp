#include "Formats/Extraction/TextSignatures.hpp"

#include <algorithm>

namespace formats {
namespace {

constexpr auto kSignatureSearch = static_cast<ns::StringCompareOptions>(ns::CaseInsensitiveSearch | ns::LiteralSearch);

// Whether the marker lies wholly within the first `window` characters.
bool markerWithin(const ns::String& text, const ns::String& marker, ns::Integer window) {
    window = std::min(window, text.length());
    return !text.rangeOfString_options_range(marker, kSignatureSearch, ns::MakeRange(0, window)).isNotFound();
}

bool markerAnywhere(const ns::String& text, const ns::String& marker) {
    return markerWithin(text, marker, text.length());
}

}  // namespace

bool textLooksLikeENML(const ns::String& text) {
    if (text.length() < 110) return false;
    // Line breaks stay: only blanks and tabs are trimmed. The declarations
    // are looked for in the trimmed text's first 110 characters, taken
    // without copying the whole text; the markers themselves neither begin
    // nor end with a blank, so untrimmed text finds them just the same.
    const auto lead = text.view().find_first_not_of(u" \t");
    if (lead == std::u16string_view::npos) return false;
    const ns::String head(text.view().substr(lead, 110));
    return markerWithin(head, u"<?xml", 50) && markerWithin(head, u"<!DOCTYPE en-note SYSTEM", 110) &&
           markerAnywhere(text, u"<en-note") && markerAnywhere(text, u"</en-note>");
}

bool textLooksLikeHTML(const ns::String& text) { return text.length() >= 6 && markerAnywhere(text, u"<html"); }

bool textLooksLikeRTF(const ns::String& text) { return text.length() >= 5 && markerWithin(text, u"{\\rtf", 5); }

bool textLooksLikeZip(const ns::String& text) {
    return text.length() >= 5 && markerWithin(text, ns::String(std::u16string_view(u"PK\u0003\u0004", 4)), 4);
}

}  // namespace formats
