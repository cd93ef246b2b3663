// Styled text to note markup: the text's HTML page rewritten, step by step in
// one-pass rewrites, into an ENML 2 note.
#include "Formats/Converters/MarkupRewriting.hpp"
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Converters/VLNEvernote.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"

using namespace MarkupRewriting;

namespace {

// Rewrites `target` into `replacement` when it lies within the last ten characters.
void replaceNearEnd(Text& text, View target, View replacement) {
    // The search starts ten units before the end, so a seven-unit tag such as "</html>" is still
    // found with up to three units behind it, for instance a line feed.
    const std::size_t windowStart = text.size() > 10 ? text.size() - 10 : 0;
    const std::size_t at = text.find(target, windowStart);
    if (at == Text::npos || at + target.size() > text.size()) return;
    text.replace(at, target.size(), replacement);
}

Text numberText(double value) { return ns::stringWithFormat("%.0f", value).utf16(); }

}  // namespace

std::optional<ns::String> VLNEvernote::convertFromAttributed(const ns::MutableAttributedStringPtr& text) {
    pAttr_ = text;
    return convertFromAttributedWithBaseFont();
}

// Uses up pAttr_: it is released on failure and on success, so a further call needs a text set
// again. The loss flags are reset only once there is a text to convert.
std::optional<ns::String> VLNEvernote::convertFromAttributedWithBaseFont() {
    if (!pAttr_) return std::nullopt;
    pStyleIsLossy_ = false;
    pContentIsLossy_ = false;

    // The page of the styled text, with tabs styled inline: the note markup
    // allows no class attribute.
    const auto baseFont = VLNEditorStyles::getUserSettingsBaseFont();
    const ns::String markup = NSAttributedString_NYXAdditions::styledTextToZVMarkdown(*pAttr_, *baseFont);
    Text raw = NSString_NYXAdditions::markdownToHTMLWithTitle_andFont_andInlineStyledTabs(markup, u"", *baseFont, true).utf16();
    // An empty page counts as lost content; pRaw is left as it was on this path.
    if (raw.empty()) {
        pContentIsLossy_ = true;
        pAttr_.reset();
        return std::nullopt;
    }

    // The page's head becomes the XML declaration and the note's document type.
    const std::size_t doctype = find(raw, u"<!DOCTYPE html ", 0, Case::Insensitive);
    // The replaced stretch runs from the document type through "</head>", so the opening html tag
    // between them goes too. That is why the closing one is removed below.
    const std::size_t headEnd = doctype == Text::npos ? Text::npos : raw.find(u"</head>", doctype);
    if (headEnd != Text::npos) {
        const Text declaration = ns::stringWithFormat("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE en-note SYSTEM \"%@\">",
                                                      cVLNENML2SystemIdentifier).utf16();
        raw.replace(doctype, headEnd + View(u"</head>").size() - doctype, declaration);
    }
    // Must come before the "</body>" step: with "</html>" still behind it, "</body>" would begin
    // 14 units before the end, outside the window searched.
    replaceNearEnd(raw, u"</html>", u"");
    raw = replaceAll(raw, u"<body>", u"<en-note>");
    replaceNearEnd(raw, u"</body>", u"</en-note>");
    raw = replaceAll(raw, u"<p>", u"\n<div>");
    raw = replaceAll(raw, u"</p>", u"</div>");
    raw = replaceAll(raw, u"<br/>", u"<br clear=\"none\" />");
    for (ns::Integer level = 1; level <= 3; ++level) {
        const Text digit(1, static_cast<char16_t>(u'0' + level));
        // A span does not end a line as a heading does, so the heading's end tag below also writes
        // a line break.
        raw = replaceAll(raw, u"<h" + digit + u">",
                         u"<span style=\"font-size: " + numberText(getFontSizeForHeadlineStyle(level)) + u"pt;\">");
        raw = replaceAll(raw, u"</h" + digit + u">", u"</span><br clear=\"none\" />");
    }

    // Highlights go back to the note colours they stood for.
    const auto& highlights = NYXHighlightColorTable();
    // The element reaches from the prefix through the closing quote and bracket; cutting off the
    // prefix and those two units leaves the bare colour, for instance "#ffff00".
    raw = rewriteElements(raw, u"<span style=\"background-color:", u"\">", [&](View element, Text& out) {
        const View colour = element.substr(View(u"<span style=\"background-color:").size(),
                                           element.size() - View(u"<span style=\"background-color:").size() - 2);
        Text chosen(colour);
        if (pMarkerColors_) {
            // pMarkerColors_ maps a note's text colour to a highlight index and is filled by the
            // import. If several note colours share an index, the first one met here is written;
            // without a match the highlight's own colour stays.
            for (const auto& [noteColour, index] : *pMarkerColors_) {
                if (!index.isNumber()) continue;
                const auto i = index.integerValue();
                // The range test comes first because the index is used to address the highlight
                // table.
                if (i >= 1 && i <= 3 && UIColor_NYXAdditions::hexColor(*highlights[static_cast<size_t>(i)]).view() == colour) {
                    chosen = noteColour.utf16();
                    break;
                }
            }
        }
        // Writes a text colour, not a background: the import turned coloured text into highlights,
        // and this turns it back.
        out += u"<span style=\"color: " + chosen + u";\">";
    });
    raw = replaceAll(raw, u">\n</en-media>", u"></en-media>");
    // Only the start of the tag is matched, so attributes of the table stay in place.
    raw = replaceAll(raw, u"<table", u"<div><table");
    raw = replaceAll(raw, u"</table>", u"</table></div>");
    raw = replaceAll(raw, u"\u2611\uFE0F", u"<en-todo checked=\"true\"></en-todo>");
    raw = replaceAll(raw, u"\u25FB\uFE0F", u"<en-todo></en-todo>");

    // The marker colours are kept, while the text and the raw markup are released.
    pAttr_.reset();
    setPRaw(std::nullopt);
    return ns::String(std::move(raw));
}
