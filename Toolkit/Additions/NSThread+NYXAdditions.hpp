// Thread additions: a one-line description of the caller of the asking
// function, for diagnostics (also used on background queues).
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <vector>

namespace NSThread_NYXAdditions {

// "n/a" when the call stack has fewer than three lines.
ns::String getCaller();
// The caller in line 2 of a call stack's symbol lines: from glibc's form
// "module(symbol+offset) [address]" the module's file name and the demangled
// symbol with its offset (the offset alone for a frame without a name); any
// other line without its first four characters, blank runs joined by ": ".
ns::String callerFromSymbols(const std::vector<ns::String>& symbols);

}  // namespace NSThread_NYXAdditions
