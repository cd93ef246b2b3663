// The DOC pass: Word's special characters of the extracted text become
// marker lines, bullets, field results and numbered notes.
#include "Formats/Converters/WordPostProcessing.hpp"

#include "Formats/Converters/MarkupRewriting.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>
#include <vector>

namespace VLNWordPostProcessing {

namespace {

using MarkupRewriting::replaceAll;

constexpr char16_t cPicture = 0x0001;
constexpr char16_t cNoteMark = 0x0002;  // endnote reference; every note's mark in the note texts
constexpr char16_t cComment = 0x0005;
constexpr char16_t cFootnote = 0x0006;
constexpr char16_t cCellEnd = 0x0007;
constexpr char16_t cDrawing = 0x0008;
constexpr char16_t cPageBreak = 0x000C;
constexpr char16_t cFieldStart = 0x0013;
constexpr char16_t cFieldSeparator = 0x0014;
constexpr char16_t cFieldEnd = 0x0015;
constexpr char16_t cListParagraph = 0x001B;
constexpr char16_t cHeaderBounds = 0x001C;
constexpr char16_t cNonBreakingHyphen = 0x001E;

Text removeAll(View text, char16_t unit) {
    Text out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != unit) out.push_back(c);
    return out;
}

// Rewrites the text from `from` on inside its own buffer, so that a long
// document is never held twice. The units still to be read are first moved
// `growth` places towards the back; a pass whose output runs at most
// `growth` units ahead of its input then never overwrites a unit it has not
// read yet (a shrinking pass needs no growth at all). The pass reads
// `input()` strictly forward and writes through `put`.
class InPlaceRewrite {
public:
    InPlaceRewrite(Text& text, std::size_t from, std::size_t growth) : text_(text), write_(from) {
        const std::size_t size = text.size();
        if (growth > 0) {
            text.resize(size + growth);
            std::char_traits<char16_t>::move(text.data() + from + growth, text.data() + from, size - from);
        }
        input_ = View(text.data() + from + growth, size - from);
    }
    View input() const { return input_; }
    std::size_t written() const { return write_; }
    void put(char16_t unit) { text_[write_++] = unit; }
    // `units` may lie in the input still to be read: the copy moves forward.
    void put(View units) {
        std::char_traits<char16_t>::move(text_.data() + write_, units.data(), units.size());
        write_ += units.size();
    }
    void finish() { text_.resize(write_); }

private:
    Text& text_;
    View input_;
    std::size_t write_;
};

// "(" + symbol + number + ")" + suffix, the number padded to the width the note count asks.
Text noteNumber(char16_t symbol, int number, int total, View suffix) {
    std::string digits = std::to_string(number);
    const std::size_t width = total >= 100 ? 3 : total >= 10 ? 2 : 1;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    Text out = u"(";
    out += symbol;
    out.append(digits.begin(), digits.end());
    out += u")";
    out += suffix;
    return out;
}

// The longest note number of `total` notes: no number has more digits than
// the total, nor fewer than the padding.
std::size_t longestNoteNumber(int total) {
    const std::size_t width = std::max<std::size_t>(total >= 100 ? 3 : total >= 10 ? 2 : 1, std::to_string(total).size());
    return width + 4;  // parentheses, symbol, a one-unit suffix
}

// The codes of the extracted text that the steps lengthen or remove,
// counted once before the steps begin.
struct CodeCounts {
    std::size_t removed = 0, paragraphs = 0, bullets = 0, pages = 0, pictures = 0, notes = 0;

    explicit CodeCounts(View text) {
        for (char16_t c : text) {
            if (c >= 0x20) continue;
            if (c == 0x0004) ++removed;
            else if (c == u'\r') ++paragraphs;
            else if (c == cListParagraph) ++bullets;
            else if (c == cPageBreak) ++pages;
            else if (c == cPicture) ++pictures;
            else if (c == cNoteMark || c == cComment || c == cFootnote) ++notes;
        }
    }
};

// Steps 1 to 5 in one pass: U+0004 removed, the ellipsis, the bullets of
// list paragraphs, paragraph ends and page breaks. A bullet's place is its
// index in the text without U+0004, as the steps one after another count.
// The non-breaking hyphens that the field clean-up removes first go here
// too (none of these steps makes or moves one), unless the page-feed marker
// holds one, which the clean-up would remove as well.
void mapParagraphCodes(Text& text, const CodeCounts& counts, const Text& pageFeed, bool dropNonBreakingHyphens) {
    const std::size_t size = text.size() - counts.removed;
    const std::size_t limit = size > 2 ? size - 2 : (size == 0 ? 0 : 1);
    InPlaceRewrite rewrite(text, 0, counts.paragraphs + 2 * counts.bullets + counts.pages * pageFeed.size());
    std::size_t index = 0;
    for (char16_t c : rewrite.input()) {
        if (c == 0x0004) continue;
        const std::size_t i = index++;
        if (c == cNonBreakingHyphen && dropNonBreakingHyphens) continue;
        switch (c) {
        case 0x0085: rewrite.put(u'\u2026'); break;
        case cListParagraph:
            if (i < limit) rewrite.put(u"\n\u2022 ");
            break;
        case u'\r': rewrite.put(u"\n\n"); break;
        case cPageBreak: rewrite.put(pageFeed); break;
        default: rewrite.put(c);
        }
    }
    rewrite.finish();
}

// Steps 8 to 12 in one pass: pictures, drawn objects (with a line feed
// right after them) and cell ends, two cell ends in a row making one line
// feed. Only for a picture marker without drawn-object or cell codes, which
// the later steps would otherwise change inside it.
void mapObjectsAndCells(Text& text, View picture) {
    if (text.find_first_of(u"\u0001\u0007\u0008") == Text::npos) return;
    const auto pictures = static_cast<std::size_t>(std::count(text.begin(), text.end(), cPicture));
    InPlaceRewrite rewrite(text, 0, pictures * picture.size());
    const View in = rewrite.input();
    bool pendingCellEnd = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (c == cDrawing) {
            if (i + 1 < in.size() && in[i + 1] == u'\n') ++i;
            continue;
        }
        if (c == cCellEnd) {
            if (pendingCellEnd) rewrite.put(u'\n');
            pendingCellEnd = !pendingCellEnd;
            continue;
        }
        if (pendingCellEnd) rewrite.put(u'\n');
        pendingCellEnd = false;
        if (c == cPicture) rewrite.put(picture);
        else rewrite.put(c);
    }
    if (pendingCellEnd) rewrite.put(u'\n');
    rewrite.finish();
}

// Step 9: references numbered in the main text, then the marks in the notes
// area; answers where the notes area starts.
std::size_t numberNotes(Text& text) {
    int count = 0;
    for (char16_t c : text)
        if (c == cNoteMark || c == cComment || c == cFootnote) ++count;
    const int total = count / 2;
    ns::Log("Total number of notes: %d", total);
    // Without notes both passes copy the text as it is.
    if (total == 0) return 0;
    const std::size_t growth = static_cast<std::size_t>(total) * longestNoteNumber(total);

    // Pass 1, the references of the main text.
    int numbered = 0, footnotes = 0, endnotes = 0, comments = 0;
    std::size_t notesStart = 0;
    {
        InPlaceRewrite rewrite(text, 0, growth);
        const View in = rewrite.input();
        std::size_t i = 0;
        for (; i < in.size() && numbered < total; ++i) {
            const char16_t c = in[i];
            if (c == cFootnote) rewrite.put(noteNumber(u'\u21A6', ++footnotes, total, u""));
            else if (c == cNoteMark) rewrite.put(noteNumber(u'\u21A0', ++endnotes, total, u""));
            else if (c == cComment) rewrite.put(noteNumber(u'\u270E', ++comments, total, u" "));
            else {
                rewrite.put(c);
                continue;
            }
            ++numbered;
        }
        // The notes area begins at the first character after the last
        // reference; when the text ends first, it is the whole text.
        notesStart = i < in.size() ? rewrite.written() : 0;
        rewrite.put(in.substr(i));
        rewrite.finish();
    }

    // Pass 2, the marks of the notes area: note marks count through the
    // footnotes first, then the endnotes; comments count from 1 again.
    InPlaceRewrite rewrite(text, notesStart, growth);
    int marks = 0, notes = 0, notesComments = 0;
    for (char16_t c : rewrite.input()) {
        if (marks < total && c == cNoteMark) {
            ++notes;
            rewrite.put(notes <= footnotes ? noteNumber(u'\u21A6', notes, total, u"")
                                           : noteNumber(u'\u21A0', notes - footnotes, total, u""));
            ++marks;
        } else if (marks < total && c == cComment) {
            rewrite.put(noteNumber(u'\u270E', ++notesComments, total, u" "));
            ++marks;
        } else {
            rewrite.put(c);
        }
    }
    rewrite.finish();
    return notesStart;
}

// Step 10: the header and footer text between its two bounds, or nothing when it is blank.
void markHeaderAndFooter(Text& text, std::size_t from, const VLNWordMarkers& markers) {
    auto marker = [&](const Text& which) {
        return u"\n<<<" + markers.header + u"/" + markers.footer + u" " + which + u">>>\n";
    };
    const std::size_t first = text.find(cHeaderBounds, from);
    if (first == Text::npos) return;
    const Text beginMarker = marker(markers.begin);
    text.replace(first, 1, beginMarker);
    const std::size_t second = text.find(cHeaderBounds, from);
    if (second == Text::npos) return;
    const Text endMarker = marker(markers.end);
    text.replace(second, 1, endMarker);
    // The second bound lies after the first marker: the search starts before it and the marker holds no bound.
    const std::size_t innerStart = first + beginMarker.size();
    if (second >= innerStart) {
        View inner = View(text).substr(innerStart, second - innerStart);
        if (inner.find_first_not_of(u" \t\n\r\f\v") == View::npos) text.erase(first, second + endMarker.size() - first);
    }
}

// The fields of a text that holds no non-breaking hyphen any more, in
// place: the text only shrinks, so the writing never overtakes the reading.
void replaceFieldsByResults(Text& text) {
    if (text.find(cFieldStart) == Text::npos) return;
    // A field runs from its start to the first end after it; its result is
    // the text between the first separator inside it and that end. Removing
    // the field's head (up to the separator) and its end mark, then reading
    // on from the same place, is what replacing the field by its result and
    // searching again from there does, without moving the text each time.
    std::vector<std::size_t> ends, separators;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == cFieldEnd) ends.push_back(i);
        else if (text[i] == cFieldSeparator) separators.push_back(i);
    }
    std::vector<bool> removedEnd(ends.size(), false);
    auto isRemovedEnd = [&](std::size_t at) {
        auto it = std::lower_bound(ends.begin(), ends.end(), at);
        return removedEnd[static_cast<std::size_t>(it - ends.begin())];
    };
    std::size_t nextEnd = 0, nextSeparator = 0;
    InPlaceRewrite rewrite(text, 0, 0);
    const View in = rewrite.input();
    std::size_t at = 0;
    while (at < in.size()) {
        if (in[at] != cFieldStart) {
            // An end mark taken by a field before is gone.
            if (!(in[at] == cFieldEnd && isRemovedEnd(at))) rewrite.put(in[at]);
            ++at;
            continue;
        }
        while (nextEnd < ends.size() && (ends[nextEnd] <= at || removedEnd[nextEnd])) ++nextEnd;
        if (nextEnd == ends.size()) break;  // a field without an end ends the search
        const std::size_t end = ends[nextEnd];
        while (nextSeparator < separators.size() && separators[nextSeparator] <= at) ++nextSeparator;
        if (nextSeparator < separators.size() && separators[nextSeparator] < end) {
            removedEnd[nextEnd] = true;
            at = separators[nextSeparator] + 1;
        } else {
            at = end + 1;
        }
    }
    for (; at < in.size(); ++at) {
        if (!(in[at] == cFieldEnd && isRemovedEnd(at))) rewrite.put(in[at]);
    }
    rewrite.finish();
}

// The most units the steps that lengthen the text can add: reserved once,
// so that none of the passes has to move the text to a larger buffer.
std::size_t growthBound(const CodeCounts& counts, const Text& pageFeed, const Text& picture, std::size_t headerMarker) {
    const int total = static_cast<int>(std::min<std::size_t>(counts.notes / 2, 1u << 30));
    return counts.paragraphs + 2 * counts.bullets + counts.pages * pageFeed.size() + counts.pictures * picture.size() +
           2 * static_cast<std::size_t>(total) * longestNoteNumber(total) + 2 * headerMarker;
}

}  // namespace

Text cleanUpWordPLCFLDStructures(View input) {
    Text text = removeAll(input, cNonBreakingHyphen);
    replaceFieldsByResults(text);
    return text;
}

std::optional<Text> processDOC(Text text, const VLNWordMarkers& markers, const CancelFlag& cancel) {
    const Text picture = u"<<<" + markers.image + u">>>";
    const Text pageFeed = u"\n\n<<<" + markers.pageFeed + u">>>\n\n";
    const std::size_t headerMarker = markers.header.size() + markers.footer.size() +
                                     std::max(markers.begin.size(), markers.end.size()) + 10;
    // Every pass below works inside this one buffer.
    const CodeCounts counts(text);
    const std::size_t needed = text.size() + growthBound(counts, pageFeed, picture, headerMarker);
    if (text.capacity() < needed) text.reserve(needed);
    const bool hyphenFreeMarker = pageFeed.find(cNonBreakingHyphen) == Text::npos;
    mapParagraphCodes(text, counts, pageFeed, hyphenFreeMarker);
    if (cancel) return std::nullopt;
    if (hyphenFreeMarker) replaceFieldsByResults(text);
    else text = cleanUpWordPLCFLDStructures(text);
    if (picture.find_first_of(u"\u0007\u0008") == Text::npos) {
        mapObjectsAndCells(text, picture);
    } else {
        text = replaceAll(text, View(&cPicture, 1), picture);
        text = replaceAll(text, u"\u0008\n", u"");
        text = removeAll(text, cDrawing);
        text = replaceAll(text, u"\u0007\u0007", u"\n");
        text = replaceAll(text, View(&cCellEnd, 1), u"\n");
    }
    if (cancel) return std::nullopt;
    const std::size_t notesStart = numberNotes(text);
    if (cancel) return std::nullopt;
    markHeaderAndFooter(text, notesStart, markers);
    shortenLineFeedRunsInPlace(text, 2, notesStart);
    emptyBlankLinesInPlace(text);
    shortenLineFeedRunsInPlace(text, 3);
    return text;
}

}  // namespace VLNWordPostProcessing
