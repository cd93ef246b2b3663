// Ranges of UTF-16 code units, and the geometry values with their text forms
// ("{3, 4}", "{{0, 0}, {320, 480}}") as logs and archives write them.
#pragma once

#include "Platform/Foundation/Values/Types.hpp"

#include <string>

namespace ns {

class String;

struct Range {
    Integer location = 0;
    Integer length = 0;

    constexpr Integer max() const { return location + length; }
    constexpr bool containsLocation(Integer index) const { return index >= location && index < max(); }
    constexpr bool isNotFound() const { return location == NotFound; }
    static constexpr Range none() { return {NotFound, 0}; }
    friend constexpr bool operator==(const Range&, const Range&) = default;
};

constexpr Range MakeRange(Integer location, Integer length) { return {location, length}; }
constexpr Integer MaxRange(Range range) { return range.max(); }
constexpr bool LocationInRange(Integer index, Range range) { return range.containsLocation(index); }
// The overlap of two ranges; an empty range at the later start when they do not meet.
Range IntersectionRange(Range a, Range b);
Range UnionRange(Range a, Range b);

String StringFromRange(Range range);
// Reads the first two integers of the text; missing numbers read as 0.
Range RangeFromString(const String& text);

struct Point {
    double x = 0;
    double y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};
struct Size {
    double width = 0;
    double height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};
struct Rect {
    Point origin;
    Size size;
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool containsPoint(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

constexpr Rect MakeRect(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }
Rect IntersectionRect(Rect a, Rect b);

String StringFromPoint(Point point);
String StringFromSize(Size size);
String StringFromRect(Rect rect);
Point PointFromString(const String& text);
Size SizeFromString(const String& text);
Rect RectFromString(const String& text);

}  // namespace ns
