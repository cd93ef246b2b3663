/*
 * Sums both lower values, 43 + 42 = 85; low::storedValue is declared here through Mid/Parser.hpp.
 */
#include "High/View.hpp"
#include "Mid/Parser.hpp"

int high::shownValue() { return mid::parsedValue() + low::storedValue(); }
