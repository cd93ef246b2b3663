/*
 * Declares a probe nested in low, which Mid/Parser.cpp includes under FIXTURE_NESTED.
 */
#pragma once

namespace low::testing {
int probe();
}
