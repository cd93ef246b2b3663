// The steps of the semantic clean-up, each on plain runs (see RunNormalisation.hpp).
#pragma once

#include "Toolkit/Diff/NYXTextDiff.hpp"

namespace NYXTextDiff {

// Folds every equal run that is no longer than the changes on both of its
// sides into them, so "x" in "a→b, x, c→d" does not break one change in two.
void absorbTrivialEqualities(Runs& runs);

// Slides a lone deletion or insertion between two equal runs along the text
// as far as the text allows, to where its edges fall on line or word breaks.
void alignLoneChanges(Runs& runs);

// Where the end of a deletion is the start of the insertion after it (or the
// other way round) by at least half of either, that part becomes equal.
void extractOverlaps(Runs& runs);

}  // namespace NYXTextDiff
