// Path building and replay onto the drawing context's cairo path.
#include "Platform/Graphics/BezierPath.hpp"
#include "Platform/Graphics/Private/CairoLibrary.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageContext.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

using graphics_detail::cairoFunctions;

namespace {

// Moves the origin to the smaller edge: x 50 with width -30 becomes x 20 with width 30.
ns::Rect standardized(const ns::Rect& rect) {
    ns::Rect result = rect;
    if (result.size.width < 0) {
        result.origin.x += result.size.width;
        result.size.width = -result.size.width;
    }
    if (result.size.height < 0) {
        result.origin.y += result.size.height;
        result.size.height = -result.size.height;
    }
    return result;
}

}  // namespace

// A radius of 0 adds no arcs, which leaves four sides and the close.
BezierPath BezierPath::bezierPathWithRect(const ns::Rect& rect) {
    return bezierPathWithRoundedRect_cornerRadius(rect, 0);
}

BezierPath BezierPath::bezierPathWithRoundedRect_cornerRadius(const ns::Rect& rect, double cornerRadius) {
    const ns::Rect r = standardized(rect);
    // NaN would pass through the clamp, so a radius that is not finite counts as 0 first. The
    // upper bound must not be negative, which is why the rectangle is standardized before this.
    // For 100 by 40 a radius of 30 becomes 20.
    const double radius = std::clamp(std::isfinite(cornerRadius) ? cornerRadius : 0.0, 0.0,
                                     std::min(r.width(), r.height()) / 2);
    constexpr double quarter = std::numbers::pi / 2;
    BezierPath path;
    auto corner = [&](double centerX, double centerY, double startAngle) {
        if (radius > 0)
            path.addArcWithCenter_radius_startAngle_endAngle_clockwise({centerX, centerY}, radius, startAngle,
                                                                        startAngle + quarter, true);
    };
    // Clockwise on the screen from the top edge, each side followed by its corner.
    path.moveToPoint({r.minX() + radius, r.minY()});
    path.addLineToPoint({r.maxX() - radius, r.minY()});
    // With y growing downwards, -quarter points up from the centre, so this arc starts where the
    // top side ended and stops at the start of the right side. The other corners each begin a
    // quarter turn further on.
    corner(r.maxX() - radius, r.minY() + radius, -quarter);
    path.addLineToPoint({r.maxX(), r.maxY() - radius});
    corner(r.maxX() - radius, r.maxY() - radius, 0);
    path.addLineToPoint({r.minX() + radius, r.maxY()});
    corner(r.minX() + radius, r.maxY() - radius, quarter);
    path.addLineToPoint({r.minX(), r.minY() + radius});
    corner(r.minX() + radius, r.minY() + radius, 2 * quarter);
    path.closePath();
    return path;
}

void BezierPath::moveToPoint(const ns::Point& point) { segments_.push_back({Kind::Move, point}); }
void BezierPath::addLineToPoint(const ns::Point& point) { segments_.push_back({Kind::Line, point}); }
void BezierPath::closePath() { segments_.push_back({Kind::Close, {}}); }

void BezierPath::addArcWithCenter_radius_startAngle_endAngle_clockwise(const ns::Point& center, double radius,
                                                                       double startAngle, double endAngle,
                                                                       bool clockwise) {
    // The angles are stored as given; cairo settles the sweep when the path is replayed.
    segments_.push_back({Kind::Arc, center, radius, startAngle, endAngle, clockwise});
}

// Replays the segments under the transform in force now. They are not consumed, so one path can be
// drawn repeatedly and on several contexts.
void BezierPath::buildInContext(GraphicsContext& context) const {
    cairo_t* cairo = context.cairo();
    // Drops any path left on the context, which would otherwise be painted along with this one.
    cairoFunctions().cairo_new_path(cairo);
    for (const Segment& segment : segments_) {
        switch (segment.kind) {
        case Kind::Move: cairoFunctions().cairo_move_to(cairo, segment.point.x, segment.point.y); break;
        case Kind::Line: cairoFunctions().cairo_line_to(cairo, segment.point.x, segment.point.y); break;
        case Kind::Close: cairoFunctions().cairo_close_path(cairo); break;
        // cairo first draws a line from the current point, if there is one, to the arc's start. It
        // then shifts the end angle by full turns until it lies in the drawing direction: from 0
        // to -pi/2 clockwise sweeps three quarters of a circle.
        case Kind::Arc:
            // With y growing downwards, cairo's increasing angles run clockwise on the screen.
            (segment.clockwise ? cairoFunctions().cairo_arc : cairoFunctions().cairo_arc_negative)(cairo, segment.point.x, segment.point.y,
                                                                 segment.radius, segment.startAngle, segment.endAngle);
            break;
        }
    }
}

void BezierPath::fillInContext(GraphicsContext& context) const {
    buildInContext(context);
    context.fillCurrentPath();
}

void BezierPath::strokeInContext(GraphicsContext& context) const {
    // Keeps this path's line width from leaking into later strokes on the context. The stroke
    // colour is still the caller's, because the saved state starts as a copy.
    context.saveGState();
    context.setLineWidth(lineWidth_);
    buildInContext(context);
    context.strokeCurrentPath();
    context.restoreGState();
}

void BezierPath::fill() const {
    if (GraphicsContext* context = GraphicsGetCurrentContext()) fillInContext(*context);
}

void BezierPath::stroke() const {
    if (GraphicsContext* context = GraphicsGetCurrentContext()) strokeInContext(*context);
}

}  // namespace ui
