// Drawing additions: rounded rectangles in the current context and images
// tinted through their alpha mask, checked pixel by pixel.
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/UI/ViewRendering.hpp"
#include "Toolkit/UIImage+NYXAdditions.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

#include <cstdlib>
#include <string>

namespace {

using ui::Color;
using ui::Pixel;

class DrawingAdditionsTests : public ns::testing::PlatformTest {};

// Stands for a pixel nothing was drawn on; comparing with it checks the colour components as well
// as the alpha.
constexpr Pixel kClear{};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// A view that draws one rounded rectangle the way the app's drawn controls do.
class RoundedView : public ui::View {
public:
    RoundedView(ui::ColorPtr stroke, ui::ColorPtr fill)
        : View(ui::MakeRect(0, 0, 20, 20)), stroke_(std::move(stroke)), fill_(std::move(fill)) {}
    // The rectangle spans 2 to 18 and half the line width widens it to 1 to 19, which leaves a
    // clear border one point wide inside the 20 x 20 view for the tests to sample.
    void drawRect(const ui::Rect&) override {
        UIView_NYXAdditions::drawRoundedRect_cornerRadius_lineWidth_strokeColor_fillColor(
            *this, ui::MakeRect(2, 2, 16, 16), 4, 2, stroke_, fill_);
    }

private:
    ui::ColorPtr stroke_, fill_;
};

TEST_F(DrawingAdditionsTests, RoundedRectFillsInsideAndStrokesTheEdgeOnly) {
    // The edge at x = 2 is stroked 2 points wide: pixels 1 and 2; the fill covers from pixel 2 inwards.
    const struct {
        const char* name;
        ui::ColorPtr stroke, fill;
        // The centre is sampled at (10, 10), the inner half of the line at (2, 10) and its outer
        // half at (1, 10) and (10, 1). With both colours the inner edge is blue, so the stroke has
        // to be drawn over the fill.
        Pixel centre, innerEdge, outerEdge;
    } cases[] = {
        {"stroke and fill", Color::blueColor(), Color::redColor(), kRed, kBlue, kBlue},
        {"stroke only", Color::blueColor(), nullptr, kClear, kBlue, kBlue},
        {"fill only", nullptr, Color::redColor(), kRed, kRed, kClear},
        {"neither", nullptr, nullptr, kClear, kClear, kClear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoundedView view(c.stroke, c.fill);
        // Scale 1.0 makes a pixel one point, so the coordinates below are those of the view.
        auto image = ui::ImageFromView(view, 1.0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelAt(10, 10), c.centre);
        EXPECT_EQ(image->pixelAt(2, 10), c.innerEdge);
        EXPECT_EQ(image->pixelAt(1, 10), c.outerEdge);
        EXPECT_EQ(image->pixelAt(10, 1), c.outerEdge);
        EXPECT_EQ(image->pixelAt(0, 10), kClear) << "left of the line";
        EXPECT_EQ(image->pixelAt(10, 19), kClear) << "below the line";
        EXPECT_EQ(image->pixelAt(1, 1), kClear) << "outside the rounded corner";
        // The corner arc is centred on (6, 6) and the line reaches 5 points from there. Pixel (2,
        // 2) lies about 4.2 to 5.7 points away, so it is covered partly at most; an upper bound
        // also holds for the rows without a stroke.
        EXPECT_LT(image->pixelAt(2, 2).alpha, 255) << "the corner is rounded, not square";
    }
}

// Outside a drawing pass there is no current context: the call has to return without drawing and
// must not leave a context behind.
TEST_F(DrawingAdditionsTests, RoundedRectWithoutContextDrawsNothing) {
    ui::View view;
    UIView_NYXAdditions::drawRoundedRect_cornerRadius_lineWidth_strokeColor_fillColor(
        view, ui::MakeRect(0, 0, 4, 4), 1, 1, Color::redColor(), Color::blueColor());
    EXPECT_EQ(ui::GraphicsGetCurrentContext(), nullptr);
}

// A 4 x 4 point mask at scale 2, not symmetric vertically: the top row is
// opaque, one pixel near the bottom left is half transparent.
ui::ImagePtr asymmetricMask() {
    // At scale 2 this is 8 x 8 pixels: the opaque row fills pixel rows 0 and 1, and the
    // half-transparent square is the single pixel (0, 6).
    return ui::GraphicsImageWithActions({4, 4}, false, 2.0, [](ui::GraphicsContext& context) {
        context.setFillColor(*Color::greenColor());
        context.fillRect(ns::MakeRect(0, 0, 4, 1));
        context.setFillColor(*Color::colorWithWhite_alpha(1, 0.5));
        context.fillRect(ns::MakeRect(0, 3, 0.5, 0.5));
    });
}

TEST_F(DrawingAdditionsTests, TintKeepsTheAlphaMaskUprightInTheNewColour) {
    auto mask = asymmetricMask();
    const struct {
        const char* name;
        ui::ColorPtr color;
        Pixel colour;  // opaque form of the expected colour
        double alphaFactor;
    } cases[] = {
        {"opaque blue", Color::blueColor(), kBlue, 1.0},
        {"half-transparent red", Color::colorWithRed_green_blue_alpha(1, 0, 0, 0.5), kRed, 0.5},
        {"nil colour: the context's black", nullptr, Pixel{0, 0, 0, 255}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tinted = UIImage_NYXAdditions::imageWithTintColor_ZorvToolkit(*mask, c.color);
        ASSERT_TRUE(tinted);
        EXPECT_EQ(tinted->size(), mask->size());
        EXPECT_EQ(tinted->scale(), 2.0);
        EXPECT_FALSE(tinted->isOpaque());
        for (int y = 0; y < mask->pixelHeight(); ++y) {
            for (int x = 0; x < mask->pixelWidth(); ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                const Pixel got = tinted->pixelAt(x, y);
                // The mask's alpha is multiplied by the tint's own: a mask pixel near 128 under
                // half-transparent red ends near 64. The tolerance of 1 absorbs rounding.
                const double expectedAlpha = mask->pixelAt(x, y).alpha * c.alphaFactor;
                EXPECT_LE(std::abs(got.alpha - expectedAlpha), 1.0);
                // Clear pixels carry no colour worth comparing. Elsewhere the full component is
                // expected even at partial alpha, so pixelAt has to give colours that are not
                // multiplied by alpha.
                if (got.alpha > 0) {
                    EXPECT_EQ(got.red, c.colour.red);
                    EXPECT_EQ(got.green, c.colour.green);
                    EXPECT_EQ(got.blue, c.colour.blue);
                }
            }
        }
        // Spelled out: a missing flip would move the top rows to the bottom.
        EXPECT_GT(tinted->alphaAtPoint({2, 0.5}), 0);
        // This point is in the bottom row but right of the half-transparent pixel, which ends at x
        // = 0.5, so the mask is clear here.
        EXPECT_EQ(tinted->alphaAtPoint({2, 3.5}), 0);
    }
}

TEST_F(DrawingAdditionsTests, TintOfAnOpaqueImageCoversItWhole) {
    // Nothing is drawn into the image, yet being opaque it masks nothing out, so the tint must
    // reach both opposite corners.
    auto opaque = ui::GraphicsImageWithActions({3, 2}, true, 1.0, nullptr);
    auto tinted = UIImage_NYXAdditions::imageWithTintColor_ZorvToolkit(*opaque, Color::redColor());
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->pixelAt(0, 0), kRed);
    EXPECT_EQ(tinted->pixelAt(2, 1), kRed);
}

}  // namespace
