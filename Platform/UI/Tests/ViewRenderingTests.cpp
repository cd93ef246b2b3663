// Pictures of view trees: placement by frame and bounds, clipping of each
// view's own drawing, hidden and faded views, layout before drawing.
#include "Platform/UI/ViewRendering.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/UI/View.hpp"

#include <string>

namespace {

using ui::Color;

class ViewRenderingTests : public ns::testing::PlatformTest {};

// Fills a rectangle (in its own coordinates, possibly beyond its bounds) in
// black from drawRect and remembers the rectangle it was asked to draw.
class PaintingView : public ui::View {
public:
    PaintingView(const ui::Rect& frame, const ui::Rect& painted) : View(frame), painted_(painted) {}
    void drawRect(const ui::Rect& rect) override {
        askedRect = rect;
        ui::GraphicsGetCurrentContext()->fillRect(painted_);
    }
    ui::Rect askedRect;

private:
    ui::Rect painted_;
};

// Pixels by their alpha: "#" opaque, "+" partly covered, "." transparent.
std::string coverage(const ui::Image& image) {
    std::string rows;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const int alpha = image.pixelAt(x, y).alpha;
            rows += alpha == 255 ? '#' : (alpha == 0 ? '.' : '+');
        }
        rows += '\n';
    }
    return rows;
}

TEST_F(ViewRenderingTests, SubviewsDrawAtTheirFramesClippedToTheirBounds) {
    auto root = ui::View::viewWithFrame(ui::MakeRect(0, 0, 6, 4));
    // Asks to paint a 4 x 4 square from its origin; only its 2 x 2 bounds show.
    auto child = std::make_shared<PaintingView>(ui::MakeRect(1, 1, 2, 2), ui::MakeRect(0, 0, 4, 4));
    auto hidden = std::make_shared<PaintingView>(ui::MakeRect(4, 0, 2, 4), ui::MakeRect(0, 0, 2, 4));
    hidden->setHidden(true);
    root->addSubview(child);
    root->addSubview(hidden);

    auto image = ui::ImageFromView(*root, 1.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(coverage(*image), "......\n"
                                ".##...\n"
                                ".##...\n"
                                "......\n");
    EXPECT_EQ(child->askedRect, ui::MakeRect(0, 0, 2, 2));
    EXPECT_EQ(ui::GraphicsGetCurrentContext(), nullptr);
}

TEST_F(ViewRenderingTests, BackgroundUnderContentAndBoundsOriginShiftsTheContent) {
    auto root = ui::View::viewWithFrame(ui::MakeRect(0, 0, 4, 2));
    root->setBackgroundColor(Color::whiteColor());
    auto scrolled = std::make_shared<PaintingView>(ui::MakeRect(0, 0, 4, 2), ui::MakeRect(2, 0, 1, 2));
    scrolled->setBounds(ui::MakeRect(1, 0, 4, 2));  // content moves one point to the left
    root->addSubview(scrolled);

    auto image = ui::ImageFromView(*root, 2.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 8);
    EXPECT_EQ(image->pixelAt(0, 0), (ui::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(image->pixelAt(2, 0), (ui::Pixel{0, 0, 0, 255}));
    EXPECT_EQ(image->pixelAt(3, 3), (ui::Pixel{0, 0, 0, 255}));
    EXPECT_EQ(image->pixelAt(4, 0), (ui::Pixel{255, 255, 255, 255}));
}

TEST_F(ViewRenderingTests, FadedViewIsLaidDownOnceWithItsSubviews) {
    auto root = ui::View::viewWithFrame(ui::MakeRect(0, 0, 2, 1));
    auto faded = std::make_shared<PaintingView>(ui::MakeRect(0, 0, 2, 1), ui::MakeRect(0, 0, 2, 1));
    faded->setAlpha(0.5);
    // Overlaps its parent's drawing: inside one layer it must not darken it further.
    faded->addSubview(std::make_shared<PaintingView>(ui::MakeRect(0, 0, 1, 1), ui::MakeRect(0, 0, 1, 1)));
    auto invisible = std::make_shared<PaintingView>(ui::MakeRect(0, 0, 2, 1), ui::MakeRect(0, 0, 2, 1));
    invisible->setAlpha(0);
    root->addSubview(faded);
    root->addSubview(invisible);

    auto image = ui::ImageFromView(*root, 1.0);
    ASSERT_TRUE(image);
    EXPECT_NEAR(image->pixelAt(0, 0).alpha, 128, 1);
    EXPECT_NEAR(image->pixelAt(1, 0).alpha, 128, 1);
}

TEST_F(ViewRenderingTests, PendingLayoutIsServedBeforeDrawing) {
    class Column : public ui::View {
    public:
        using View::View;
        void layoutSubviews() override { subviews().front()->setFrame(ui::MakeRect(0, 1, 1, 1)); }
    };
    auto root = std::make_shared<Column>(ui::MakeRect(0, 0, 1, 2));
    root->addSubview(std::make_shared<PaintingView>(ui::MakeRect(0, 0, 1, 1), ui::MakeRect(0, 0, 1, 1)));
    auto image = ui::ImageFromView(*root, 1.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(coverage(*image), ".\n#\n");
}

TEST_F(ViewRenderingTests, EmptyViewGivesNoImage) {
    auto empty = ui::View::viewWithFrame(ui::MakeRect(5, 5, 0, 10));
    EXPECT_FALSE(ui::ImageFromView(*empty, 1.0));
}

}  // namespace
