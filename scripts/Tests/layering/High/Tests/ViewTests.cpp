#include "High/View.hpp"
#include "Low/Tests/Fixture.hpp"
