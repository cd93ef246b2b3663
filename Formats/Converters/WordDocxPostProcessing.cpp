// The DOCX pass: the joined XML parts become text with marker lines for the
// header, footer, text boxes, tables, pictures and page breaks, list
// prefixes and numbered notes and comments; then every tag goes.
//
// Until the tags are gone, U+0002 and U+0003 stand for the angle brackets of
// the text (the extractor's decoded "&lt;" and "&gt;") and of the marker
// lines, so that removing tags leaves them alone.
#include "Formats/Converters/WordPostProcessing.hpp"
#include "Formats/Converters/WordDocxScanning.hpp"

#include "Formats/Converters/MarkupRewriting.hpp"
#include "Platform/Foundation/Values/Log.hpp"

namespace VLNWordPostProcessing {

namespace {

using MarkupRewriting::replaceAll;
using MarkupRewriting::rewriteElements;

Text withoutLineBreaks(View text) {
    Text out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\n' && c != u'\r') out.push_back(c);
    return out;
}

Text replaceFirst(Text text, View target, View replacement) {
    const std::size_t at = text.find(target);
    if (at != Text::npos) text.replace(at, target.size(), replacement);
    return text;
}

// Steps 4 and 5: only the first header (or footer) is marked.
Text markFirstBlock(Text text, View tag, View endTag, View paragraphEndTag, const Text& begin, const Text& end) {
    if (text.find(endTag) == Text::npos) return text;
    text = replaceFirst(std::move(text), tag, begin + u"\n<");
    if (text.find(paragraphEndTag) != Text::npos) return replaceFirst(std::move(text), paragraphEndTag, u"\n" + end + u"\n");
    return replaceFirst(std::move(text), endTag, end + u"\n");
}

// Step 6: a text box loses its first paragraph end, then its bounds become markers.
Text markTextBoxes(View text, const VLNWordMarkers& markers) {
    Text out = rewriteElements(text, u"<w:txbxContent", u"</w:txbxContent>", [](View element, Text& into) {
        const std::size_t at = element.find(u"</w:p>");
        if (at == View::npos) {
            into.append(element);
            return;
        }
        into.append(element.substr(0, at));
        into.append(element.substr(at + 6));
    });
    out = replaceAll(out, u"<w:txbxContent>", u"\n" + docxMarker(markers.textbox + u" " + markers.begin) + u"\n");
    return replaceAll(out, u"</w:txbxContent>", u"\n" + docxMarker(markers.textbox + u" " + markers.end) + u"\n\n");
}

// Step 9: every empty paragraph becomes a blank line.
Text replaceEmptyParagraphs(View text) {
    Text out;
    out.reserve(text.size());
    ParagraphEndScanner scanner(text);
    std::size_t copied = 0;
    for (auto match = scanner.nextEmptyParagraph(0); match; match = scanner.nextEmptyParagraph(copied)) {
        out.append(text.substr(copied, match->position - copied));
        out.append(u"\n\n");
        copied = match->position + match->length;
    }
    out.append(text.substr(copied));
    return out;
}

// Step 16: every match of "<[^>]+>" removed.
Text removeTags(View text) {
    Text out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'<') {
            const std::size_t close = text.find(u'>', i + 1);
            if (close == View::npos) {
                out.append(text.substr(i));
                break;
            }
            if (close > i + 1) {
                i = close + 1;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

Text restoreAngleBrackets(View text) {
    Text out(text);
    for (char16_t& c : out) {
        if (c == cDocxLessThan) c = u'<';
        else if (c == cDocxGreaterThan) c = u'>';
    }
    return out;
}

}  // namespace

Text replaceReferences(View text, View elementName, View endText, View symbol, View suffix) {
    const Text start = u"<w:" + Text(elementName) + u" w:id=\"";
    int number = 0;
    Text out = rewriteElements(text, start, endText, [&](View, Text& into) {
        const std::string digits = std::to_string(++number);
        into += u"(";
        into += symbol;
        into.append(digits.begin(), digits.end());
        into += u")";
        into += suffix;
    });
    if (number > 0) ns::Log("Replaced %d references of %@", number, ns::String(elementName));
    return out;
}

std::optional<Text> processDOCX(Text text, const VLNWordMarkers& markers, const CancelFlag& cancel) {
    auto blockMarker = [&](const Text& word, const Text& which) { return docxMarker(word + u" " + which); };
    text = withoutLineBreaks(text);
    text = replaceAll(text, u">w:proofErr w:type=\"gramEnd\"/>", u"><w:proofErr w:type=\"gramEnd\"/>");
    text = rewriteElements(text, u"<mc:Choice", u"</mc:Choice>", [](View, Text&) {});
    text = markFirstBlock(std::move(text), u"<w:hdr", u"</w:hdr>", u"</w:p></w:hdr>", blockMarker(markers.header, markers.begin),
                          blockMarker(markers.header, markers.end));
    text = markFirstBlock(std::move(text), u"<w:ftr", u"</w:ftr>", u"</w:p></w:ftr>", blockMarker(markers.footer, markers.begin),
                          blockMarker(markers.footer, markers.end));
    text = markTextBoxes(text, markers);
    if (cancel) return std::nullopt;
    auto tables = replaceTablesIn(text, markers, cancel);
    if (!tables) return std::nullopt;
    text = replaceListsIn(*tables);
    if (cancel) return std::nullopt;
    text = replaceEmptyParagraphs(text);
    text = replaceAll(text, u"</w:p>", u"\n\n");
    text = replaceAll(text, u"<w:br/>", u"\n");
    text = replaceAll(text, u"<w:br w:type=\"page\"/>", u"\n\n" + docxMarker(markers.pageFeed) + u"\n\n");
    text = replaceAll(text, u"<w:tab/>", u"\t");
    text = rewriteElements(text, u"<w:instrText", u"</w:instrText>", [](View, Text&) {});
    const Text picture = docxMarker(markers.image);
    text = replaceAll(text, u"<w:drawing>", picture);
    text = replaceAll(text, u"<w:pict>", picture);
    if (cancel) return std::nullopt;
    struct Reference {
        const char16_t* name;
        const char16_t* end;
        const char16_t* symbol;
        const char16_t* suffix;
    };
    // The comment's suffix reopens a tag, so the rest of its start tag goes with the tags.
    static const Reference kReferences[] = {
        {u"commentReference", u"\"/>", u"\u270E", u" "}, {u"comment", u"\"", u"\u270E", u" <"},
        {u"footnoteReference", u"\"/>", u"\u21A6", u""}, {u"footnote", u"\">", u"\u21A6", u""},
        {u"endnoteReference", u"\"/>", u"\u21A0", u""},  {u"endnote", u"\">", u"\u21A0", u""},
    };
    for (const Reference& reference : kReferences)
        text = replaceReferences(text, reference.name, reference.end, reference.symbol, reference.suffix);
    if (cancel) return std::nullopt;
    text = replaceAll(text, u"><", u"");
    text = removeTags(text);
    text = decodeCharacterReferences(text);
    text = restoreAngleBrackets(text);
    text = emptyBlankLines(text);
    return shortenLineFeedRuns(text, 3);
}

}  // namespace VLNWordPostProcessing
