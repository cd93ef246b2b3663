// The HTML body as the replacement rules give it, each rule applied over the
// whole text in turn: the reference the one-pass writer is compared with.
#include "Toolkit/Text/Tests/MarkupHTMLStepwise.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"

#include <vector>

namespace markup_testing {

namespace {

using Text = std::u16string;
using View = std::u16string_view;

// Each step writes into a buffer the caller hands in and clears.
void replaceAll(View text, View target, View replacement, Text& out) {
    out.clear();
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(target); at != View::npos; at = text.find(target, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + target.size();
    }
    out.append(text.substr(from));
}

// The characters a backslash escapes; the n-th stands in the text as the
// placeholder character U+0001 + n until the markup has been read.
constexpr View kEscapable = u"*{}#\\";
constexpr char16_t placeholderFor(size_t index) { return static_cast<char16_t>(u'\u0001' + index); }
constexpr bool isPlaceholder(char16_t c) { return c >= placeholderFor(0) && c < placeholderFor(kEscapable.size()); }

// The characters HTML gives a meaning to, and the placeholder characters
// (which must not arrive as text), become references.
Text escapeEntities(View text) {
    Text out;
    out.reserve(text.size() + text.size() / 8);
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\u00A0': out += u"&nbsp;"; break;
        case u'\u2011': out += u"&#8209;"; break;
        default:
            if (isPlaceholder(c)) out += u"&#" + Text(1, static_cast<char16_t>(u'0' + c)) + u";";
            else out += c;
        }
    }
    return out;
}

// One left-to-right scan: a backslash takes the character after it, so an
// escaped backslash never escapes the character that follows it.
void escapesToPlaceholders(View text, Text& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const size_t escaped = kEscapable.find(text[i + 1]);
            if (escaped != View::npos) {
                out += placeholderFor(escaped);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
}

void placeholdersBack(View text, Text& out) {
    out.clear();
    out.reserve(text.size());
    for (char16_t c : text) out += isPlaceholder(c) ? kEscapable[c - placeholderFor(0)] : c;
}

// List items become "<li>" elements; items on consecutive lines share one "<ul>".
void listsToElements(View text, Text& out) {
    struct Item {
        size_t start, prefixEnd, lineEnd, terminator;
    };
    std::vector<Item> items;
    for (size_t lineStart = 0; lineStart <= text.size();) {
        size_t lineFeed = text.find(u'\n', lineStart);
        const size_t lineEnd = lineFeed == View::npos ? text.size() : lineFeed;
        const auto prefix = NSAttributedString_NYXAdditions::listLinePrefixLength(text.substr(lineStart, lineEnd - lineStart));
        if (prefix >= 0) {
            items.push_back({lineStart, lineStart + static_cast<size_t>(prefix), lineEnd, lineFeed == View::npos ? 0u : 1u});
        }
        if (lineFeed == View::npos) break;
        lineStart = lineFeed + 1;
    }
    out.clear();
    out.reserve(text.size() + items.size() * 16);
    size_t copied = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const bool opensList = i == 0 || items[i - 1].lineEnd + items[i - 1].terminator != item.start;
        const bool closesList = i + 1 == items.size() || item.lineEnd + item.terminator != items[i + 1].start;
        out.append(text.substr(copied, item.start - copied));
        if (opensList) out += u"<ul>";
        out += u"<li>";
        out.append(text.substr(item.prefixEnd, item.lineEnd - item.prefixEnd));
        out += closesList ? u"</li></ul>" : u"</li>";
        copied = item.lineEnd + item.terminator;  // the line feed goes with the item
    }
    out.append(text.substr(copied));
}

void tabsToBlocks(View text, bool inlineStyled, Text& out) {
    const View open = inlineStyled ? View(u"<pre style=\"display:inline-block;margin:0;padding:0;text-decoration:inherit;\">")
                                   : View(u"<pre class=\"t\">");
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != u'\t') {
            out += text[i++];
            continue;
        }
        out.append(open);
        for (; i < text.size() && text[i] == u'\t'; ++i) out += u"&#09;";
        out += u"</pre>";
    }
}

}  // namespace

std::u16string stepwiseMarkupHTMLBody(std::u16string_view body, bool inlineStyledTabs) {
    Text b = escapeEntities(body);
    Text spare;
    // Runs one step from `b` into the spare buffer and makes the result `b`.
    auto step = [&b, &spare](auto&& write) {
        write(View(b), spare);
        b.swap(spare);
    };
    step([](View in, Text& out) { escapesToPlaceholders(in, out); });
    auto replace = [&step](View target, View replacement) {
        step([&](View in, Text& out) { replaceAll(in, target, replacement, out); });
    };
    auto tags = [&step](View tag, View opener, View closer) {
        step([&](View in, Text& out) {
            ns::MutableString text{ns::String(in)};
            NSString_NYXAdditions::markdownToHTMLTagReplace_StartTag_EndTag_InString(ns::String(tag), ns::String(opener),
                                                                                   ns::String(closer), text);
            out = text.utf16();
        });
    };
    for (View opener : {View(u"{sub# "), View(u"{sup# "), View(u"{green# "), View(u"{blue# "), View(u"{# ")}) {
        Text protectedOpener(opener);
        protectedOpener.back() = u'\u00A0';
        replace(opener, protectedOpener);
    }
    tags(u"h3", u"### ", u"\n");
    tags(u"h2", u"## ", u"\n");
    tags(u"h1", u"# ", u"\n");
    replace(u"#\u00A0", u"# ");

    tags(u"strong", u"**", u"**");
    replace(u"</strong>*", u"*</strong>");  // bold-italic nests as strong around em
    tags(u"em", u"*", u"*");
    tags(u"u", u"{_", u"_}");
    tags(u"strike", u"{-", u"-}");
    tags(u"sub", u"{sub#", u"#}");
    tags(u"sup", u"{sup#", u"#}");

    const auto& table = NYXHighlightColorTable();
    auto span = [&](int index) {
        return ns::stringWithFormat("<span style=\"background-color:%@\">", UIColor_NYXAdditions::hexColor(*table[index])).utf16();
    };
    replace(u"{green#", span(2));
    replace(u"{blue#", span(3));
    replace(u"{#", span(1));
    replace(u"#}", u"</span>");

    step([](View in, Text& out) { listsToElements(in, out); });
    step([](View in, Text& out) { placeholdersBack(in, out); });
    step([inlineStyledTabs](View in, Text& out) { tabsToBlocks(in, inlineStyledTabs, out); });
    replace(u"\n", u"<br/>");
    return b;

}

}  // namespace markup_testing
