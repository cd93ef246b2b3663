#include "High/View.hpp"
#include <vector>
