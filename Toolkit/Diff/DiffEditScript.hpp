// An edit script by lengths only: each step keeps, deletes or inserts so many
// units (or lines) of the texts, which stay where they are. Steps of the same
// operation merge as they are added, and empty steps are dropped.
#pragma once

#include "Toolkit/Diff/NYXTextDiff.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace NYXTextDiff {

struct Edit {
    Operation operation;
    std::size_t length;
};

class DiffEditScript {
public:
    void add(Operation operation, std::size_t length) {
        if (length == 0) return;
        if (!pEdits.empty() && pEdits.back().operation == operation) pEdits.back().length += length;
        else pEdits.push_back({operation, length});
    }
    void keep(std::size_t length) { add(Operation::Equal, length); }
    void remove(std::size_t length) { add(Operation::Delete, length); }
    void insert(std::size_t length) { add(Operation::Insert, length); }

    const std::vector<Edit>& edits() const { return pEdits; }

private:
    std::vector<Edit> pEdits;
};

// The runs the script describes, each change stretch between equal runs given
// as one deletion followed by one insertion.
Runs runsFromEditScript(std::u16string_view oldText, std::u16string_view newText, const DiffEditScript& script);

}  // namespace NYXTextDiff
