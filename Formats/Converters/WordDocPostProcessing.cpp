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

// "(" + symbol + number + ")" + suffix, the number padded to the width the note count asks.
Text noteNumber(const char16_t* symbol, int number, int total, View suffix) {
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

// Steps 1 to 5 in one pass: U+0004 removed, the ellipsis, the bullets of
// list paragraphs, paragraph ends and page breaks. A bullet's place is its
// index in the text without U+0004, as the steps one after another count.
// The non-breaking hyphens that the field clean-up removes first go here
// too (none of these steps makes or moves one), unless the page-feed marker
// holds one, which the clean-up would remove as well.
Text mapParagraphCodes(View text, const VLNWordMarkers& markers, bool dropNonBreakingHyphens) {
    const std::size_t size = text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\u0004'));
    const std::size_t limit = size > 2 ? size - 2 : (size == 0 ? 0 : 1);
    const Text pageFeed = u"\n\n<<<" + markers.pageFeed + u">>>\n\n";
    Text out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t index = 0;
    for (char16_t c : text) {
        if (c == 0x0004) continue;
        const std::size_t i = index++;
        if (c == cNonBreakingHyphen && dropNonBreakingHyphens) continue;
        switch (c) {
        case 0x0085: out.push_back(u'\u2026'); break;
        case cListParagraph:
            if (i < limit) out += u"\n\u2022 ";
            break;
        case u'\r': out += u"\n\n"; break;
        case cPageBreak: out += pageFeed; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Steps 8 to 12 in one pass: pictures, drawn objects (with a line feed
// right after them) and cell ends, two cell ends in a row making one line
// feed. Only for a picture marker without drawn-object or cell codes, which
// the later steps would otherwise change inside it.
Text mapObjectsAndCells(View text, View picture) {
    Text out;
    out.reserve(text.size());
    bool pendingCellEnd = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == cDrawing) {
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            continue;
        }
        if (c == cCellEnd) {
            if (pendingCellEnd) out.push_back(u'\n');
            pendingCellEnd = !pendingCellEnd;
            continue;
        }
        if (pendingCellEnd) out.push_back(u'\n');
        pendingCellEnd = false;
        if (c == cPicture) out += picture;
        else out.push_back(c);
    }
    if (pendingCellEnd) out.push_back(u'\n');
    return out;
}

struct NotesResult {
    Text text;
    std::size_t notesStart = 0;
};

// Step 9: references numbered in the main text, then the marks in the notes area.
NotesResult numberNotes(Text text) {
    int count = 0;
    for (char16_t c : text)
        if (c == cNoteMark || c == cComment || c == cFootnote) ++count;
    const int total = count / 2;
    ns::Log("Total number of notes: %d", total);
    // Without notes both passes copy the text as it is.
    if (total == 0) return NotesResult{std::move(text), 0};

    // Pass 1, the references of the main text.
    Text main;
    main.reserve(text.size() + static_cast<std::size_t>(total) * 16);
    int numbered = 0, footnotes = 0, endnotes = 0, comments = 0;
    std::size_t i = 0;
    for (; i < text.size() && numbered < total; ++i) {
        const char16_t c = text[i];
        if (c == cFootnote) main += noteNumber(u"\u21A6", ++footnotes, total, u"");
        else if (c == cNoteMark) main += noteNumber(u"\u21A0", ++endnotes, total, u"");
        else if (c == cComment) main += noteNumber(u"\u270E", ++comments, total, u" ");
        else {
            main.push_back(c);
            continue;
        }
        ++numbered;
    }
    // The notes area begins at the first character after the last reference;
    // when the text ends first, it is the whole text.
    NotesResult result;
    result.notesStart = i < text.size() ? main.size() : 0;
    main.append(text.substr(i));

    // Pass 2, the marks of the notes area: note marks count through the
    // footnotes first, then the endnotes; comments count from 1 again.
    Text& out = result.text;
    out.reserve(main.size() + static_cast<std::size_t>(total) * 16);
    out.append(View(main).substr(0, result.notesStart));
    int marks = 0, notes = 0, notesComments = 0;
    for (std::size_t at = result.notesStart; at < main.size(); ++at) {
        const char16_t c = main[at];
        if (marks < total && c == cNoteMark) {
            ++notes;
            out += notes <= footnotes ? noteNumber(u"\u21A6", notes, total, u"")
                                      : noteNumber(u"\u21A0", notes - footnotes, total, u"");
            ++marks;
        } else if (marks < total && c == cComment) {
            out += noteNumber(u"\u270E", ++notesComments, total, u" ");
            ++marks;
        } else {
            out.push_back(c);
        }
    }
    return result;
}

// Step 10: the header and footer text between its two bounds, or nothing when it is blank.
Text markHeaderAndFooter(Text text, std::size_t from, const VLNWordMarkers& markers) {
    auto marker = [&](const Text& which) {
        return u"\n<<<" + markers.header + u"/" + markers.footer + u" " + which + u">>>\n";
    };
    const std::size_t first = text.find(cHeaderBounds, from);
    if (first == Text::npos) return text;
    const Text beginMarker = marker(markers.begin);
    text.replace(first, 1, beginMarker);
    const std::size_t second = text.find(cHeaderBounds, from);
    if (second == Text::npos) return text;
    const Text endMarker = marker(markers.end);
    text.replace(second, 1, endMarker);
    // The second bound lies after the first marker: the search starts before it and the marker holds no bound.
    const std::size_t innerStart = first + beginMarker.size();
    if (second >= innerStart) {
        View inner = View(text).substr(innerStart, second - innerStart);
        if (inner.find_first_not_of(u" \t\n\r\f\v") == View::npos) text.erase(first, second + endMarker.size() - first);
    }
    return text;
}

// The fields of a text that holds no non-breaking hyphen any more.
Text replaceFieldsByResults(View text) {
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
    std::size_t nextEnd = 0, nextSeparator = 0;
    Text out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != cFieldStart) {
            if (text[at] == cFieldEnd) {
                // An end mark taken by a field before is gone.
                auto it = std::lower_bound(ends.begin(), ends.end(), at);
                if (removedEnd[static_cast<std::size_t>(it - ends.begin())]) {
                    ++at;
                    continue;
                }
            }
            out.push_back(text[at++]);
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
    for (; at < text.size(); ++at) {
        if (text[at] == cFieldEnd) {
            auto it = std::lower_bound(ends.begin(), ends.end(), at);
            if (removedEnd[static_cast<std::size_t>(it - ends.begin())]) continue;
        }
        out.push_back(text[at]);
    }
    return out;
}

}  // namespace

Text cleanUpWordPLCFLDStructures(View input) { return replaceFieldsByResults(removeAll(input, cNonBreakingHyphen)); }

std::optional<Text> processDOC(Text text, const VLNWordMarkers& markers, const CancelFlag& cancel) {
    const Text picture = u"<<<" + markers.image + u">>>";
    const bool hyphenFreeMarker = markers.pageFeed.find(cNonBreakingHyphen) == Text::npos;
    text = mapParagraphCodes(text, markers, hyphenFreeMarker);
    if (cancel) return std::nullopt;
    text = hyphenFreeMarker ? replaceFieldsByResults(text) : cleanUpWordPLCFLDStructures(text);
    if (picture.find_first_of(u"\u0007\u0008") == Text::npos) {
        text = mapObjectsAndCells(text, picture);
    } else {
        text = replaceAll(text, View(&cPicture, 1), picture);
        text = replaceAll(text, u"\u0008\n", u"");
        text = removeAll(text, cDrawing);
        text = replaceAll(text, u"\u0007\u0007", u"\n");
        text = replaceAll(text, View(&cCellEnd, 1), u"\n");
    }
    if (cancel) return std::nullopt;
    NotesResult notes = numberNotes(std::move(text));
    if (cancel) return std::nullopt;
    text = markHeaderAndFooter(std::move(notes.text), notes.notesStart, markers);
    // Line-feed runs after the notes start shortened to two, in place.
    std::size_t write = std::min(notes.notesStart, text.size());
    std::size_t run = 0;
    for (std::size_t read = write; read < text.size(); ++read) {
        run = text[read] == u'\n' ? run + 1 : 0;
        if (run <= 2) text[write++] = text[read];
    }
    text.resize(write);
    text = emptyBlankLines(text);
    return shortenLineFeedRuns(text, 3);
}

}  // namespace VLNWordPostProcessing
