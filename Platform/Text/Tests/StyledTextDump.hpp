// A stable one-line picture of styled text for the HTML tests: each run as
// its characters in brackets followed by what differs from 12-point
// Helvetica, e.g. [Hello]{b} [ world]{24 i fg=#ff0000 head=36}. Line breaks
// print as \n and U+2028 as \l, tabs as \t.
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace ui::testing {

// Rounds to hundredths first, after which %g drops trailing zeros: 24.0 prints as 24 and 1/3 as
// 0.33. %g keeps six significant digits, so 12345.67 comes out as 12345.7.
inline std::string dumpNumber(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", std::round(value * 100) / 100);
    return buffer;
}

// Gives "?" for a value that is not a Color, so a wrong attribute type shows in the dump instead
// of stopping the test.
inline std::string dumpColor(const ns::Id& value) {
    auto color = value.objectAs<const Color>();
    if (!color) return "?";
    double r, g, b, a;
    color->getRed_green_blue_alpha(&r, &g, &b, &a);
    char buffer[32];
    // Channels are scaled to 0-255 and rounded to the nearest step: 0.5 gives 127.5, then 128,
    // printed as 80.
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", static_cast<int>(std::lround(r * 255)),
                  static_cast<int>(std::lround(g * 255)), static_cast<int>(std::lround(b * 255)));
    std::string text = buffer;
    // Opaque colors carry no suffix; half-transparent red reads #ff0000/0.5.
    if (a < 1) text += "/" + dumpNumber(a);
    return text;
}

// Asks for the attributes in a fixed order, so equal attributes give equal text however the
// dictionary orders its keys. An empty result means a font was found and nothing differs from the
// defaults.
inline std::string dumpAttributes(const ns::Dictionary& attributes) {
    std::string out;
    auto add = [&](const std::string& item) { out += (out.empty() ? "" : " ") + item; };
    if (auto font = attributes.objectForKey(ns::FontAttributeName).objectAs<const Font>()) {
        if (font->familyName() != ns::String(u"Helvetica")) add("'" + font->familyName().UTF8String() + "'");
        if (font->pointSize() != 12) add(dumpNumber(font->pointSize()));
        if (font->symbolicTraits() & FontDescriptorTraitBold) add("b");
        if (font->symbolicTraits() & FontDescriptorTraitItalic) add("i");
    } else {
        add("nofont");
    }
    // Any nonzero style prints the same letter, so single and double underlines look alike here.
    if (attributes.objectForKey(ns::UnderlineStyleAttributeName).integerValue()) add("u");
    if (attributes.objectForKey(ns::StrikethroughStyleAttributeName).integerValue()) add("s");
    const auto script = attributes.objectForKey(ns::SuperscriptAttributeName).integerValue();
    if (script) add(script > 0 ? "sup" : "sub");
    if (auto color = attributes.objectForKey(ns::ForegroundColorAttributeName)) add("fg=" + dumpColor(color));
    if (auto color = attributes.objectForKey(ns::BackgroundColorAttributeName)) add("bg=" + dumpColor(color));
    if (auto link = attributes.objectForKey(ns::LinkAttributeName)) add("link=" + link.description().UTF8String());
    if (auto style = attributes.objectForKey(ns::ParagraphStyleAttributeName).objectAs<const ParagraphStyle>()) {
        if (style->headIndent() != 0) add("head=" + dumpNumber(style->headIndent()));
        if (style->firstLineHeadIndent() != 0) add("first=" + dumpNumber(style->firstLineHeadIndent()));
        // Indexed by the alignment's numeric value, so the names must stay in the order of the
        // enum.
        static const char* const kAlignments[] = {"left", "center", "right", "justify", "natural"};
        if (style->alignment() != TextAlignmentNatural) add(std::string("align=") + kAlignments[style->alignment()]);
    }
    return out;
}

inline std::string dumpStyledText(const ns::AttributedString& text) {
    std::string out;
    text.enumerateAttributesInRange_options_usingBlock(
        ns::MakeRange(0, text.length()), static_cast<ns::AttributedStringEnumerationOptions>(0),
        [&](const ns::Dictionary& attributes, ns::Range range, bool&) {
            std::string characters;
            // Going byte by byte through UTF-8 is enough for these two: the bytes of \n and \t do
            // not occur inside a longer sequence.
            for (char c : text.string().substringWithRange(range).UTF8String()) {
                if (c == '\n') characters += "\\n";
                else if (c == '\t') characters += "\\t";
                else characters += c;
            }
            // U+2028 takes three bytes in UTF-8, hence the 3. The replacement does not contain it,
            // so the search comes to an end.
            for (std::size_t at; (at = characters.find("\u2028")) != std::string::npos;) characters.replace(at, 3, "\\l");
            if (!out.empty()) out += ' ';
            out += "[" + characters + "]{" + dumpAttributes(attributes) + "}";
        });
    return out;
}

}  // namespace ui::testing
