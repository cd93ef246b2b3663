// Another directive: in a batch with Directive.cpp, twice would mean both.
#include "Lib.hpp"
#include "Other.hpp"
using namespace other;
int fromOther() { return twice(3); }
