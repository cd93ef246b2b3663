// What the DOC and DOCX passes share: the marker words and the clean-ups of
// blank lines, line-feed runs and character references.
#include "Formats/Converters/WordPostProcessing.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"

#include <algorithm>

VLNWordMarkers VLNWordMarkers::localized() {
    auto text = [](const char16_t* key) { return ns::LocalizedString(ns::String(key)).utf16(); };
    VLNWordMarkers markers;
    markers.pageFeed = text(u"QP_PageFeed");
    markers.image = text(u"QP_Image");
    markers.header = text(u"QP_Header");
    markers.footer = text(u"QP_Footer");
    markers.textbox = text(u"QP_Textbox");
    markers.table = text(u"QP_Table");
    markers.begin = text(u"QP_Begin");
    markers.end = text(u"QP_End");
    return markers;
}

namespace VLNWordPostProcessing {

Text emptyBlankLines(View text) {
    Text out(text);
    emptyBlankLinesInPlace(out);
    return out;
}

void emptyBlankLinesInPlace(Text& text) {
    const std::size_t size = text.size();
    std::size_t write = 0, lineStart = 0;
    bool afterLineFeed = false;  // a line counts only between two line feeds
    for (;;) {
        const std::size_t lineFeed = text.find(u'\n', lineStart);
        const std::size_t lineEnd = lineFeed == Text::npos ? size : lineFeed;
        const View line = View(text).substr(lineStart, lineEnd - lineStart);
        const bool blank = !line.empty() && line.find_first_not_of(u"\t ") == View::npos;
        // Lines only move towards the front: the text never grows here.
        if (!(blank && afterLineFeed && lineFeed != Text::npos)) {
            if (write != lineStart) std::char_traits<char16_t>::move(text.data() + write, line.data(), line.size());
            write += line.size();
        }
        if (lineFeed == Text::npos) break;
        text[write++] = u'\n';
        afterLineFeed = true;
        lineStart = lineFeed + 1;
    }
    text.resize(write);
}

Text shortenLineFeedRuns(View text, std::size_t keep) {
    Text out(text);
    shortenLineFeedRunsInPlace(out, keep);
    return out;
}

void shortenLineFeedRunsInPlace(Text& text, std::size_t keep, std::size_t from) {
    std::size_t write = std::min(from, text.size());
    std::size_t run = 0;
    for (std::size_t read = write; read < text.size(); ++read) {
        const char16_t c = text[read];
        run = c == u'\n' ? run + 1 : 0;
        if (run <= keep) text[write++] = c;
    }
    text.resize(write);
}

namespace {

// The code point of "#NN" or "#xHH" (without '&' and ';'); nil when it is none.
std::optional<char32_t> numericReference(View body) {
    if (body.size() < 2 || body[0] != u'#') return std::nullopt;
    const bool hex = body[1] == u'x' || body[1] == u'X';
    View digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    char32_t value = 0;
    for (char16_t c : digits) {
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    // Surrogates, NUL and values past Unicode are no characters; keep the text.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return value;
}

// Writes the code point at `at`; answers the units written.
std::size_t writeCodePoint(Text& text, std::size_t at, char32_t value) {
    if (value < 0x10000) {
        text[at] = static_cast<char16_t>(value);
        return 1;
    }
    value -= 0x10000;
    text[at] = static_cast<char16_t>(0xD800 + (value >> 10));
    text[at + 1] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    return 2;
}

}  // namespace

Text decodeCharacterReferences(View text) {
    Text out(text);
    decodeCharacterReferencesInPlace(out);
    return out;
}

void decodeCharacterReferencesInPlace(Text& text) {
    std::size_t write = text.find(u'&');
    if (write == Text::npos) return;
    std::size_t read = write;
    while (read < text.size()) {
        if (text[read] == u'&') {
            // References are short; a ';' further away ends no reference.
            const std::size_t semicolon = View(text).substr(read, 12).find(u';');
            if (semicolon != View::npos) {
                const View body = View(text).substr(read + 1, semicolon - 1);
                // The shortest reference ("&#9;") takes four units, two more than the longest character.
                std::optional<char32_t> value;
                if (body == u"quot") value = U'"';
                else if (body == u"apos") value = U'\'';
                else value = numericReference(body);
                if (value) {
                    read += semicolon + 1;
                    write += writeCodePoint(text, write, *value);
                    continue;
                }
            }
        }
        text[write++] = text[read++];
    }
    text.resize(write);
}

}  // namespace VLNWordPostProcessing
