// A program of the headless folder whose pending link is stale.
#include "Low/Store.hpp"
