// The per-thread context stack, image contexts and the drawing state: transforms,
// saved state, clipping and image masks.
#include "Platform/Graphics/ImageContext.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Text/Color.hpp"

#include <cairo.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

using ui::GraphicsContext;
using ui::Image;

class ImageContextTests : public ns::testing::PlatformTest {
protected:
    void TearDown() override {
        // A failed test must not leave contexts behind for the next one.
        while (ui::GraphicsGetCurrentContext()) {
            // Ending an image context leaves a pushed context alone, so the pop follows to take
            // that one off; the loop runs until no context is current.
            ui::GraphicsEndImageContext();
            ui::GraphicsPopContext();
        }
        PlatformTest::TearDown();
    }
};

// The filled pixels of an image, one text row per pixel row ("#" filled, "." not).
std::string coverage(const Image& image) {
    std::string rows;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        // Alpha 128 and up counts as filled; anything fainter, such as a lightly touched edge
        // pixel, reads as empty.
        for (int x = 0; x < image.pixelWidth(); ++x) rows += image.pixelAt(x, y).alpha > 127 ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

// 4 x 4 points at scale 1 with only the top row covered: not symmetric vertically.
ui::ImagePtr topRowMask() {
    return ui::GraphicsImageWithActions({4, 4}, false, 1.0, [](GraphicsContext& context) {
        context.fillRect(ns::MakeRect(0, 0, 4, 1));
    });
}

TEST_F(ImageContextTests, ContextsNestAndEndInReverseOrder) {
    EXPECT_EQ(ui::GraphicsGetCurrentContext(), nullptr);
    ui::GraphicsBeginImageContext({2, 2});
    GraphicsContext* outer = ui::GraphicsGetCurrentContext();
    ASSERT_NE(outer, nullptr);
    // 3 points at scale 2 make a picture 6 pixels wide, while the outer one has 2, so the widths
    // tell which context is on top.
    ui::GraphicsBeginImageContextWithOptions({3, 1}, false, 2.0);
    GraphicsContext* inner = ui::GraphicsGetCurrentContext();
    EXPECT_NE(inner, outer);
    EXPECT_EQ(ui::GraphicsGetImageFromCurrentImageContext()->pixelWidth(), 6);
    ui::GraphicsEndImageContext();
    EXPECT_EQ(ui::GraphicsGetCurrentContext(), outer);
    EXPECT_EQ(ui::GraphicsGetImageFromCurrentImageContext()->pixelWidth(), 2);
    ui::GraphicsEndImageContext();
    EXPECT_EQ(ui::GraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(ui::GraphicsGetImageFromCurrentImageContext(), nullptr);
    ui::GraphicsEndImageContext();  // one end too many does no harm
}

TEST_F(ImageContextTests, EachThreadHasItsOwnStack) {
    ui::GraphicsBeginImageContext({1, 1});
    // Starts as a non-null value that is compared but never followed, so the null seen after join
    // must have been written by the other thread.
    GraphicsContext* seenOnOtherThread = reinterpret_cast<GraphicsContext*>(1);
    std::thread([&] { seenOnOtherThread = ui::GraphicsGetCurrentContext(); }).join();
    EXPECT_EQ(seenOnOtherThread, nullptr);
    ui::GraphicsEndImageContext();
}

TEST_F(ImageContextTests, TakenImageIsACopyWithSizeAndScale) {
    ui::GraphicsBeginImageContextWithOptions({3, 2}, false, 2.0);
    auto before = ui::GraphicsGetImageFromCurrentImageContext();
    ui::GraphicsGetCurrentContext()->fillRect(ns::MakeRect(0, 0, 3, 2));
    auto after = ui::GraphicsGetImageFromCurrentImageContext();
    ui::GraphicsEndImageContext();
    ASSERT_TRUE(before && after);
    // The size is in points: 3 x 2 at scale 2 is backed by 6 x 4 pixels.
    EXPECT_EQ(before->size(), (ns::Size{3, 2}));
    EXPECT_EQ(before->scale(), 2.0);
    EXPECT_EQ(before->pixelHeight(), 4);
    EXPECT_EQ(before->pixelAt(1, 1).alpha, 0);  // drawing after taking it left it alone
    EXPECT_EQ(after->pixelAt(1, 1), (ui::Pixel{0, 0, 0, 255}));
}

TEST_F(ImageContextTests, UnusableSizesGiveNoContextButStayPaired) {
    // NaN compares false with everything in an ordering test, so a check such as width <= 0 lets
    // it through; it needs its own case.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        ns::Size size;
    } cases[] = {{"zero width", {0, 5}}, {"negative height", {3, -1}}, {"not a number", {nan, 2}},
                 {"wider than a bitmap may be", {40000, 1}}};
    ui::GraphicsBeginImageContext({1, 1});
    GraphicsContext* outer = ui::GraphicsGetCurrentContext();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::GraphicsBeginImageContextWithOptions(c.size, false, 1.0);
        // The failed begin still puts an entry on the stack: current is null rather than outer,
        // and the matching end takes off that entry instead of outer.
        EXPECT_EQ(ui::GraphicsGetCurrentContext(), nullptr);
        EXPECT_EQ(ui::GraphicsGetImageFromCurrentImageContext(), nullptr);
        ui::GraphicsEndImageContext();
        EXPECT_EQ(ui::GraphicsGetCurrentContext(), outer);
    }
    ui::GraphicsEndImageContext();
}

TEST_F(ImageContextTests, FractionalSizesRoundUpAndScaleZeroCountsAsOne) {
    // 2.2 points round up to 3 pixels, as 2 would cut the last 0.2 off. A null action still gives
    // a picture, just an untouched one.
    auto image = ui::GraphicsImageWithActions({2.2, 1}, false, 0, nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 3);
    EXPECT_EQ(image->scale(), 1.0);
}

TEST_F(ImageContextTests, OpaqueContextStartsBlackWithoutAlpha) {
    auto image = ui::GraphicsImageWithActions({2, 2}, true, 1.0, nullptr);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isOpaque());
    EXPECT_EQ(image->pixelAt(1, 1), (ui::Pixel{0, 0, 0, 255}));
}

TEST_F(ImageContextTests, FillFollowsTranslateAndScale) {
    auto image = ui::GraphicsImageWithActions({6, 4}, false, 1.0, [](GraphicsContext& context) {
        // The scale applies to coordinates first, then the shift: the unit square becomes 2 x 2
        // and lands on x 2 to 4, y 1 to 3. With the two calls swapped the shift would be doubled
        // to (4, 2).
        context.translateCTM(2, 1);
        context.scaleCTM(2, 2);
        context.fillRect(ns::MakeRect(0, 0, 1, 1));
    });
    EXPECT_EQ(coverage(*image), "......\n"
                                "..##..\n"
                                "..##..\n"
                                "......\n");
}

TEST_F(ImageContextTests, RestoringStateBringsBackColourTransformAndClip) {
    auto image = ui::GraphicsImageWithActions({4, 2}, false, 1.0, [](GraphicsContext& context) {
        context.setFillColor(*ui::Color::redColor());
        context.saveGState();
        // If restoring missed one of the next four changes, the last fill would come out blue,
        // moved 3 points right or cut down by a clip.
        context.setFillColor(*ui::Color::blueColor());
        context.translateCTM(3, 0);
        context.clipToRect(ns::MakeRect(0, 0, 1, 1));
        context.clipToMask(ns::MakeRect(0, 0, 1, 1), *topRowMask());
        context.restoreGState();
        context.restoreGState();  // nothing saved any more: no effect
        context.fillRect(ns::MakeRect(0, 0, 4, 2));
    });
    EXPECT_EQ(coverage(*image), "####\n"
                                "####\n");
    EXPECT_EQ(image->pixelAt(3, 1), (ui::Pixel{255, 0, 0, 255}));
}

TEST_F(ImageContextTests, MaskImageLiesUpsideDownUnlessTheContextIsFlipped) {
    const struct {
        const char* name;
        bool flipped;
        const char* expected;
    } cases[] = {
        {"unflipped: first row at the bottom", false, "....\n....\n....\n####\n"},
        {"flipped: first row at the top", true, "####\n....\n....\n....\n"},
    };
    auto mask = topRowMask();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = ui::GraphicsImageWithActions({4, 4}, false, 1.0, [&](GraphicsContext& context) {
            if (c.flipped) {
                // Maps y to 4 - y, so the mask row lying at y 3 to 4 of the rectangle ends up at 0
                // to 1, the top of the picture.
                context.translateCTM(0, 4);
                context.scaleCTM(1, -1);
            }
            context.clipToMask(ns::MakeRect(0, 0, 4, 4), *mask);
            context.fillRect(ns::MakeRect(0, 0, 4, 4));
        });
        EXPECT_EQ(coverage(*image), c.expected);
    }
}

TEST_F(ImageContextTests, MaskStaysWhereItWasPlacedAndCoversPathsAndImages) {
    auto mask = topRowMask();
    auto solid = ui::GraphicsImageWithActions({4, 4}, false, 1.0, [](GraphicsContext& context) {
        context.fillRect(ns::MakeRect(0, 0, 4, 4));
    });
    auto image = ui::GraphicsImageWithActions({8, 4}, false, 1.0, [&](GraphicsContext& context) {
        context.clipToMask(ns::MakeRect(0, 0, 4, 4), *mask);  // covers the bottom row of the left half
        context.translateCTM(1, 0);                            // later transforms do not move it
        // The shift of 1 and the x of -1 cancel, so the picture covers the whole left half and
        // only the mask decides what shows of it.
        context.drawImage_inRect(*solid, ns::MakeRect(-1, 0, 4, 4));
        context.setLineWidth(2);
        // With the shift the line runs from x 3 to 8 and, 2 wide, over y 2 to 4. Without the mask
        // it would also fill the right half of the two lower rows; none of that appears.
        cairo_move_to(context.cairo(), 2, 3);
        cairo_line_to(context.cairo(), 7, 3);
        context.strokeCurrentPath();
    });
    EXPECT_EQ(coverage(*image), "........\n"
                                "........\n"
                                "........\n"
                                "####....\n");
}

TEST_F(ImageContextTests, PatternColourTilesItsImageAndAMissingImagePaintsNothing) {
    // A 2 x 1 tile: left pixel opaque, right pixel clear; the main bundle is the sandbox.
    auto tile = ui::GraphicsImageWithActions({2, 1}, false, 1.0, [](GraphicsContext& context) {
        context.fillRect(ns::MakeRect(0, 0, 1, 1));
    });
    // The pattern image is looked up by name in the main bundle, so the tile has to be written
    // there before the colour is used.
    const ns::String home(sandboxHome());
    ASSERT_TRUE(tile->pngData()->writeToFile_atomically(home.stringByAppendingPathComponent("tile.png"), true));
    // The main bundle path is shared by the whole process: it is kept here and put back at the
    // end, or later tests would look in this sandbox. The assertion above can return early only
    // before the path changes.
    const ns::String previousBundle = ns::Bundle::mainBundle()->bundlePath();
    ns::Bundle::setMainBundlePath(home);
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {{"tile", "#.#.#.\n"}, {"no_such_tile", "......\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = ui::GraphicsImageWithActions({6, 1}, false, 1.0, [&](GraphicsContext& context) {
            context.setFillColor(*ui::Color::colorWithPatternImageNamed(c.name));
            // Six pixels hold the 2-pixel tile three times, the clear half staying clear.
            context.fillRect(ns::MakeRect(0, 0, 6, 1));
        });
        EXPECT_EQ(coverage(*image), c.expected);
    }
    ns::Bundle::setMainBundlePath(previousBundle);
}

TEST_F(ImageContextTests, PushedContextIsCurrentUntilPopped) {
    ui::GraphicsBeginImageContext({2, 2});
    GraphicsContext* imageContext = ui::GraphicsGetCurrentContext();
    auto picture = ui::GraphicsImageWithActions({1, 1}, false, 1.0, [](GraphicsContext& context) {
        context.fillRect(ns::MakeRect(0, 0, 1, 1));
    });
    auto target = ui::GraphicsImageWithActions({2, 2}, false, 1.0, [&](GraphicsContext& context) {
        // The context is already current as an image context; pushing it adds a second entry of
        // another kind. From that entry no image can be taken and GraphicsEndImageContext does not
        // remove it, only the pop does.
        ui::GraphicsPushContext(context);
        EXPECT_EQ(ui::GraphicsGetCurrentContext(), &context);
        EXPECT_EQ(ui::GraphicsGetImageFromCurrentImageContext(), nullptr);
        ui::GraphicsEndImageContext();  // not an image context on top: left alone
        // drawInRect takes no context and goes to the top of the stack, so the dot lands in target
        // and not in the image context begun first.
        picture->drawInRect(ns::MakeRect(1, 1, 1, 1));
        ui::GraphicsPopContext();
    });
    // Both the pushed entry and the action's own one are gone by now, which uncovers the context
    // begun at the start.
    EXPECT_EQ(ui::GraphicsGetCurrentContext(), imageContext);
    ui::GraphicsEndImageContext();
    EXPECT_EQ(coverage(*target), "..\n.#\n");
}

}  // namespace
