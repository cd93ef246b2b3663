#pragma once
#include "Low/Store.hpp"
