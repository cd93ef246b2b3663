// Turning an edit script into runs of text.
#include "Toolkit/Diff/DiffEditScript.hpp"

namespace NYXTextDiff {

Runs runsFromEditScript(std::u16string_view oldText, std::u16string_view newText, const DiffEditScript& script) {
    Runs runs;
    std::size_t oldPosition = 0, newPosition = 0, deleted = 0, inserted = 0;
    // Within a stretch between equal runs the deleted units are contiguous in
    // the old text and the inserted ones in the new text, whatever their order.
    auto closeStretch = [&] {
        if (deleted) runs.push_back({Operation::Delete, std::u16string(oldText.substr(oldPosition, deleted))});
        if (inserted) runs.push_back({Operation::Insert, std::u16string(newText.substr(newPosition, inserted))});
        oldPosition += deleted;
        newPosition += inserted;
        deleted = inserted = 0;
    };
    for (const Edit& edit : script.edits()) {
        if (edit.operation == Operation::Delete) deleted += edit.length;
        else if (edit.operation == Operation::Insert) inserted += edit.length;
        else {
            closeStretch();
            runs.push_back({Operation::Equal, std::u16string(oldText.substr(oldPosition, edit.length))});
            oldPosition += edit.length;
            newPosition += edit.length;
        }
    }
    closeStretch();
    return runs;
}

}  // namespace NYXTextDiff
