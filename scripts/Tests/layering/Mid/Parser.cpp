#include "Low/Store.hpp"
#include <unistd.h>
