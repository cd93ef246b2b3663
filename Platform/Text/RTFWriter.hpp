// The RTF export of styled text. Its shape is a contract: the editor's RTF
// export rewrites the colour table and the background references of this
// output literally, so
//   - the header is "{\rtf1\ansi\ansicpg1252\deff0" then the font table of the
//     families used (f0 the first);
//   - the colour table begins "{\colortbl;" and holds, in every document,
//     white as entry 1 and the editor's yellow, green and blue highlight
//     colours as entries 2, 3 and 4, then the text colours; no expanded table;
//   - backgrounds are written only as "\cbN" with N from 2 to 4 (other
//     background colours are not written), and a run that leaves a highlight
//     as "\cb1";
//   - runs write what changed ("\f \fs \b \i \ul \strike \super \sub \cf"),
//     each paragraph starts "\pard\liN\fiN" (twips) with its alignment and
//     ends "\par";
//   - tabs are "\tab", U+2028 "\line", "\ { }" are escaped, Windows-1252
//     characters beyond ASCII are "\'xx", others "\uN?" after "\uc1" (N
//     negative above 32767, two escapes beyond U+FFFF).
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"

#include <string>

namespace ui {

class RTFWriter {
public:
    // The document of the whole text, as bytes. Text without a font is
    // written in 12-point Helvetica, the import's default.
    static std::string documentFromAttributedString(const ns::AttributedString& text);
};

}  // namespace ui
