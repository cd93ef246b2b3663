// The HTML export of styled text: an HTML 4.01 page whose shape later steps
// search for literally (the EPUB chapter conversion, the note export):
//
//   <!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">
//   <html>
//   <head>
//   <meta http-equiv="Content-Type" content="text/html; charset=utf-8">
//   <meta http-equiv="Content-Style-Type" content="text/css">
//   <title></title>
//   <meta name="Generator" content="Cocoa HTML Writer">
//   <style type="text/css">
//   p.p1 {margin: 0.0px 0.0px 0.0px 0.0px; font: 12.0px 'Helvetica'}
//   span.s1 {font-family: 'Helvetica'; font-weight: bold; font-style: normal; font-size: 9.00pt}
//   </style>
//   </head>
//   <body>
//   <p class="p1"><span class="s1">Hello</span></p>
//   </body>
//   </html>
//
// One p line per paragraph, classes numbered in order of first use. Sizes are
// written so that the HTML import gives them back: the paragraph's in px
// (read as points) and the span's in pt at 3/4 of the point size (the import
// reads pt as 4/3 of a point). An empty paragraph is <p class="pN"><br></p>,
// U+2028 is <br>, a tab is kept in a white-space:pre span, and a blank that
// HTML would collapse is a no-break space in a span of class
// "Apple-converted-space", which the import reads back as a blank. Only "&",
// "<" and ">" (and '"' in attributes) are escaped; every other character is
// written as UTF-8, so the page stays well-formed when made into XHTML.
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"

#include <string>

namespace ui {

class HTMLWriter {
public:
    // The page of the whole text, as UTF-8. Text without a font is written
    // in 12-point Helvetica, the import's default.
    static std::string pageFromAttributedString(const ns::AttributedString& text);
};

}  // namespace ui
