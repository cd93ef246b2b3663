#pragma once
#include "High/View.hpp"
