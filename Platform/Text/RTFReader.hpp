// The RTF import of styled text: RTF bytes become styled text with fonts,
// traits, sizes, foreground and background colours, underline,
// strike-through, super- and subscript ("NSSuperScript" ±1) and paragraph
// styles (indents, alignment), in the shapes the HTML import gives them.
//
// What the result looks like:
//   - "\par" ends a paragraph with "\n"; "\line" is U+2028; "\tab" and tab
//     characters are tabs; a list line keeps the text of its "\listtext"
//     group (tab, marker, tab);
//   - the font, colour and list tables are read; style sheets, document
//     information, pictures, headers, footers, notes and every "\*"
//     destination the reader does not know leave no text behind;
//   - "\highlightN" and "\cbN" both set the background colour; "\cf0" is
//     black; indexes outside the tables fall back to the defaults;
//   - 8-bit text is decoded with the font's character set, else the
//     document's "\ansicpgN" (1250 to 1254, 932), else Windows-1252;
//   - sizes are kept within 1 to 1638 points.
// Unbalanced braces, groups nested deeper than 1000 and input that is not RTF
// are errors, never text.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

inline const ns::String cRTFReaderErrorDomain = u"RTFReaderErrorDomain";
inline constexpr ns::Integer cRTFReaderErrorInputTooLarge = 1;    // beyond the size limit; nothing was read
inline constexpr ns::Integer cRTFReaderErrorNotRTF = 2;           // does not begin with "{\rtf"
inline constexpr ns::Integer cRTFReaderErrorUnbalanced = 3;       // a brace without its partner
inline constexpr ns::Integer cRTFReaderErrorTooDeep = 4;          // groups nested beyond the limit

struct RTFReaderOptions {
    ns::String defaultFontFamily = u"Helvetica";
    double defaultFontSize = 12;
    std::size_t maximumInputLength = std::size_t{256} << 20;
    int maximumGroupDepth = 1000;
};

class RTFReader {
public:
    explicit RTFReader(RTFReaderOptions options = {}) : options_(std::move(options)) {}

    // The styled text of the document; nil with `error` set (its message is
    // one line: "not RTF", "unbalanced braces at byte N", ...). The document
    // attributes get the document type.
    ns::MutableAttributedStringPtr read(std::string_view bytes, ns::Dictionary* documentAttributes,
                                        ns::ErrorPtr* error) const;

    // The characters of the same styled text, and the same errors, without
    // making a style for any of them: for a reader that wants the text alone.
    std::optional<std::u16string> readText(std::string_view bytes, ns::ErrorPtr* error) const;

private:
    bool readable(std::string_view bytes, ns::ErrorPtr* error) const;

    RTFReaderOptions options_;
};

}  // namespace ui
