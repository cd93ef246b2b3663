/*
 * Supplies the constant 42; FIXTURE_UNDECLARED adds an include from low up to high.
 */
#include "Low/Store.hpp"
#if defined(FIXTURE_UNDECLARED)
#include "High/View.hpp"
#endif

int low::storedValue() { return 42; }
