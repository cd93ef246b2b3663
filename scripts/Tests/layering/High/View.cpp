#include "High/View.hpp"
#include <vector>
#include <libxml/parser.h>
