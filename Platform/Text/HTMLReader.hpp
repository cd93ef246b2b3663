// The HTML import of styled text: UTF-8 HTML bytes become styled text with
// fonts, traits, colours, underline, strike-through, super- and subscript,
// links and paragraph styles, plus the document attributes.
//
// The page is parsed by libxml2's forgiving HTML parser, whose element and
// character events are followed with an explicit stack of open elements (no
// tree is built), so neither broken markup nor deep nesting can exhaust the
// call stack; past a fixed depth elements add no style of their own. Nothing
// is ever loaded: no network, no external entities or document type
// definitions, no images, frames, style sheets or scripts.
//
// What the result looks like:
//   - every block (p, div, h1 to h6, li, tr, pre lines, ...) ends its paragraph
//     with "\n", the last one included; <br> is U+2028;
//   - list items read "\t" + marker + "\t" + text with a head indent of
//     36 × (level + 1), level 0 for the outermost list and at most 20;
//     markers "•", "◦", "▪" by depth, or by list-style-type, and "1." … for
//     ordered lists from their start value;
//   - table cells are joined by tabs, one paragraph per row;
//   - h1 to h6 are bold at 2, 1.5, 1.17, 1, 0.83 and 0.67 × the default size;
//   - sup and sub set "NSSuperScript" to 1 and -1 and keep the font size;
//   - text without any font rule has the default font, 12-point Helvetica;
//   - a blank held in a span of class "Apple-converted-space" (how the HTML
//     writer keeps runs of blanks) reads as a space.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

inline const ns::String cHTMLReaderErrorDomain = u"HTMLReaderErrorDomain";
// Error codes of the reader.
inline constexpr ns::Integer cHTMLReaderErrorInputTooLarge = 1;  // beyond the size limit; nothing was read
inline constexpr ns::Integer cHTMLReaderErrorUnreadable = 2;     // the parser gave no document
inline constexpr ns::Integer cHTMLReaderErrorOutOfMemory = 3;
inline constexpr ns::Integer cHTMLReaderErrorAttributeTooLong = 4;  // an attribute past cHTMLMaximumAttributeLength
// No attribute of a page is longer: a style or class of megabytes is no
// styling but an amplifier (its declarations are parsed and kept per element).
inline constexpr std::size_t cHTMLMaximumAttributeLength = std::size_t{1} << 20;

struct HTMLReaderOptions {
    // The family, or font name, of text that no rule gives another.
    ns::String defaultFontFamily = u"Helvetica";
    double defaultFontSize = 12;
    // Larger input is refused with cHTMLReaderErrorInputTooLarge.
    std::size_t maximumInputLength = std::size_t{256} << 20;
};

class HTMLReader {
public:
    explicit HTMLReader(HTMLReaderOptions options = {});

    // The styled text of the page; nil with `error` set when the input is too
    // large or cannot be read at all. Invalid UTF-8 and NUL bytes become
    // U+FFFD whatever the page declares as its character set. The document
    // attributes get the document type, the character encoding and, when the
    // page has one, its title.
    ns::MutableAttributedStringPtr read(std::string_view utf8, ns::Dictionary* documentAttributes,
                                        ns::ErrorPtr* error) const;

    // The characters of the same styled text, and the same errors, without
    // making a style for any of them: for a reader that wants the text alone.
    std::optional<std::u16string> readText(std::string_view utf8, ns::ErrorPtr* error) const;

private:
    HTMLReaderOptions options_;
};

}  // namespace ui
