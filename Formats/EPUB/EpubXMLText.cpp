// Character references and escapes for the XML of a book.
#include "Formats/EPUB/EpubXMLText.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Text/StyledTextDocument.hpp"

#include <cstdio>
#include <regex>
#include <functional>

namespace formats {

namespace {

// Turns text into forms that fit into XML, and HTML into plain text. Both encoders run their input
// through forEachXMLCodePoint, which joins surrogate pairs and uses this filter to drop forbidden
// characters, so they differ only in how they write a code point. plainTextOfHTML goes the other
// way and escapes nothing: its result needs escaping again before it enters XML.
bool isAllowedInXML(char32_t codePoint) {
    if (codePoint < 0x20) return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD;
    return codePoint != 0xFFFE && codePoint != 0xFFFF;
}

// Calls `emit` with every code point XML may carry, pairing surrogates and
// replacing unpaired ones by U+FFFD.
void forEachXMLCodePoint(std::u16string_view units, const std::function<void(char32_t)>& emit) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t unit = units[i];
        char32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                // The extra step of i below skips the low half.
                codePoint = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else {
                codePoint = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            codePoint = 0xFFFD;
        }
        // Filtered after pairing, so no surrogate gets here: each is already joined or replaced.
        if (isAllowedInXML(codePoint)) emit(codePoint);
    }
}

// Splits what forEachXMLCodePoint joined: values from 0x10000 up become a high and a low
// surrogate.
void appendCodePoint(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
    } else {
        codePoint -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
        out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
}

}  // namespace

ns::String encodedCharacterReferences(const ns::String& text) {
    std::u16string out;
    // Only an estimate: "&#x41;" takes six units, "&#x20ac;" eight, and the string grows when
    // needed.
    out.reserve(static_cast<std::size_t>(text.length()) * 7);
    char buffer[16];
    forEachXMLCodePoint(text.view(), [&](char32_t codePoint) {
        // The longest reference, "&#x10ffff;", has ten characters and fits the buffer with its
        // terminator.
        const int written = std::snprintf(buffer, sizeof buffer, "&#x%x;", static_cast<unsigned>(codePoint));
        out.append(buffer, buffer + written);
    });
    return ns::String(std::move(out));
}

ns::String escapedXMLText(const ns::String& text) {
    std::u16string out;
    out.reserve(static_cast<std::size_t>(text.length()));
    forEachXMLCodePoint(text.view(), [&](char32_t codePoint) {
        switch (codePoint) {
        case U'&': out += u"&amp;"; break;
        case U'<': out += u"&lt;"; break;
        case U'>': out += u"&gt;"; break;
        case U'"': out += u"&quot;"; break;
        default: appendCodePoint(out, codePoint);
        }
    });
    return ns::String(std::move(out));
}

ns::String plainTextOfHTML(const ns::String& html) {
    static const std::regex tag("<[^>]+>");
    std::string text = html.UTF8String();
    // Repeats until a pass changes nothing: "<b>Hi</b>" becomes "Hi" in the first pass and the
    // second confirms it.
    for (std::string stripped; (stripped = std::regex_replace(text, tag, "")) != text;) text = std::move(stripped);
    // Without an ampersand there is nothing to decode, which saves the much heavier HTML import.
    if (text.find('&') == std::string::npos) {
        return ns::String(text).stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceAndNewlineCharacterSet());
    }
    ns::ErrorPtr error;
    auto decoded = ui::attributedStringWithData_options_documentAttributes_error(
        ns::Data::fromString("<p>" + text + "</p>"), {{ui::DocumentTypeDocumentOption, ui::HTMLTextDocumentType}}, nullptr,
        &error);
    // If the import fails, the stripped text is used with its references still undecoded.
    const ns::String name = decoded ? decoded->string() : ns::String(text);
    return name.stringByReplacingOccurrencesOfString_withString(u"\u00A0", u" ")
        .stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceAndNewlineCharacterSet());
}

}  // namespace formats
