// Strings measured and drawn in rectangles: one line, wrapped lines, lines
// cut off by the height.
#include "Platform/Graphics/StringDrawing.hpp"

#include "Platform/Foundation/StyledText/AttributedString.hpp"

#include "Platform/Graphics/Testing/TestFonts.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"

#include <cmath>

namespace {

class StringDrawingTests : public ns::testing::PlatformTest {
protected:
    ns::Dictionary attributes_ = {{ns::FontAttributeName, ui::Font::systemFontOfSize(11)}};
};

TEST_F(StringDrawingTests, BoundingRectsGrowByWholeLines) {
    const ns::String words = u"- 12 / 345 -";
    // 10000 points is far wider than the text, so this gives one line, whose width and height are
    // the units for the checks below.
    const ns::Rect one = ui::boundingRectWithSize_options_attributes(words, {10000, 100}, 0, attributes_);
    EXPECT_GT(one.size.width, 30);
    EXPECT_GT(one.size.height, 11);
    EXPECT_EQ(one.origin.x, 0);

    // Narrower than the line: wrapped in whole lines.
    const ns::Rect wrapped = ui::boundingRectWithSize_options_attributes(words, {one.size.width / 2.5, 100}, 0, attributes_);
    // At 1 / 2.5 of its width the text needs the room of 2.5 lines, hence at least 3 lines. The
    // 2.99 allows for rounding in the division.
    const double lines = wrapped.size.height / one.size.height;
    EXPECT_GE(lines, 2.99);
    EXPECT_NEAR(lines, std::round(lines), 0.001);
    EXPECT_LE(wrapped.size.width, one.size.width / 2.5);

    // Lines that do not fit the height are left out.
    const ns::Rect cut = ui::boundingRectWithSize_options_attributes(words, {one.size.width / 2.5, one.size.height * 1.5},
                                                                     ui::StringDrawingTruncatesLastVisibleLine, attributes_);
    // A second line would need 2 heights and only 1.5 are there, so one remains.
    EXPECT_NEAR(cut.size.height, one.size.height, 0.01);

    EXPECT_EQ(ui::boundingRectWithSize_options_attributes(u"", {100, 100}, 0, attributes_).size.width, 0);
}

TEST_F(StringDrawingTests, DrawsInTheCurrentContextWithItsColour) {
    ns::Dictionary red = attributes_;
    red[ns::FontAttributeName] = ui::Font::systemFontOfSize(30);
    red[ns::ForegroundColorAttributeName] = ui::Color::redColor();
    // U+2588 is the full block, which fills its cell, so the pixel at the middle of the measured
    // bounds is solid ink.
    const ns::String block = u"\u2588";
    const ns::Rect bounds = ui::boundingRectWithSize_options_attributes(block, {100, 100}, 0, red);
    ui::GraphicsBeginImageContextWithOptions({100, 100}, false, 1.0);
    // No context is passed, which makes the drawing go to the image context begun just above.
    ui::drawInRect_withAttributes(block, ns::MakeRect(50, 50, 50, 50), red);
    auto image = ui::GraphicsGetImageFromCurrentImageContext();
    ui::GraphicsEndImageContext();
    // The drawing rectangle starts at (50, 50), so half the measured size is added to that; the
    // check at (25, 25) lies outside it and must stay clear.
    EXPECT_EQ(image->pixelAt(50 + static_cast<int>(bounds.size.width / 2), 50 + static_cast<int>(bounds.size.height / 2)),
              (ui::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(image->pixelAt(25, 25).alpha, 0);
}

}  // namespace
