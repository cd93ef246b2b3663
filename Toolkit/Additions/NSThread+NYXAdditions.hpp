// Thread additions: a one-line description of the caller of the asking
// function, for diagnostics (also used on background queues).
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <vector>

namespace NSThread_NYXAdditions {

// "n/a" when the call stack has fewer than three lines.
ns::String getCaller();
// The cut applied to the symbol lines of a call stack: line 2 without its first
// four characters, runs of blanks made two, then "  " made ": ".
ns::String callerFromSymbols(const std::vector<ns::String>& symbols);

}  // namespace NSThread_NYXAdditions
