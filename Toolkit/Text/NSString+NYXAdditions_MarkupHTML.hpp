// The HTML reader: a complete HTML 4.01 page from markup, with headings,
// emphasis, underline, strike-through, sub- and superscript, highlights as
// coloured spans, lists, tabs in preformatted blocks and line breaks. The
// title and the font family are escaped before they enter the page.
#pragma once

#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Text/Font.hpp"

namespace NSString_NYXAdditions {

// The receiver is markup with its marker comment (text without it is taken
// whole). With `inlineStyledTabs` each tab block carries its own style
// instead of the class "t". Costs time linear in the length of the markup.
ns::String markdownToHTMLWithTitle_andFont_andInlineStyledTabs(const ns::String& self, const ns::String& title,
                                                               const ui::Font& font, bool inlineStyledTabs);
ns::String markdownToHTMLWithTitle_andFont(const ns::String& self, const ns::String& title, const ui::Font& font);

// Replaces every pair of opener and closer in `text` by the element `tag`;
// a closer of one line feed also ends at the end of the text, and the line
// feed is consumed by the closing tag.
void markdownToHTMLTagReplace_StartTag_EndTag_InString(const ns::String& tag, const ns::String& opener,
                                                       const ns::String& closer, ns::MutableString& text);

}  // namespace NSString_NYXAdditions
