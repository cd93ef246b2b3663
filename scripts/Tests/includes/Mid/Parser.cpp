/*
 * Adds one to the stored value, 42 + 1 = 43, whether or not FIXTURE_NESTED is defined.
 */
#include "Mid/Parser.hpp"
#if defined(FIXTURE_NESTED)
#include "Low/Testing/Probe.hpp"
#endif

int mid::parsedValue() { return low::storedValue() + 1; }
