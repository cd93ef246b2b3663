// Chapter pages of a book: the HTML of the styled-text writer made XHTML 1.1,
// heading rules, and a whole document split into chapters at its headings.
// The texts searched for below are the shape of the writer's page (see
// Platform/Text/HTMLWriter.hpp); they are its contract with this file.
#include "Formats/EPUB/VLNEpub.hpp"

#include "Formats/Converters/NYXTextConverter.hpp"
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/EPUB/EpubXMLText.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Text/StyledTextDocument.hpp"

#include <algorithm>
#include <initializer_list>

namespace {

const ns::String cHTML4DocType =
    u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">";
const ns::String cXHTMLDocType =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">";
const ns::String cContentTypeMeta = u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
const ns::String cStyleTypeMeta = u"<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">";
const ns::String cXHTMLContentTypeMeta =
    u"<meta http-equiv=\"Content-Type\" content=\"application/xhtml+xml; charset=utf-8\" />";
const ns::String cGeneratorMeta = u"<meta name=\"Generator\" content=\"Cocoa HTML Writer\">";
const ns::String cEmptyTitle = u"<title></title>";

// Every `target` in `units` removed in place, the rest kept in order.
void removeEvery(std::u16string& units, std::u16string_view target) {
    size_t next = units.find(target);
    if (next == std::u16string::npos) return;
    size_t write = next;
    while (next != std::u16string::npos) {
        const size_t read = next + target.size();
        next = units.find(target, read);
        const size_t end = next == std::u16string::npos ? units.size() : next;
        std::copy(units.begin() + static_cast<std::ptrdiff_t>(read), units.begin() + static_cast<std::ptrdiff_t>(end),
                  units.begin() + static_cast<std::ptrdiff_t>(write));
        write += end - read;
    }
    units.resize(write);
}

// The parts one after the other.
ns::String joined(std::initializer_list<ns::String> parts) {
    ns::MutableString text;
    for (const ns::String& part : parts) text.appendString(part);
    return text;
}

ns::String replacing(const ns::String& text, const ns::String& target, const ns::String& replacement) {
    return text.stringByReplacingOccurrencesOfString_withString(target, replacement);
}

// 18 for 18.0, 18.5 for 18.5: the shortest decimal form.
ns::String shortestNumber(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return ns::String(text);
}

ns::String headingRules(double pointSize) {
    struct Rule {
        const char16_t* tag;
        const char16_t* family;
        const char16_t* weight;
        double plus;
    };
    const Rule rules[] = {{u"h1", u"Helvetica Neue", u"bold", 6}, {u"h2", u"Helvetica Neue", u"bold", 4},
                          {u"h3", u"Copperplate", u"normal", 2}};
    ns::MutableString text;
    for (const Rule& rule : rules) {
        const ns::String number = shortestNumber(pointSize + rule.plus);
        text.appendString(joined({u"span.", rule.tag, u" {font-family: '", rule.family, u"'; font-weight: ", rule.weight,
                                  u"; font-style: normal; font-size: ", number, u".00pt}\n"}));
        text.appendString(joined({u"p.", rule.tag, u" {margin: 0.0px 0.0px 0.0px 0.0px; font: ", number, u".0px '",
                                  rule.family, u"'}\n"}));
    }
    return text;
}

ns::MutableAttributedStringPtr importHTML(const ns::String& html) {
    ns::ErrorPtr error;
    return ui::attributedStringWithData_options_documentAttributes_error(
        ns::Data::fromString(html.UTF8String()),
        {{ui::DocumentTypeDocumentOption, ui::HTMLTextDocumentType},
         {ui::CharacterEncodingDocumentOption, ns::UInteger{ns::UTF8StringEncoding}}},
        nullptr, &error);
}

struct Boundary {
    ns::Integer start = 0;
    ns::Integer length = 0;
    ns::String tag;
};

std::vector<Boundary> headingBoundaries(const ns::String& body, const std::vector<ns::String>& tags) {
    std::vector<Boundary> entries{{0, 0, u""}};
    for (const ns::String& tag : tags) {
        const ns::String open = joined({u"<", tag, u">"});
        const ns::String close = joined({u"</", tag, u">"});
        ns::Integer from = 0;
        while (from < body.length()) {
            const ns::Range start = body.rangeOfString_options_range(open, ns::StringCompareOptions{}, {from, body.length() - from});
            if (start.isNotFound()) break;
            const ns::Range end =
                body.rangeOfString_options_range(close, ns::StringCompareOptions{}, {start.max(), body.length() - start.max()});
            if (end.isNotFound()) break;
            entries.push_back({start.location, end.max() - start.location, tag});
            from = end.max();
        }
    }
    std::stable_sort(entries.begin() + 1, entries.end(), [](const Boundary& a, const Boundary& b) { return a.start < b.start; });
    if (entries.size() > 1 && entries[0].start == entries[1].start) entries.erase(entries.begin());
    entries.push_back({body.length(), 0, u"\u0001end"});
    return entries;
}

// Removes the last paragraph line when it ends the text: the marker headings.
bool removeLastParagraph(ns::String& html) {
    const ns::Range end = html.rangeOfString_options(u"</span></p>\n", ns::BackwardsSearch);
    const ns::Range start = html.rangeOfString_options(u"<p class=", ns::BackwardsSearch);
    if (end.isNotFound() || start.isNotFound() || start.location > end.location) return false;
    html = html.stringByReplacingCharactersInRange_withString({start.location, end.max() - start.location}, u"");
    return true;
}

}  // namespace

// ---- adding chapters ------------------------------------------------------------

VLNEpubItemPtr VLNEpub::addChapterWithName_andHTML_andCustomMetaString_andAddHeadingStyles(
    const ns::String& name, const ns::String& html, const std::optional<ns::String>& customMeta, bool addHeadingStyles) {
    ns::String page = getValidHTMLFromHTML_andCustomMetaString(html, customMeta);
    if (addHeadingStyles) {
        const double pointSize = VLNEditorStyles::getUserSettingsBaseFont()->pointSize();
        page = replacing(page, u"</style>", joined({headingRules(pointSize), u"</style>"}));
    }
    page = replacing(page, u"<br>", u"<br/>");
    // The name may come from any heading or book: it is escaped where it
    // enters the page, as it is in the table of contents.
    page = replacing(page, cEmptyTitle, joined({u"<title>", formats::escapedXMLText(name), u"</title>"}));
    return addChapterWithName_andXHTML(name, page);
}

VLNEpubItemPtr VLNEpub::addChapterWithName_andHTML_andCustomMetaString(const ns::String& name, const ns::String& html,
                                                                       const std::optional<ns::String>& customMeta) {
    return addChapterWithName_andHTML_andCustomMetaString_andAddHeadingStyles(name, html, customMeta, true);
}

VLNEpubItemPtr VLNEpub::addChapterWithName_andAttributedString_andCustomMetaString(const ns::String& name,
                                                                                   const ns::AttributedString& text,
                                                                                   const std::optional<ns::String>& customMeta) {
    return addChapterWithName_andHTML_andCustomMetaString(name, getHTMLFromAttributedString(text), customMeta);
}

VLNEpubItemPtr VLNEpub::addChapterWithName_andString_andCustomMetaString(const ns::String& name, const ns::String& text,
                                                                         const std::optional<ns::String>& customMeta) {
    return addChapterWithName_andAttributedString_andCustomMetaString(name, ns::AttributedString(text), customMeta);
}

VLNEpubItemPtr VLNEpub::addFrontCoverPageWithName_andAttributedString_andCustomMetaString(
    const ns::String& name, const ns::AttributedString& text, const std::optional<ns::String>&) {
    return addFrontCoverPageWithName_andHTML(name, getHTMLFromAttributedString(text));
}

VLNEpubItemPtr VLNEpub::addFrontCoverPageWithName_andString_andCustomMetaString(const ns::String& name, const ns::String& text,
                                                                              const std::optional<ns::String>& customMeta) {
    return addFrontCoverPageWithName_andAttributedString_andCustomMetaString(name, ns::AttributedString(text), customMeta);
}

VLNEpubItemPtr VLNEpub::addTitlePageWithName_andAttributedString_andCustomMetaString(
    const ns::String& name, const ns::AttributedString& text, const std::optional<ns::String>&) {
    return addTitlePageWithName_andHTML(name, getHTMLFromAttributedString(text));
}

VLNEpubItemPtr VLNEpub::addTitlePageWithName_andString_andCustomMetaString(const ns::String& name, const ns::String& text,
                                                                         const std::optional<ns::String>& customMeta) {
    return addTitlePageWithName_andAttributedString_andCustomMetaString(name, ns::AttributedString(text), customMeta);
}

// ---- HTML and XHTML ---------------------------------------------------------------

ns::String VLNEpub::getHTMLFromAttributedString(const ns::AttributedString& text) {
    return NYXTextConverter::getHTML4(text).value_or(ns::String());
}

ns::String VLNEpub::getHTMLFromString(const ns::String& text) { return getHTMLFromAttributedString(ns::AttributedString(text)); }

ns::String VLNEpub::getValidHTMLFromHTML_andCustomMetaString(const ns::String& html, const std::optional<ns::String>& customMeta) {
    ns::String page = html;
    if (!html.containsString(u"DOCTYPE")) {
        page = getHTMLFromAttributedString(ns::AttributedString());
        const ns::Range body = page.rangeOfString(u"<body>");
        if (!body.isNotFound()) {
            page = page.stringByReplacingCharactersInRange_withString({std::min(body.location + 7, page.length()), 0}, html);
        }
    }
    page = replacing(page, cHTML4DocType, cXHTMLDocType);
    page = replacing(page, u"<html>", u"<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">");
    page = replacing(page, cEmptyTitle, u"<meta name=\"EPB-UUID\" content=\"\" />");
    page = replacing(page, cContentTypeMeta, cEmptyTitle);
    page = replacing(page, cStyleTypeMeta, cXHTMLContentTypeMeta);
    return replacing(page, cGeneratorMeta, customMeta.value_or(ns::String()));
}

// ---- splitting at headings ----------------------------------------------------------

void VLNEpub::addChaptersWithHTML_andSplitByTags(ns::String html, const std::vector<ns::String>& tags) {
    ns::MutableString body;
    const ns::Range open = html.rangeOfString(u"<body>");
    if (!open.isNotFound()) {
        const ns::Range close =
            html.rangeOfString_options_range(u"</body>", ns::StringCompareOptions{}, {open.max(), html.length() - open.max()});
        const ns::Integer end = close.isNotFound() ? html.length() : close.location;
        body = ns::MutableString(std::u16string(html.view().substr(static_cast<size_t>(open.max()), static_cast<size_t>(end - open.max()))));
    }
    // The page goes once its body is cut out, and empty headings go in
    // place: a long document's text is held once while its chapters are
    // made, and each chapter goes to the working folder as soon as it is made.
    { const ns::String dropped = std::move(html); }
    std::u16string& units = body.mutableUTF16();
    for (const std::u16string_view empty : {u"<h1>\n</h1>", u"<h2>\n</h2>", u"<h3>\n</h3>"}) removeEvery(units, empty);

    const std::vector<Boundary> entries = headingBoundaries(body, tags);
    for (std::size_t at = 1; at < entries.size(); ++at) {
        const Boundary& heading = entries[at - 1];
        const ns::String text = body.substringWithRange({heading.start, entries[at].start - heading.start});
        const ns::String name =
            heading.tag.isEmpty() ? ns::String() : formats::plainTextOfHTML(body.substringWithRange({heading.start, heading.length}));

        auto styled = importHTML(joined({text, u"<h1>H1ZV</h1><h2>H2ZV</h2><h3>H3ZV</h3>"}));
        ns::String page = getHTMLFromAttributedString(cleanupAttributedStringForEPUB(styled ? *styled : ns::AttributedString()));
        page = replacing(page, u"font-family: 'Copperplate'; font-weight: bold;", u"font-family: 'Copperplate'; font-weight: normal;");
        if (!heading.tag.isEmpty()) {
            const ns::Range first = page.rangeOfString(u"<body>\n<p class=\"p1\"");
            if (!first.isNotFound()) {
                page = page.stringByReplacingCharactersInRange_withString(
                    first, u"<body>\n<p class=\"p1\" style=\"text-align:center;\"");
            }
        }
        for (int marker = 0; marker < 3 && removeLastParagraph(page); ++marker) {
        }
        page = replacing(page, u"><span class=\"s1\">", joined({u"><span class=\"", heading.tag, u" s1\">"}));
        addChapterWithName_andHTML_andCustomMetaString_andAddHeadingStyles(name, page, std::nullopt, true);
    }
}
