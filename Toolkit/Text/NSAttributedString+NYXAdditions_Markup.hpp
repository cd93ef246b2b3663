// The markup writer: styled text (bold, italic, underline, strike-through,
// highlights, sub- and superscript, headings) to the in-house inline markup,
// ending with the marker comment.
//
// Example: "Hello " + bold "world" in the base font gives
//   "Hello **world**\n\n<!-- orvanto Velmora Markdown - DO _NOT_ REMOVE! -->"
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Font.hpp"

namespace NSAttributedString_NYXAdditions {

// Never fails; an empty text gives the two line feeds and the marker comment.
// Costs time linear in the length of the text.
ns::String styledTextToZVMarkdown(const ns::AttributedString& self, const ui::Font& baseFont);

// Wraps (loc, len) of the markup in opener and closer, closing and reopening
// the markers at every line feed inside, and drops the empty pairs that this
// leaves; in a heading the markers close before a final line feed. Answers by
// how many characters the markup grew.
ns::Integer styledTextToZVMarkdownInsert_And_InString_AtRange_isHeadline(const ns::String& opener, const ns::String& closer,
                                                                          ns::MutableString& markup, ns::Range range,
                                                                          bool isHeadline);

// Plain text as markup that reads back to the same characters: "*", "{",
// "}" and "\" escaped everywhere, "#" at the start of the text and of a line.
ns::String escapeZVMarkdownCharacters(const ns::String& plainText);

// The HTML page of the styled text: its markup converted by the HTML reader.
ns::String styledTextToHTMLWithTitle_andBaseFont(const ns::AttributedString& self, const ns::String& title,
                                                 const ui::Font& baseFont);

}  // namespace NSAttributedString_NYXAdditions
