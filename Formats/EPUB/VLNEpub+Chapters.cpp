// Chapter pages of a book: the HTML of the styled-text writer made XHTML 1.1,
// heading rules, and a whole document split into chapters at its headings.
// The texts searched for below are the shape of the writer's page (see
// Platform/Text/HTMLWriter.hpp); they are its contract with this file.
#include "Formats/EPUB/VLNEpub.hpp"

#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/EPUB/EpubUTF8Slices.hpp"
#include "Formats/EPUB/EpubXMLText.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Text/HTMLWriter.hpp"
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

// The units of `text`, moved out of it.
std::u16string takeUnits(ns::String& text) {
    ns::MutableString holder;
    static_cast<ns::String&>(holder) = std::move(text);
    return std::move(holder.mutableUTF16());
}

// Every `target` in `text` replaced, left to right and never inside a
// replacement, as stringByReplacingOccurrences does; but a page without the
// target is not copied, and one with it is built once at its final size, so
// a chapter as long as the document is held at most twice.
void replaceAll(ns::String& text, const ns::String& target, const ns::String& replacement) {
    const std::u16string_view units = text.view();
    const std::u16string_view from = target.view();
    size_t next = from.empty() ? std::u16string_view::npos : units.find(from);
    if (next == std::u16string_view::npos) return;
    size_t count = 0;
    for (size_t at = next; at != std::u16string_view::npos; at = units.find(from, at + from.size())) ++count;
    std::u16string out;
    out.reserve(units.size() - count * from.size() + count * replacement.view().size());
    size_t copied = 0;
    for (; next != std::u16string_view::npos; next = units.find(from, copied)) {
        out.append(units.substr(copied, next - copied));
        out.append(replacement.view());
        copied = next + from.size();
    }
    out.append(units.substr(copied));
    text = ns::String(std::move(out));
}

// The range of `text` replaced in place.
void replaceRange(ns::String& text, ns::Range range, std::u16string_view replacement) {
    std::u16string units = takeUnits(text);
    units.replace(static_cast<size_t>(range.location), static_cast<size_t>(range.length), replacement);
    text = ns::String(std::move(units));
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

ns::MutableAttributedStringPtr importHTML(const ns::Data& html) {
    ns::ErrorPtr error;
    return ui::attributedStringWithData_options_documentAttributes_error(
        html,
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
    replaceRange(html, {start.location, end.max() - start.location}, u"");
    return true;
}

}  // namespace

// ---- adding chapters ------------------------------------------------------------

VLNEpubItemPtr VLNEpub::addChapterWithName_andHTML_andCustomMetaString_andAddHeadingStyles(
    const ns::String& name, ns::String html, const std::optional<ns::String>& customMeta, bool addHeadingStyles) {
    ns::String page = getValidHTMLFromHTML_andCustomMetaString(std::move(html), customMeta);
    if (addHeadingStyles) {
        const double pointSize = VLNEditorStyles::getUserSettingsBaseFont()->pointSize();
        replaceAll(page, u"</style>", joined({headingRules(pointSize), u"</style>"}));
    }
    replaceAll(page, u"<br>", u"<br/>");
    // The name may come from any heading or book: it is escaped where it
    // enters the page, as it is in the table of contents.
    replaceAll(page, cEmptyTitle, joined({u"<title>", formats::escapedXMLText(name), u"</title>"}));
    return addChapterWithName_andXHTML(name, std::move(page));
}

VLNEpubItemPtr VLNEpub::addChapterWithName_andHTML_andCustomMetaString(const ns::String& name, ns::String html,
                                                                       const std::optional<ns::String>& customMeta) {
    return addChapterWithName_andHTML_andCustomMetaString_andAddHeadingStyles(name, std::move(html), customMeta, true);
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
    // The writer's page as the HTML export gives it, without the export's
    // copies of the text and of the page on the way.
    return ns::String(ui::HTMLWriter::pageFromAttributedString(text));
}

ns::String VLNEpub::getHTMLFromString(const ns::String& text) { return getHTMLFromAttributedString(ns::AttributedString(text)); }

ns::String VLNEpub::getValidHTMLFromHTML_andCustomMetaString(ns::String page, const std::optional<ns::String>& customMeta) {
    if (!page.containsString(u"DOCTYPE")) {
        ns::String fragment = std::move(page);
        page = getHTMLFromAttributedString(ns::AttributedString());
        const ns::Range body = page.rangeOfString(u"<body>");
        if (!body.isNotFound()) replaceRange(page, {std::min(body.location + 7, page.length()), 0}, fragment.view());
    }
    replaceAll(page, cHTML4DocType, cXHTMLDocType);
    replaceAll(page, u"<html>", u"<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">");
    replaceAll(page, cEmptyTitle, u"<meta name=\"EPB-UUID\" content=\"\" />");
    replaceAll(page, cContentTypeMeta, cEmptyTitle);
    replaceAll(page, cStyleTypeMeta, cXHTMLContentTypeMeta);
    replaceAll(page, cGeneratorMeta, customMeta.value_or(ns::String()));
    return page;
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
        const ns::String name =
            heading.tag.isEmpty() ? ns::String() : formats::plainTextOfHTML(body.substringWithRange({heading.start, heading.length}));
        // The chapter reaches the reader as UTF-8 made straight from the body,
        // the marker headings behind it; the last chapter needs no more of
        // the body, which goes before the chapter is read.
        std::vector<std::uint8_t> bytes;
        formats::appendUTF8(body.view().substr(static_cast<size_t>(heading.start), static_cast<size_t>(entries[at].start - heading.start)),
                            bytes);
        formats::appendUTF8(u"<h1>H1ZV</h1><h2>H2ZV</h2><h3>H3ZV</h3>", bytes);
        // (Swapped out: assigning an empty string would keep the buffer.)
        if (at + 1 == entries.size()) std::u16string().swap(units);

        ns::String page;
        {
            auto styled = importHTML(ns::Data(std::move(bytes)));
            const ns::MutableAttributedString cleaned = cleanupAttributedStringForEPUB(styled ? *styled : ns::AttributedString());
            styled.reset();
            page = getHTMLFromAttributedString(cleaned);
        }
        replaceAll(page, u"font-family: 'Copperplate'; font-weight: bold;", u"font-family: 'Copperplate'; font-weight: normal;");
        if (!heading.tag.isEmpty()) {
            const ns::Range first = page.rangeOfString(u"<body>\n<p class=\"p1\"");
            if (!first.isNotFound()) replaceRange(page, first, u"<body>\n<p class=\"p1\" style=\"text-align:center;\"");
        }
        for (int marker = 0; marker < 3 && removeLastParagraph(page); ++marker) {
        }
        replaceAll(page, u"><span class=\"s1\">", joined({u"><span class=\"", heading.tag, u" s1\">"}));
        addChapterWithName_andHTML_andCustomMetaString_andAddHeadingStyles(name, std::move(page), std::nullopt, true);
    }
}
