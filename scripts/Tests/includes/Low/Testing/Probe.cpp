/*
 * Passes low::storedValue on unchanged, so the probe answers 42.
 */
#include "Low/Testing/Probe.hpp"
#include "Low/Store.hpp"

int low::testing::probe() { return low::storedValue(); }
