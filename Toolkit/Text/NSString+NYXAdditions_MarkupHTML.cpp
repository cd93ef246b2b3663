// The HTML reader: the page head and the tag replacement; the body is written
// by NYXMarkupHTMLBody in one pass.
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NYXMarkupHTMLBody.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <optional>

namespace NSString_NYXAdditions {

namespace {

using Text = std::u16string;
using View = std::u16string_view;

// Pairs replaced by elements; the search goes on after the element, so text
// already made an element is never searched again.
void tagReplace(View text, View tag, View opener, View closer, Text& out) {
    const Text open = Text(u"<") + Text(tag) + u">";
    const Text close = Text(u"</") + Text(tag) + u">";
    const bool toLineEnd = closer == u"\n";
    out.clear();
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t at = text.find(opener); at != View::npos; at = text.find(opener, copied)) {
        const size_t contentStart = at + opener.size();
        size_t closerAt = text.find(closer, contentStart);
        size_t closerLength = closer.size();
        if (closerAt == View::npos) {
            if (!toLineEnd) break;
            closerAt = text.size();
            closerLength = 0;
        }
        out.append(text.substr(copied, at - copied));
        out.append(open);
        out.append(text.substr(contentStart, closerAt - contentStart));
        out.append(close);
        copied = closerAt + closerLength;
    }
    out.append(text.substr(copied));
}

// The markup without its marker comment (the whole text when it has none),
// as a view of the markup itself. Removing the comment only cuts the end off
// (blanks, the comment, up to two line feeds before it), so it is asked of a
// tail of the text, long enough to hold what is cut and two characters
// before it, instead of copying the whole text twice.
View bodyOfMarkup(const ns::String& markup) {
    const View text = markup.view();
    for (size_t tailLength = cZVMarkdownTag.view().size() + 64;; tailLength *= 2) {
        const size_t tailStart = text.size() > tailLength ? text.size() - tailLength : 0;
        const std::optional<ns::String> tailBody = removeZVMarkdownTag(ns::String(text.substr(tailStart)));
        if (tailStart == 0) return tailBody ? text.substr(0, tailBody->view().size()) : text;
        if (tailBody && tailBody->view().size() >= 2) return text.substr(0, tailStart + tailBody->view().size());
    }
}

ns::String escapedForHTML(const ns::String& text) {
    Text out;
    NYXAppendEscapedForHTML(text.view(), out);
    return ns::String(std::move(out));
}

// A font family inside a single-quoted CSS string within a style element.
ns::String escapedForCSSString(const ns::String& text) {
    Text out;
    for (char16_t c : text.view()) {
        switch (c) {
        case u'\\': out += u"\\5C "; break;
        case u'\'': out += u"\\27 "; break;
        case u'"': out += u"\\22 "; break;
        case u'<': out += u"\\3C "; break;
        case u'>': out += u"\\3E "; break;
        case u'&': out += u"\\26 "; break;
        case u'\n': out += u"\\A "; break;
        case u'\r': out += u"\\D "; break;
        default: out += c;
        }
    }
    return ns::String(std::move(out));
}

}  // namespace

void markdownToHTMLTagReplace_StartTag_EndTag_InString(const ns::String& tag, const ns::String& opener,
                                                       const ns::String& closer, ns::MutableString& text) {
    if (opener.isEmpty() || closer.isEmpty()) return;
    Text out;
    tagReplace(text.view(), tag.view(), opener.view(), closer.view(), out);
    text.setString(ns::String(std::move(out)));
}

ns::String markdownToHTMLWithTitle_andFont_andInlineStyledTabs(const ns::String& self, const ns::String& title,
                                                               const ui::Font& font, bool inlineStyledTabs) {
    const View body = bodyOfMarkup(self);
    ns::MutableString page(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">\n"
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    page.appendFormat("<title>%@</title>", escapedForHTML(title));
    page.appendString("<style type=\"text/css\">");
    page.appendFormat(" * { font-family: '%@'; font-size: %.0f; list-style-type:disc; }", escapedForCSSString(font.familyName()),
                      font.pointSize());
    page.appendString(" ul { margin: 0; }");
    if (!inlineStyledTabs) page.appendString(" .t { display: inline-block; margin: 0; padding: 0; text-decoration: inherit; }");
    page.appendString("</style></head><body>");
    NYXAppendMarkupHTMLBody(body, inlineStyledTabs ? NYXTabBlockStyle::Inline : NYXTabBlockStyle::ByClass,
                            page.mutableUTF16());
    page.appendString("</body></html>");
    return page;
}

ns::String markdownToHTMLWithTitle_andFont(const ns::String& self, const ns::String& title, const ui::Font& font) {
    return markdownToHTMLWithTitle_andFont_andInlineStyledTabs(self, title, font, false);
}

}  // namespace NSString_NYXAdditions
