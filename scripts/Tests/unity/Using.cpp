// Brings lib's twice in by a using-declaration; Inside.cpp's code is in lib
// and means that same twice, so the two share a batch.
#include "Lib.hpp"
using lib::twice;
int fromUsing() { return twice(7); }
