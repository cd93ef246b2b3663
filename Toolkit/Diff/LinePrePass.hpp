// The line-level pass for long texts: lines become numbers, the numbers are
// compared, and only the blocks of changed lines are compared unit by unit.
// Long texts with few changed lines so cost little more than reading them.
#pragma once

#include "Toolkit/Diff/DiffDeadline.hpp"
#include "Toolkit/Diff/DiffEditScript.hpp"

#include <string_view>

namespace NYXTextDiff {

// Appends the edits from `oldText` to `newText` to `script`; each line keeps
// its line feed.
void appendEditsByLines(std::u16string_view oldText, std::u16string_view newText, DiffDeadline& deadline,
                        DiffEditScript& script);

}  // namespace NYXTextDiff
