// Lines as numbers. A line found in one text only can take part in no common
// stretch, so it is set aside as changed before the comparison; that keeps
// the line comparison exact and small when most changed lines are new ones.
#include "Toolkit/Diff/LinePrePass.hpp"

#include "Toolkit/Diff/MyersDiff.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace NYXTextDiff {

namespace {

// The length of the line at `position`, its line feed included.
std::size_t lineLength(std::u16string_view text, std::size_t position) {
    const std::size_t end = text.find(u'\n', position);
    return end == std::u16string_view::npos ? text.size() - position : end - position + 1;
}

struct NumberedLines {
    std::vector<std::uint32_t> oldLines, newLines;
    // Per line number: how often it occurs in the old and in the new text.
    std::vector<std::uint32_t> oldCounts, newCounts;
};

NumberedLines numberLines(std::u16string_view oldText, std::u16string_view newText) {
    NumberedLines lines;
    std::unordered_map<std::u16string_view, std::uint32_t> numbers;
    // Room for lines of some forty units at first, so that long texts rehash little.
    numbers.reserve((oldText.size() + newText.size()) / 40 + 16);
    auto number = [&](std::u16string_view text, std::vector<std::uint32_t>& into, bool isOld) {
        for (std::size_t position = 0; position < text.size();) {
            const std::size_t length = lineLength(text, position);
            auto [entry, added] = numbers.try_emplace(text.substr(position, length),
                                                      static_cast<std::uint32_t>(numbers.size()));
            if (added) {
                lines.oldCounts.push_back(0);
                lines.newCounts.push_back(0);
            }
            ++(isOld ? lines.oldCounts : lines.newCounts)[entry->second];
            into.push_back(entry->second);
            position += length;
        }
    };
    number(oldText, lines.oldLines, true);
    number(newText, lines.newLines, false);
    return lines;
}

// The line script over all lines from the script over the lines both texts
// share: lines of one text only are deleted or inserted where they stand.
DiffEditScript restoreSetAsideLines(const NumberedLines& lines, const DiffEditScript& sharedScript) {
    DiffEditScript script;
    std::size_t oldIndex = 0, newIndex = 0;
    auto passOld = [&] {
        while (oldIndex < lines.oldLines.size() && lines.newCounts[lines.oldLines[oldIndex]] == 0) script.remove(1), ++oldIndex;
    };
    auto passNew = [&] {
        while (newIndex < lines.newLines.size() && lines.oldCounts[lines.newLines[newIndex]] == 0) script.insert(1), ++newIndex;
    };
    for (const Edit& edit : sharedScript.edits()) {
        for (std::size_t step = 0; step < edit.length; ++step) {
            if (edit.operation != Operation::Insert) passOld();
            if (edit.operation != Operation::Delete) passNew();
            script.add(edit.operation, 1);
            if (edit.operation != Operation::Insert) ++oldIndex;
            if (edit.operation != Operation::Delete) ++newIndex;
        }
    }
    passOld();
    passNew();
    return script;
}

}  // namespace

void appendEditsByLines(std::u16string_view oldText, std::u16string_view newText, DiffDeadline& deadline,
                        DiffEditScript& script) {
    DiffEditScript lineScript;
    {
        const NumberedLines lines = numberLines(oldText, newText);
        std::vector<std::uint32_t> sharedOld, sharedNew;
        for (std::uint32_t line : lines.oldLines)
            if (lines.newCounts[line]) sharedOld.push_back(line);
        for (std::uint32_t line : lines.newLines)
            if (lines.oldCounts[line]) sharedNew.push_back(line);
        DiffEditScript sharedScript;
        appendShortestEdits<std::uint32_t>(sharedOld, sharedNew, deadline, sharedScript);
        lineScript = restoreSetAsideLines(lines, sharedScript);
    }

    // Equal lines are equal units; each block of changed lines between them
    // is compared unit by unit.
    std::size_t oldPosition = 0, newPosition = 0, deleted = 0, inserted = 0;
    auto refineBlock = [&] {
        appendShortestEdits<char16_t>(oldText.substr(oldPosition, deleted), newText.substr(newPosition, inserted),
                                      deadline, script);
        oldPosition += deleted;
        newPosition += inserted;
        deleted = inserted = 0;
    };
    for (const Edit& edit : lineScript.edits()) {
        for (std::size_t line = 0; line < edit.length; ++line) {
            if (edit.operation == Operation::Delete) deleted += lineLength(oldText, oldPosition + deleted);
            else if (edit.operation == Operation::Insert) inserted += lineLength(newText, newPosition + inserted);
        }
        if (edit.operation != Operation::Equal) continue;
        refineBlock();
        std::size_t kept = 0;
        for (std::size_t line = 0; line < edit.length; ++line) kept += lineLength(oldText, oldPosition + kept);
        script.keep(kept);
        oldPosition += kept;
        newPosition += kept;
    }
    refineBlock();
}

}  // namespace NYXTextDiff
