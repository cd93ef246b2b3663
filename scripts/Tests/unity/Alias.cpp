// Names lib by an alias of its own namespace; Nested.cpp makes the same
// alias in a namespace inside it, so each file's `l` means lib either way
// and the two share Plain's batch.
#include "Lib.hpp"
namespace outer {
namespace l = lib;
int fromOuter() { return l::twice(5); }
}  // namespace outer
