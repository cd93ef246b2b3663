// Code in lib itself, calling lib's twice unqualified.
#include "Lib.hpp"
namespace lib {
int fromInside() { return twice(8); }
}  // namespace lib
