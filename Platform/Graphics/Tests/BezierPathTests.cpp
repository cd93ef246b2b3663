// Paths: rounded rectangles filled and stroked into the current context.
#include "Platform/Graphics/BezierPath.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Text/Color.hpp"

namespace {

using ui::BezierPath;

class BezierPathTests : public ns::testing::PlatformTest {
protected:
    // A 20 x 20 point picture of the path, filled or stroked in black.
    static ui::ImagePtr draw(const BezierPath& path, bool stroke) {
        // One point is one pixel at scale 1, and the non-opaque picture starts clear, so alpha
        // shows just what the path painted. The path gets no context argument: fill and stroke
        // find the one made current while the action runs.
        return ui::GraphicsImageWithActions({20, 20}, false, 1.0, [&](ui::GraphicsContext&) {
            stroke ? path.stroke() : path.fill();
        });
    }
};

struct PixelCase {
    const char* where;
    int x, y;
    bool covered;
};

void expectCoverage(const ui::Image& image, std::initializer_list<PixelCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Only full or no coverage passes, so a case must name a pixel that the path's edge does
        // not cut through; an antialiased one would have an alpha in between.
        EXPECT_EQ(image.pixelAt(c.x, c.y).alpha, c.covered ? 255 : 0);
    }
}

TEST_F(BezierPathTests, FilledRoundedRectCoversItsInsideButNotItsCorners) {
    auto image = draw(BezierPath::bezierPathWithRoundedRect_cornerRadius(ns::MakeRect(2, 2, 16, 16), 6), false);
    // The top-left arc has its centre at (8, 8) and radius 6. The point of pixel (2, 2) nearest to
    // it is (3, 3), about 7.07 away, so the pixel stays clear.
    expectCoverage(*image, {{"centre", 10, 10, true},
                            {"middle of the top edge", 10, 2, true},
                            {"middle of the left edge", 2, 10, true},
                            {"top-left corner, outside the arc", 2, 2, false},
                            {"bottom-right corner, outside the arc", 17, 17, false},
                            {"left of the rectangle", 1, 10, false},
                            {"below the rectangle", 10, 18, false}});
}

TEST_F(BezierPathTests, StrokeCoversTheEdgeWithItsLineWidthOnly) {
    auto path = BezierPath::bezierPathWithRect(ns::MakeRect(4, 4, 12, 12));
    path.setLineWidth(2);  // centred on the edge: x from 3 to 5 on the left side
    auto image = draw(path, true);
    // The bottom line covers y from 15 to 17, so row 16 is its outer half.
    expectCoverage(*image, {{"outer half of the left edge", 3, 10, true},
                            {"inner half of the left edge", 4, 10, true},
                            {"just inside the line", 5, 10, false},
                            {"just outside the line", 2, 10, false},
                            {"centre", 10, 10, false},
                            {"top edge", 10, 3, true},
                            {"bottom edge", 10, 16, true}});
}

TEST_F(BezierPathTests, RadiusIsKeptWithinHalfTheShorterSide) {
    // A radius of 100 on a 16 x 8 rectangle gives a stadium with 4-point ends.
    auto image = draw(BezierPath::bezierPathWithRoundedRect_cornerRadius(ns::MakeRect(2, 6, 16, 8), 100), false);
    // The radius becomes 4, half of the height 8, with the left end centred at (6, 10). Pixel (2,
    // 6) comes no nearer than 4.24 and stays clear; x 7 lies past the arc on the straight edge.
    expectCoverage(*image, {{"centre", 10, 10, true},
                            {"near the tip of the left end", 3, 10, true},
                            {"top-left corner", 2, 6, false},
                            {"top edge beside the end", 7, 6, true}});
}

TEST_F(BezierPathTests, NegativeSizeCountsFromTheOtherEdge) {
    // Starting at 18 and going back 16, the rectangle covers 2 to 18 both ways; pixel 18 begins at
    // its far edge and is outside.
    auto image = draw(BezierPath::bezierPathWithRoundedRect_cornerRadius(ns::MakeRect(18, 18, -16, -16), 0), false);
    expectCoverage(*image, {{"inside", 3, 3, true}, {"outside", 1, 1, false}, {"outside far side", 18, 18, false}});
}

TEST_F(BezierPathTests, StrokeKeepsTheContextLineWidthAndDrawsNothingWithoutAContext) {
    auto path = BezierPath::bezierPathWithRect(ns::MakeRect(0, 0, 4, 4));
    path.setLineWidth(-3);
    EXPECT_EQ(path.lineWidth(), 0);
    path.fill();  // no current context: nothing happens
    path.stroke();
    ui::GraphicsImageWithActions({4, 4}, false, 1.0, [&](ui::GraphicsContext& context) {
        // The path strokes with its own width, 0 here, and has to leave the context's 5 in place.
        context.setLineWidth(5);
        path.stroke();
        EXPECT_EQ(context.lineWidth(), 5);
    });
}

}  // namespace
