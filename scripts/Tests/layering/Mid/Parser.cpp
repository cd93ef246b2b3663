#include "Low/Store.hpp"
#include <unistd.h>
#include <unicode/coll.h>
#include "High/Screens/Panel.hpp"
