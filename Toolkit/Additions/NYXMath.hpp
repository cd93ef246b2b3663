// Numeric clamps and size scaling.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"

// Clamps numbers and scales sizes without keeping state. The lower bound is tested first, so it
// wins if the bounds are swapped: value 5, minimum 10, maximum 0 gives 10.
class NYXMath {
public:
    static double clampFloat_min_max(double value, double minimum, double maximum) {
        if (value < minimum) return minimum;
        if (value > maximum) return maximum;
        return value;
    }
    static double clampFloat_min(double value, double minimum) { return value < minimum ? minimum : value; }
    static ns::Size multiplySize_byFloat(ns::Size size, double factor) {
        return {size.width * factor, size.height * factor};
    }
};
