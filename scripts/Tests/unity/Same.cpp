// The same directive as Directive.cpp: the two may share a batch.
#include "Lib.hpp"
using namespace lib;
int fromSame() { return twice(2); }
