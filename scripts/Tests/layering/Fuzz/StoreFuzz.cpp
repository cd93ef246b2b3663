// A headless program that reaches a library of screens through another.
#include "Low/Store.hpp"
