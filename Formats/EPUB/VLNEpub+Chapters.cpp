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
#include "Platform/Foundation/Text/UTF8.hpp"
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

// Every `target` in `units` replaced, left to right and never inside a
// replacement, as stringByReplacingOccurrences does, but in place: a page as
// long as the document is not built again for a change in its head, and
// grows into the room its buffer has.
void replaceEvery(std::u16string& units, std::u16string_view target, std::u16string_view replacement) {
    if (target.empty()) return;
    std::vector<size_t> found;
    for (size_t at = units.find(target); at != std::u16string::npos; at = units.find(target, at + target.size())) found.push_back(at);
    if (found.empty()) return;
    if (replacement.size() == target.size()) {
        for (const size_t at : found) std::copy(replacement.begin(), replacement.end(), units.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    if (replacement.size() < target.size()) {
        size_t write = found.front();
        for (size_t i = 0; i < found.size(); ++i) {
            write = static_cast<size_t>(std::copy(replacement.begin(), replacement.end(), units.begin() + static_cast<std::ptrdiff_t>(write)) - units.begin());
            const size_t read = found[i] + target.size();
            const size_t end = i + 1 < found.size() ? found[i + 1] : units.size();
            write = static_cast<size_t>(std::copy(units.begin() + static_cast<std::ptrdiff_t>(read), units.begin() + static_cast<std::ptrdiff_t>(end),
                                                  units.begin() + static_cast<std::ptrdiff_t>(write)) -
                                        units.begin());
        }
        units.resize(write);
        return;
    }
    // Longer: the tail moves back first, each stretch from the end once.
    size_t readEnd = units.size();
    units.resize(units.size() + found.size() * (replacement.size() - target.size()));
    auto writeEnd = units.end();
    for (size_t i = found.size(); i-- > 0;) {
        const auto tail = units.begin() + static_cast<std::ptrdiff_t>(found[i] + target.size());
        writeEnd = std::copy_backward(tail, units.begin() + static_cast<std::ptrdiff_t>(readEnd), writeEnd);
        writeEnd = std::copy_backward(replacement.begin(), replacement.end(), writeEnd);
        readEnd = found[i];
    }
}

void replaceAll(ns::String& text, const ns::String& target, const ns::String& replacement) {
    if (target.isEmpty() || text.view().find(target.view()) == std::u16string_view::npos) return;
    std::u16string units = takeUnits(text);
    replaceEvery(units, target.view(), replacement.view());
    text = ns::String(std::move(units));
}

// The writer's page as UTF-16, with room to grow into as it is made XHTML
// (a few characters a paragraph), so that no step copies it to grow. The
// room is only reserved: what the page never reaches costs no memory.
ns::String pageOfWrittenHTML(std::string written) {
    if (!ns::utf8::isValid(written)) return ns::String(written);
    std::u16string units;
    units.reserve(written.size() + written.size() / 4 + 4096);
    constexpr size_t kPiece = 64 * 1024;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(written.data());
    for (size_t start = 0; start < written.size();) {
        // Pieces end before a character's first byte, never inside it.
        size_t end = std::min(written.size(), start + kPiece);
        while (end < written.size() && (bytes[end] & 0xC0) == 0x80) --end;
        units.append(ns::utf8::decode(bytes + start, end - start).value_or(std::u16string()));
        start = end;
    }
    return ns::String(std::move(units));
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
    return pageOfWrittenHTML(ui::HTMLWriter::pageFromAttributedString(text));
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
    // The body is cut out of the page in place, and empty headings go in
    // place: a long document's text is held once while its chapters are
    // made, and each chapter goes to the working folder as soon as it is made.
    ns::MutableString body;
    static_cast<ns::String&>(body) = std::move(html);
    std::u16string& units = body.mutableUTF16();
    if (const size_t open = units.find(u"<body>"); open != std::u16string::npos) {
        const size_t start = open + std::char_traits<char16_t>::length(u"<body>");
        if (const size_t close = units.find(u"</body>", start); close != std::u16string::npos) units.erase(close);
        units.erase(0, start);
    } else {
        std::u16string().swap(units);
    }
    for (const std::u16string_view empty : {u"<h1>\n</h1>", u"<h2>\n</h2>", u"<h3>\n</h3>"}) replaceEvery(units, empty, u"");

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

        // Each stage lets go of its input as soon as the next has its own:
        // the read text is cleaned in place, and the writer's UTF-8 goes as
        // soon as the page is UTF-16.
        std::string written;
        {
            auto styled = importHTML(ns::Data(std::move(bytes)));
            const ns::MutableAttributedString cleaned =
                cleanupAttributedStringForEPUB(styled ? std::move(*styled) : ns::MutableAttributedString());
            styled.reset();
            written = ui::HTMLWriter::pageFromAttributedString(cleaned);
        }
        ns::String page = pageOfWrittenHTML(std::move(written));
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
