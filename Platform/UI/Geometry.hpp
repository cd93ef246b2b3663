// Geometry of the UI model, in points: the foundation's point, size and
// rectangle under their UI names, and edge insets.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"

namespace ui {

using Point = ns::Point;
using Size = ns::Size;
using Rect = ns::Rect;
using ns::MakeRect;

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

inline Rect InsetRect(const Rect& rect, const EdgeInsets& insets) {
    return MakeRect(rect.minX() + insets.left, rect.minY() + insets.top, rect.width() - insets.left - insets.right,
                    rect.height() - insets.top - insets.bottom);
}

inline Point RectCenter(const Rect& rect) { return {rect.minX() + rect.width() / 2, rect.minY() + rect.height() / 2}; }

}  // namespace ui
