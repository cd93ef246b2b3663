// Range arithmetic and the text forms of ranges and geometry values.
#include "Platform/Foundation/Values/Range.hpp"

#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ns {

// {0, 5} and {3, 10} give {3, 2}. Ranges that only touch, such as {0, 3} and {3, 2}, give the
// empty {3, 0}, while ranges with a gap between them give {0, 0}.
Range IntersectionRange(Range a, Range b) {
    Integer start = std::max(a.location, b.location);
    Integer end = std::min(a.max(), b.max());
    if (end < start) return {0, 0};
    return {start, end - start};
}

// The result also covers a gap between the two: {0, 2} and {5, 1} give {0, 6}.
Range UnionRange(Range a, Range b) {
    Integer start = std::min(a.location, b.location);
    Integer end = std::max(a.max(), b.max());
    return {start, end - start};
}

String StringFromRange(Range range) {
    return stringWithFormat("{%lu, %lu}", static_cast<UInteger>(range.location), static_cast<UInteger>(range.length));
}

namespace {

// Numbers in reading order, as the platform's scanners pick them out of "{a, b}" texts.
std::vector<double> scanNumbers(const String& text, size_t wanted) {
    std::string ascii = text.UTF8String();
    std::vector<double> numbers;
    const char* p = ascii.c_str();
    while (*p && numbers.size() < wanted) {
        // A sign or a point starts a number only when a digit follows, so strtod always consumes
        // something here and the loop moves on.
        if ((*p >= '0' && *p <= '9') || ((*p == '-' || *p == '+' || *p == '.') && p[1] >= '0' && p[1] <= '9')) {
            char* end = nullptr;
            numbers.push_back(std::strtod(p, &end));
            p = end;
        } else {
            ++p;
        }
    }
    // Missing numbers become 0, so callers may index up to the wanted count without a check.
    numbers.resize(wanted, 0.0);
    return numbers;
}

String formatFloat(double value) {
    char buffer[40];
    // Seventeen significant digits let a double survive the way to text and back; 0.1 is therefore
    // written as 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return String(buffer);
}

}  // namespace

Range RangeFromString(const String& text) {
    auto n = scanNumbers(text, 2);
    // The casts drop fractions: "{2.9, 4}" reads as {2, 4}.
    return {static_cast<Integer>(n[0]), static_cast<Integer>(n[1])};
}

Rect IntersectionRect(Rect a, Rect b) {
    double x0 = std::max(a.minX(), b.minX());
    double y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX());
    double y1 = std::min(a.maxY(), b.maxY());
    // Rectangles that share only an edge do not overlap; they give the zero rectangle at the
    // origin, not an empty one at the shared edge.
    if (x1 <= x0 || y1 <= y0) return {};
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

String StringFromPoint(Point p) { return stringWithFormat("{%@, %@}", formatFloat(p.x), formatFloat(p.y)); }
String StringFromSize(Size s) { return stringWithFormat("{%@, %@}", formatFloat(s.width), formatFloat(s.height)); }
String StringFromRect(Rect r) { return stringWithFormat("{%@, %@}", StringFromPoint(r.origin), StringFromSize(r.size)); }

Point PointFromString(const String& text) {
    auto n = scanNumbers(text, 2);
    return {n[0], n[1]};
}

Size SizeFromString(const String& text) {
    auto n = scanNumbers(text, 2);
    return {n[0], n[1]};
}

Rect RectFromString(const String& text) {
    auto n = scanNumbers(text, 4);
    return {{n[0], n[1]}, {n[2], n[3]}};
}

}  // namespace ns
