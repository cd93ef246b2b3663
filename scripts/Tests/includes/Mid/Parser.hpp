/*
 * Declares the parsed value and passes on Low/Store.hpp, which High/View.cpp needs for
 * low::storedValue.
 */
#pragma once

#include "Low/Store.hpp"

namespace mid {
int parsedValue();
}
