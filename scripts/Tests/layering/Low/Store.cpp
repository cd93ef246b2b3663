/*
 * Returns a constant, yet its includes make this low source depend on High.
 */
#include "Low/Store.hpp"
#include "High/View.hpp"
#include "High/Screens/Panel.hpp"
int store() { return 1; }
