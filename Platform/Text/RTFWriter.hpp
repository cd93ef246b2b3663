// The RTF export of styled text. Its shape:
//   - the header is "{\rtf1\ansi\ansicpg1252\deff0" then the font table of the
//     families used (f0 the first);
//   - the colour table begins "{\colortbl;" and holds, in every document,
//     white as entry 1 and the editor's yellow, green and blue highlight
//     colours as entries 2, 3 and 4, then the text colours; no expanded table;
//   - backgrounds are written only as "\cbN" with N from 2 to 4 (other
//     background colours are not written), and a run that leaves a highlight
//     as "\cb1";
//   - with a colour table of the caller's (RTFColorTable) that table is
//     written instead, highlights as "\cbN\highlightN" of the entries it
//     names, a run that leaves a highlight as "\highlight0\cbN" of its plain
//     entry, and text colours as the entry of equal components ("\cf0", the
//     default colour, when the table has none);
//   - runs write what changed ("\f \fs \b \i \ul \strike \super \sub \cf"),
//     each paragraph starts "\pard\liN\fiN" (twips) with its alignment and
//     ends "\par";
//   - tabs are "\tab", U+2028 "\line", "\ { }" are escaped, Windows-1252
//     characters beyond ASCII are "\'xx", others "\uN?" after "\uc1" (N
//     negative above 32767, two escapes beyond U+FFFF).
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"

#include <array>
#include <string>
#include <vector>

namespace ui {

// A colour table fixed by the caller, so that references into it mean the
// same colour in every document it writes.
struct RTFColorTable {
    struct Entry {
        int red = 0, green = 0, blue = 0;  // 0 to 255
    };
    std::vector<Entry> colors;            // entries 1 to n
    std::array<int, 3> highlightEntries{};  // the entries of the yellow, green and blue highlight
    int plainBackgroundEntry = 0;         // the background after a highlight ends
};

class RTFWriter {
public:
    // The document of the whole text, as bytes. Text without a font is
    // written in 12-point Helvetica, the import's default.
    static std::string documentFromAttributedString(const ns::AttributedString& text);
    // The same with the caller's colour table.
    static std::string documentFromAttributedString(const ns::AttributedString& text, const RTFColorTable& table);
};

}  // namespace ui
