// The markup readers' entry points on strings: recognising and removing the
// marker comment, and reading markup back into styled text. The grammar:
//   - escapes: a backslash followed by "*", "{", "}", "#" or a backslash
//     stands for that character; any other backslash is dropped;
//   - a line beginning "# ", "## " or "### " is a heading of level 1 to 3;
//   - inline pairs "***", "**", "*", "{_" "_}", "{-" "-}", "{#" "#}",
//     "{green#" "#}", "{blue#" "#}", "{sub#" "#}", "{sup#" "#}", each within
//     one line: an opener, then the first closer after it;
//   - a line that begins with a bullet is a list item.
// Reading never fails: markers that do not pair up stay in the text.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Font.hpp"

#include <optional>

namespace NSString_NYXAdditions {

// YES when the text, trailing white space and line feeds removed, ends with
// the marker comment.
bool isZVMarkdownByTag(const ns::String& self);
// The text without the marker comment and the one or two line feeds before
// it; nil when the text is no markup.
std::optional<ns::String> removeZVMarkdownTag(const ns::String& self);
// The same cut made in place, for a text that is not needed with its
// marker: no copy of a long markup text. NO (and nothing cut) when the text
// is no markup.
bool removeZVMarkdownTagInPlace(ns::MutableString& self);

// Styled text from markup without its marker comment. The base attributes
// hold at least the base font. Costs time linear in the length of the markup.
ns::MutableAttributedString markdownToStyledTextWithAttributes(const ns::String& self, const ns::Dictionary& baseAttributes);

// One marker kind over one line: the line `line` lies at `offset` in
// `styled`; both lose the markers. Returns the number of characters removed.
ns::Integer markdownToStyledTextConvert_StartTag_EndTag_InString_AndAtrributed_WithOffset_andBaseFont(
    int kind, const ns::String& opener, const ns::String& closer, ns::MutableString& line,
    ns::MutableAttributedString& styled, ns::Integer offset, const ui::Font& baseFont);
// Replaces every occurrence of `target` in the line and at the same positions
// in `styled`; returns occurrences times the difference of the two lengths.
ns::Integer markdownToStyledTextReplace_With_InString_AndAtrributed_WithOffset(const ns::String& target,
                                                                               const ns::String& replacement,
                                                                               ns::MutableString& line,
                                                                               ns::MutableAttributedString& styled,
                                                                               ns::Integer offset);

}  // namespace NSString_NYXAdditions
