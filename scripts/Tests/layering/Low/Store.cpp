#include "Low/Store.hpp"
#include "High/View.hpp"
int store() { return 1; }
