// The DOCX table and list passes: tables get numbered begin and end markers
// and their cells labels "(#table|row|cell): "; list paragraphs get bullets
// or numbers per level.
//
// Tables are numbered in the order their start tags appear. Which end tag
// closes which table follows the rule's recursion: a table whose next start
// tag comes before its first end tag holds an inner table and takes its end
// tag last, after every later table took its own; such a table also adds
// one to the nesting depth of every later table (a table at depth 0 has a
// line feed after its end marker). Matched that way the tables nest
// properly, so one forward walk with a stack of open tables builds the text,
// each table's rows and cells being labelled once its inner tables are done.
#include "Formats/Converters/WordDocxScanning.hpp"

#include "Formats/Converters/MarkupRewriting.hpp"

#include <algorithm>
#include <set>
#include <vector>

namespace VLNWordPostProcessing {

namespace {

constexpr View cTableStart = u"<w:tbl>";
constexpr View cTableEnd = u"</w:tbl>";

struct Table {
    std::size_t start = 0;
    std::size_t end = View::npos;  // npos: no end tag, no markers
    int number = 0;
    int depth = 0;
};

std::vector<Table> matchTables(View text) {
    std::vector<std::size_t> starts, ends;
    for (std::size_t at = text.find(cTableStart); at != View::npos; at = text.find(cTableStart, at + 1)) starts.push_back(at);
    for (std::size_t at = text.find(cTableEnd); at != View::npos; at = text.find(cTableEnd, at + 1)) ends.push_back(at);
    std::vector<Table> tables(starts.size());
    std::vector<bool> holdsInner(starts.size(), false);
    int depth = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        tables[k].start = starts[k];
        tables[k].number = static_cast<int>(k) + 1;
        tables[k].depth = depth;
        auto firstEnd = std::upper_bound(ends.begin(), ends.end(), starts[k]);
        holdsInner[k] = k + 1 < starts.size() && (firstEnd == ends.end() || starts[k + 1] < *firstEnd);
        if (holdsInner[k]) ++depth;
    }
    std::set<std::size_t> open(ends.begin(), ends.end());
    auto take = [&](Table& table) {
        auto it = open.upper_bound(table.start);
        if (it == open.end()) return;
        table.end = *it;
        open.erase(it);
    };
    for (std::size_t k = 0; k < tables.size(); ++k)
        if (!holdsInner[k]) take(tables[k]);
    for (std::size_t k = tables.size(); k-- > 0;)
        if (holdsInner[k]) take(tables[k]);
    return tables;
}

void appendNumber(Text& out, std::size_t number) {
    const std::string digits = std::to_string(number);
    out.append(digits.begin(), digits.end());
}

Text numberText(int number) {
    Text out;
    appendNumber(out, static_cast<std::size_t>(number));
    return out;
}

// A run element "<w:t>" or "<w:t …>".
bool holdsTextRun(View cell) {
    for (std::size_t at = cell.find(u"<w:t"); at != View::npos; at = cell.find(u"<w:t", at + 1))
        if (at + 4 < cell.size() && (cell[at + 4] == u'>' || cell[at + 4] == u' ')) return true;
    return false;
}

// One cell's content (between its start and end tags) with its paragraph ends rewritten.
Text rewriteCellContent(View content) {
    ParagraphEndScanner scanner(content);
    std::vector<TextMatch> endings;
    for (auto match = scanner.nextParagraphEnd(0); match; match = scanner.nextParagraphEnd(match->position + match->length))
        endings.push_back(*match);
    const bool textRun = holdsTextRun(content);
    Text out;
    out.reserve(content.size());
    std::size_t copied = 0;
    for (std::size_t i = 0; i < endings.size(); ++i) {
        out.append(content.substr(copied, endings[i].position - copied));
        if (i + 1 < endings.size()) out += u"\n\n";
        else if (textRun) out += u"\n";
        copied = endings[i].position + endings[i].length;
    }
    out.append(content.substr(copied));
    return MarkupRewriting::replaceAll(out, u"\n\n\n", u"\n\n");
}

// Rows and cells of one table, from its begin marker to the end of its end
// marker; inner tables are already done, their tags made unrecognisable.
Text labelRowsAndCells(View table, int number, const CancelFlag& cancel) {
    Text out;
    out.reserve(table.size() + 64);
    std::size_t copied = 0;
    std::size_t row = 0;
    for (std::size_t rowStart = table.find(u"<w:tr"); rowStart != View::npos && !cancel;
         rowStart = table.find(u"<w:tr", copied)) {
        // "<w:trPr>" and "<w:trHeight" are no rows.
        if (rowStart + 5 >= table.size() || (table[rowStart + 5] != u'>' && table[rowStart + 5] != u' ')) {
            out.append(table.substr(copied, rowStart + 5 - copied));
            copied = rowStart + 5;
            continue;
        }
        const std::size_t rowEnd = table.find(u"</w:tr>", rowStart);
        if (rowEnd == View::npos) break;
        ++row;
        out.append(table.substr(copied, rowStart - copied));
        out += u"<----";
        std::size_t rowCopied = rowStart + 5;
        std::size_t cell = 0;
        for (std::size_t cellStart = table.find(u"<w:tc>", rowCopied); cellStart != View::npos && cellStart < rowEnd;
             cellStart = table.find(u"<w:tc>", rowCopied)) {
            const std::size_t cellEnd = table.find(u"</w:tc>", cellStart);
            if (cellEnd == View::npos || cellEnd > rowEnd) break;
            ++cell;
            out.append(table.substr(rowCopied, cellStart - rowCopied));
            out += u"(#";
            appendNumber(out, static_cast<std::size_t>(number));
            out += u"|";
            appendNumber(out, row);
            out += u"|";
            appendNumber(out, cell);
            out += u"): ";
            out += rewriteCellContent(table.substr(cellStart + 6, cellEnd - cellStart - 6));
            out += u"</---->";
            rowCopied = cellEnd + 7;
        }
        out.append(table.substr(rowCopied, rowEnd - rowCopied));
        out += u"</---->";
        copied = rowEnd + 7;
    }
    out.append(table.substr(copied));
    return out;
}

}  // namespace

std::optional<Text> replaceTablesIn(View text, const VLNWordMarkers& markers, const CancelFlag& cancel) {
    const std::vector<Table> tables = matchTables(text);
    // Events in text order: a marked table opens at its start and closes at its end.
    struct Event {
        std::size_t position;
        std::size_t table;
        bool opens;
    };
    std::vector<Event> events;
    for (std::size_t k = 0; k < tables.size(); ++k) {
        if (tables[k].end == View::npos) continue;
        events.push_back({tables[k].start, k, true});
        events.push_back({tables[k].end, k, false});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.position < b.position; });

    struct Frame {
        std::size_t table;
        Text text;
    };
    std::vector<Frame> stack;
    std::vector<bool> opened(tables.size(), false);
    Text out;
    out.reserve(text.size() + tables.size() * 48);
    auto top = [&]() -> Text& { return stack.empty() ? out : stack.back().text; };
    std::size_t copied = 0;
    for (const Event& event : events) {
        if (cancel) return std::nullopt;
        const Table& table = tables[event.table];
        top().append(text.substr(copied, event.position - copied));
        const std::size_t tagLength = event.opens ? cTableStart.size() : cTableEnd.size();
        copied = event.position + tagLength;
        if (event.opens) {
            // Deeper tables stay unmarked: their tags go with the other tags.
            if (stack.size() >= static_cast<std::size_t>(cMaxTableNesting)) {
                top().append(cTableStart);
                continue;
            }
            opened[event.table] = true;
            Text begin = docxMarker(markers.table + u" #" + numberText(table.number) + u" " + markers.begin) + u"\n";
            stack.push_back({event.table, std::move(begin)});
            continue;
        }
        if (!opened[event.table] || stack.empty() || stack.back().table != event.table) {
            top().append(cTableEnd);
            continue;
        }
        Text& inner = stack.back().text;
        inner += docxMarker(markers.table + u" #" + numberText(table.number) + u" " + markers.end);
        if (table.depth == 0) inner += u"\n";
        Text labelled = labelRowsAndCells(inner, table.number, cancel);
        stack.pop_back();
        top().append(labelled);
    }
    if (cancel) return std::nullopt;
    top().append(text.substr(copied));
    // Tables are matched so that they nest; should one stay open all the
    // same, its text goes on unlabelled rather than being lost.
    while (!stack.empty()) {
        Text rest = std::move(stack.back().text);
        stack.pop_back();
        top().append(rest);
    }
    return out;
}

}  // namespace VLNWordPostProcessing
