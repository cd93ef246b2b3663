// Sees lib's names through a directive: before Plain.cpp in a batch, it would
// make Plain's own Reader ambiguous there.
#include "Lib.hpp"
using namespace lib;
int fromLib() { return twice(1); }
