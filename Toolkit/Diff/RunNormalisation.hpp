// Bringing a run list into its plain form: no empty runs, no two neighbouring
// runs of one operation, each change stretch between equal runs as one
// deletion followed by one insertion, and no run boundary inside a surrogate
// pair of either text.
#pragma once

#include "Toolkit/Diff/NYXTextDiff.hpp"

namespace NYXTextDiff {

inline bool isLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// True when a cut between these two units would split a code point.
inline bool splitsPair(char16_t before, char16_t after) { return isLeadSurrogate(before) && isTrailSurrogate(after); }

// Drops empty runs, joins neighbouring equal runs and gathers each change
// stretch into one deletion and one insertion. The spellings are kept.
void normaliseRuns(Runs& runs);

// Normalises, then moves the half of a pair that an equal run holds into the
// change beside it (deleted and inserted alike) until no boundary splits a
// pair in the old or the new text.
void keepSurrogatePairsWhole(Runs& runs);

}  // namespace NYXTextDiff
