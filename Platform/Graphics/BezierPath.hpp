// Paths of lines and arcs in points, filled or stroked with their own line
// width into the current drawing context.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"

#include <vector>

namespace ui {

class GraphicsContext;

class BezierPath {
public:
    BezierPath() = default;
    static BezierPath bezierPath() { return {}; }
    static BezierPath bezierPathWithRect(const ns::Rect& rect);
    // The radius is kept between 0 and half the shorter side; a negative
    // width or height counts from the other edge.
    static BezierPath bezierPathWithRoundedRect_cornerRadius(const ns::Rect& rect, double cornerRadius);

    void moveToPoint(const ns::Point& point);
    void addLineToPoint(const ns::Point& point);
    // Angles in radians from the positive x axis; clockwise as seen on the
    // screen (y grows downwards).
    void addArcWithCenter_radius_startAngle_endAngle_clockwise(const ns::Point& center, double radius,
                                                               double startAngle, double endAngle, bool clockwise);
    void closePath();
    bool isEmpty() const { return segments_.empty(); }

    // 1 unless set; a negative width counts as 0.
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width) { lineWidth_ = width < 0 ? 0 : width; }

    // With the current context's fill colour; nothing without a current context.
    void fill() const;
    // With the current context's stroke colour and this path's line width.
    void stroke() const;
    // The same on a given context.
    void fillInContext(GraphicsContext& context) const;
    void strokeInContext(GraphicsContext& context) const;

private:
    enum class Kind { Move, Line, Arc, Close };
    struct Segment {
        Kind kind;
        ns::Point point;  // the target, or the arc's centre
        double radius = 0, startAngle = 0, endAngle = 0;
        bool clockwise = false;
    };
    void buildInContext(GraphicsContext& context) const;

    std::vector<Segment> segments_;
    double lineWidth_ = 1.0;
};

}  // namespace ui
