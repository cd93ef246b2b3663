// Shortest edit script of two sequences (text units or line numbers) by
// Myers' difference algorithm in its linear-space form: the middle snake of
// the forward and the reverse search splits the problem, and each half is
// solved the same way. Memory grows with the number of edits explored, not
// with the product of the lengths.
#pragma once

#include "Toolkit/Diff/DiffDeadline.hpp"
#include "Toolkit/Diff/DiffEditScript.hpp"

#include <cstdint>
#include <span>

namespace NYXTextDiff {

// Appends the edits that turn `oldUnits` into `newUnits` to `script`. Once
// the deadline has passed, a stretch still open is given as one deletion and
// one insertion (after its common prefix and suffix).
template <typename Unit>
void appendShortestEdits(std::span<const Unit> oldUnits, std::span<const Unit> newUnits, DiffDeadline& deadline,
                         DiffEditScript& script);

extern template void appendShortestEdits<char16_t>(std::span<const char16_t>, std::span<const char16_t>, DiffDeadline&,
                                                   DiffEditScript&);
extern template void appendShortestEdits<std::uint32_t>(std::span<const std::uint32_t>, std::span<const std::uint32_t>,
                                                        DiffDeadline&, DiffEditScript&);

}  // namespace NYXTextDiff
