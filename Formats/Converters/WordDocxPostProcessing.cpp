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

using MarkupRewriting::appendReplacingAll;
using MarkupRewriting::appendRewritingElements;

// The text being processed and one spare buffer: a step that rewrites the
// text writes into the spare, and the two change places. After the first
// such step both buffers are as large as the text, so the later steps touch
// no fresh memory; a step whose target does not occur copies nothing.
class Buffers {
public:
    explicit Buffers(Text text) : text_(std::move(text)) { spare_.reserve(text_.size() + text_.size() / 8); }
    Text& text() { return text_; }
    Text take() { return std::move(text_); }
    template <typename Write> void rewrite(Write&& write) {
        spare_.clear();
        write(View(text_), spare_);
        std::swap(text_, spare_);
    }
    void replaceAll(View target, View replacement) {
        if (MarkupRewriting::find(text_, target, 0) == View::npos) return;
        rewrite([&](View in, Text& out) { appendReplacingAll(in, target, replacement, out); });
    }
    void removeElements(View start, View end) {
        if (!MarkupRewriting::containsElement(text_, start, end)) return;
        rewrite([&](View in, Text& out) { appendRewritingElements(in, start, end, out, [](View, Text&) {}); });
    }

private:
    Text text_;
    Text spare_;
};

// Step 1, in the text's own buffer.
void removeLineBreaks(Text& text) {
    std::erase_if(text, [](char16_t c) { return c == u'\n' || c == u'\r'; });
}

// After step 1, in the text's own buffer: the blanks before a tag's closing
// "/>" or ">" go. XML allows them (`<w:ilvl w:val="0" />`, as some writers
// put every empty element), and the passes after this one look for the
// tight form only: a list level or a note reference closed with a blank
// would be missed, and a reference's stretch would run on to the next tight
// "/>", taking the text between with it. Only the first ">" after a "<" is a
// tag's end: a ">" of the text stays as it is.
void closeTagsTightly(Text& text) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    std::size_t write = 0, read = 0;
    const std::size_t size = text.size();
    while (read < size) {
        if (text[read] != u'<') {
            text[write++] = text[read++];
            continue;
        }
        const std::size_t close = text.find(u'>', read + 1);
        if (close == Text::npos) {
            std::char_traits<char16_t>::move(text.data() + write, text.data() + read, size - read);
            write += size - read;
            break;
        }
        const std::size_t slash = text[close - 1] == u'/' && close - 1 > read ? close - 1 : close;
        std::size_t bodyEnd = slash;
        // A tag of blanks alone keeps one: "<>" would be no tag for the passes after.
        while (bodyEnd > read + 2 && blank(text[bodyEnd - 1])) --bodyEnd;
        std::char_traits<char16_t>::move(text.data() + write, text.data() + read, bodyEnd - read);
        write += bodyEnd - read;
        std::char_traits<char16_t>::move(text.data() + write, text.data() + slash, close + 1 - slash);
        write += close + 1 - slash;
        read = close + 1;
    }
    text.resize(write);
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
void markTextBoxes(Buffers& buffers, const VLNWordMarkers& markers) {
    buffers.rewrite([](View in, Text& out) {
        appendRewritingElements(in, u"<w:txbxContent", u"</w:txbxContent>", out, [](View element, Text& into) {
            const std::size_t at = element.find(u"</w:p>");
            if (at == View::npos) {
                into.append(element);
                return;
            }
            into.append(element.substr(0, at));
            into.append(element.substr(at + 6));
        });
    });
    buffers.replaceAll(u"<w:txbxContent>", u"\n" + docxMarker(markers.textbox + u" " + markers.begin) + u"\n");
    buffers.replaceAll(u"</w:txbxContent>", u"\n" + docxMarker(markers.textbox + u" " + markers.end) + u"\n\n");
}

// Step 15: every "><" removed, in the text's own buffer.
void removeTagJoints(Text& text) {
    const std::size_t first = MarkupRewriting::find(text, u"><", 0);
    if (first == View::npos) return;
    std::size_t write = first;
    for (std::size_t read = first; read < text.size();) {
        if (text[read] == u'>' && read + 1 < text.size() && text[read + 1] == u'<') {
            read += 2;
            continue;
        }
        text[write++] = text[read++];
    }
    text.resize(write);
}

// Step 16: every match of "<[^>]+>" removed, in the text's own buffer (the
// search for a tag's end runs ahead of the writing).
void removeTags(Text& text) {
    std::size_t write = 0, read = 0;
    const std::size_t size = text.size();
    while (read < size) {
        if (text[read] == u'<') {
            const std::size_t close = text.find(u'>', read + 1);
            if (close == Text::npos) {
                std::char_traits<char16_t>::move(text.data() + write, text.data() + read, size - read);
                write += size - read;
                break;
            }
            if (close > read + 1) {
                read = close + 1;
                continue;
            }
        }
        text[write++] = text[read++];
    }
    text.resize(write);
}

// Step 17, in place.
void restoreAngleBrackets(Text& text) {
    for (char16_t& c : text) {
        if (c == cDocxLessThan) c = u'<';
        else if (c == cDocxGreaterThan) c = u'>';
    }
}

}  // namespace

namespace {

int appendReplacingReferences(View text, View elementName, View endText, View symbol, View suffix, Text& out) {
    const Text start = u"<w:" + Text(elementName) + u" w:id=\"";
    int number = 0;
    MarkupRewriting::appendRewritingElements(text, start, endText, out, [&](View, Text& into) {
        const std::string digits = std::to_string(++number);
        into += u"(";
        into += symbol;
        into.append(digits.begin(), digits.end());
        into += u")";
        into += suffix;
    });
    if (number > 0) ns::Log("Replaced %d references of %@", number, ns::String(elementName));
    return number;
}

bool startsWith(View text, std::size_t at, View prefix) { return text.compare(at, prefix.size(), prefix) == 0; }

bool startsWithIgnoringCase(View text, std::size_t at, View prefix) {
    return MarkupRewriting::find(text.substr(at, prefix.size()), prefix, 0, MarkupRewriting::Case::Insensitive) == 0;
}

// Steps 9 to 11 in one walk over the tags: empty paragraphs (case-insensitive
// "<w:p [^>]+/>") first, then paragraph ends, line breaks, page breaks and
// tabs. Each of these tags holds no "<" but its first and no ">" but its
// last, and no replacement holds either, so no two of them overlap and no
// replacement makes a new one: taken in one walk they give what the steps
// give one after another. (A tag of step 9 may hold a "<", and so the end of
// a later step's tag; step 9 takes it first there as well.)
void appendParagraphTagsReplaced(View text, View pageBreak, Text& out) {
    std::size_t copied = 0;
    std::size_t closing = 0;  // the first ">" at or after the last place asked; npos when there is none
    bool closingFound = false;
    for (std::size_t at = text.find(u'<'); at != View::npos; at = text.find(u'<', at + 1)) {
        std::size_t length = 0;
        View replacement = u"\n\n";
        if (startsWithIgnoringCase(text, at, u"<w:p ")) {
            const std::size_t bodyStart = at + 5;
            if (!closingFound || (closing != View::npos && closing < bodyStart)) {
                closing = text.find(u'>', bodyStart);
                closingFound = true;
            }
            if (closing != View::npos && closing >= bodyStart + 2 && text[closing - 1] == u'/') length = closing + 1 - at;
        }
        const std::pair<View, View> tags[] = {
            {u"</w:p>", u"\n\n"}, {u"<w:br/>", u"\n"}, {u"<w:br w:type=\"page\"/>", pageBreak}, {u"<w:tab/>", u"\t"}};
        for (std::size_t k = 0; length == 0 && k < std::size(tags); ++k) {
            if (!startsWith(text, at, tags[k].first)) continue;
            length = tags[k].first.size();
            replacement = tags[k].second;
        }
        if (length == 0) continue;
        out.append(text.substr(copied, at - copied));
        out.append(replacement);
        copied = at + length;
        at = copied - 1;
    }
    out.append(text.substr(copied));
}

// Step 13: both picture tags in one walk (neither holds the other, nor a "<" past its first).
void appendPicturesReplaced(View text, View picture, Text& out) {
    std::size_t copied = 0;
    for (std::size_t at = text.find(u'<'); at != View::npos; at = text.find(u'<', at + 1)) {
        std::size_t length = 0;
        if (startsWith(text, at, u"<w:drawing>")) length = 11;
        else if (startsWith(text, at, u"<w:pict>")) length = 8;
        else continue;
        out.append(text.substr(copied, at - copied));
        out.append(picture);
        copied = at + length;
        at = copied - 1;
    }
    out.append(text.substr(copied));
}

}  // namespace

Text replaceReferences(View text, View elementName, View endText, View symbol, View suffix) {
    Text out;
    out.reserve(text.size());
    appendReplacingReferences(text, elementName, endText, symbol, suffix, out);
    return out;
}

std::optional<Text> processDOCX(Text input, const VLNWordMarkers& markers, const CancelFlag& cancel) {
    auto blockMarker = [&](const Text& word, const Text& which) { return docxMarker(word + u" " + which); };
    auto holds = [](View text, View what) { return MarkupRewriting::find(text, what, 0) != View::npos; };
    removeLineBreaks(input);
    closeTagsTightly(input);
    Buffers buffers(std::move(input));
    Text& text = buffers.text();
    buffers.replaceAll(u">w:proofErr w:type=\"gramEnd\"/>", u"><w:proofErr w:type=\"gramEnd\"/>");
    buffers.removeElements(u"<mc:Choice", u"</mc:Choice>");
    text = markFirstBlock(std::move(text), u"<w:hdr", u"</w:hdr>", u"</w:p></w:hdr>", blockMarker(markers.header, markers.begin),
                          blockMarker(markers.header, markers.end));
    text = markFirstBlock(std::move(text), u"<w:ftr", u"</w:ftr>", u"</w:p></w:ftr>", blockMarker(markers.footer, markers.begin),
                          blockMarker(markers.footer, markers.end));
    if (holds(text, u"txbxContent")) markTextBoxes(buffers, markers);
    if (cancel) return std::nullopt;
    // Without a table start or a list level the table and list passes change nothing.
    if (holds(text, u"<w:tbl>")) {
        auto tables = replaceTablesIn(text, markers, cancel);
        if (!tables) return std::nullopt;
        text = std::move(*tables);
    }
    if (holds(text, u"<w:ilvl w:val=\"")) text = replaceListsIn(text);
    if (cancel) return std::nullopt;
    const Text pageBreak = u"\n\n" + docxMarker(markers.pageFeed) + u"\n\n";
    buffers.rewrite([&](View in, Text& out) { appendParagraphTagsReplaced(in, pageBreak, out); });
    buffers.removeElements(u"<w:instrText", u"</w:instrText>");
    if (holds(text, u"<w:drawing>") || holds(text, u"<w:pict>")) {
        const Text picture = docxMarker(markers.image);
        buffers.rewrite([&](View in, Text& out) { appendPicturesReplaced(in, picture, out); });
    }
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
    for (const Reference& reference : kReferences) {
        if (!holds(text, u"<w:" + Text(reference.name) + u" w:id=\"")) continue;
        buffers.rewrite([&](View in, Text& out) {
            appendReplacingReferences(in, reference.name, reference.end, reference.symbol, reference.suffix, out);
        });
    }
    if (cancel) return std::nullopt;
    // The rest only shortens the text: in its own buffer.
    removeTagJoints(text);
    removeTags(text);
    decodeCharacterReferencesInPlace(text);
    restoreAngleBrackets(text);
    emptyBlankLinesInPlace(text);
    shortenLineFeedRunsInPlace(text, 3);
    return buffers.take();
}

}  // namespace VLNWordPostProcessing
