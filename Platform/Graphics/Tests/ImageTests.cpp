// Images: PNG round trips, refused files, scale from file names, loading by name.
#include "Platform/Testing/TestData.hpp"
#include "Platform/Graphics/Image.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Text/Color.hpp"

#include <cstdlib>

namespace {

using ui::Image;
using ui::Pixel;

class ImageTests : public ns::testing::PlatformTest {
protected:
    // 4 x 3 points: a red left half, a half-transparent blue top-right
    // quarter, the rest transparent.
    static ui::ImagePtr sampleImage(double scale) {
        // At scale 2 this makes 8 x 6 pixels: columns 0 to 3 red, columns 4 to 7 blue in rows 0
        // and 1, the rest clear.
        return ui::GraphicsImageWithActions({4, 3}, false, scale, [](ui::GraphicsContext& context) {
            context.setFillColor(*ui::Color::redColor());
            context.fillRect(ns::MakeRect(0, 0, 2, 3));
            context.setFillColor(*ui::Color::colorWithRed_green_blue_alpha(0, 0, 1, 0.5));
            context.fillRect(ns::MakeRect(2, 0, 2, 1));
        });
    }

    // The name may hold a folder, as in "Images.bundle/arrow.png", which must exist by then. A
    // failed write is reported but the path is returned all the same.
    ns::String writeFile(const ns::String& name, const ns::Data& data) {
        const ns::String path = ns::String(sandboxHome()).stringByAppendingPathComponent(name);
        EXPECT_TRUE(data.writeToFile_atomically(path, true));
        return path;
    }
};

void expectSamePixels(const Image& expected, const Image& actual) {
    // Sizes must agree first: reads outside a bitmap give transparent pixels, so the loop would
    // report a smaller picture as wrong colours. The assertions leave only this function; the
    // calling test goes on.
    ASSERT_EQ(expected.pixelWidth(), actual.pixelWidth());
    ASSERT_EQ(expected.pixelHeight(), actual.pixelHeight());
    for (int y = 0; y < expected.pixelHeight(); ++y) {
        for (int x = 0; x < expected.pixelWidth(); ++x) {
            const Pixel a = expected.pixelAt(x, y), b = actual.pixelAt(x, y);
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // Unpremultiplying for PNG and back may move a half-transparent channel by one step.
            EXPECT_LE(std::abs(a.red - b.red), 1);
            EXPECT_LE(std::abs(a.green - b.green), 1);
            EXPECT_LE(std::abs(a.blue - b.blue), 1);
            // Alpha must come back exact; only the colour channels are divided and multiplied by
            // it.
            EXPECT_EQ(a.alpha, b.alpha);
        }
    }
}

TEST_F(ImageTests, PNGRoundTripKeepsPixelsAndTakesTheGivenScale) {
    auto original = sampleImage(2.0);
    ASSERT_TRUE(original);
    EXPECT_EQ(original->pixelWidth(), 8);
    EXPECT_EQ(original->size(), (ns::Size{4, 3}));
    EXPECT_EQ(original->pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
    // The 0.5 alpha becomes 128 and the blue reads as a full 255, so pixelAt gives colours not
    // multiplied by alpha.
    EXPECT_EQ(original->pixelAt(7, 0), (Pixel{0, 0, 255, 128}));
    EXPECT_EQ(original->pixelAt(7, 5), Pixel{});

    auto data = original->pngData();
    ASSERT_TRUE(data);
    auto decoded = Image::imageWithData_scale(*data, 2.0);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), (ns::Size{4, 3}));
    EXPECT_EQ(decoded->scale(), 2.0);
    EXPECT_FALSE(decoded->isOpaque());
    expectSamePixels(*original, *decoded);
    // Without a scale the same 8 x 6 pixels count as 8 x 6 points: PNG data alone leaves the scale
    // at 1.
    EXPECT_EQ(Image::imageWithData(*data)->size(), (ns::Size{8, 6}));
}

TEST_F(ImageTests, OpaqueImageStaysOpaqueThroughPNG) {
    auto original = ui::GraphicsImageWithActions({2, 2}, true, 1.0, [](ui::GraphicsContext& context) {
        // Only the left column is painted; the right one has to keep the black of a fresh opaque
        // context.
        context.setFillColor(*ui::Color::whiteColor());
        context.fillRect(ns::MakeRect(0, 0, 1, 2));
    });
    ASSERT_TRUE(original);
    auto decoded = Image::imageWithData(*original->pngData());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isOpaque());
    EXPECT_EQ(decoded->pixelAt(0, 1), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(decoded->pixelAt(1, 1), (Pixel{0, 0, 0, 255}));
}

TEST_F(ImageTests, BrokenFilesGiveNil) {
    // The declared sizes matter before any pixel is decoded: 20000 x 20000 at four bytes each
    // would already take 1.6 GB.
    const char* const files[] = {
        "empty.png",
        "not_an_image.png",
        "truncated.png",             // a valid picture cut off in its pixel data
        "damaged_pixel_data.png",    // checksums right, compressed pixels scrambled
        "oversized_dimensions.png",  // declares 20000 x 20000 pixels over a few bytes
        "overflowing_dimensions.png",  // 3638089944 x 3638089944: the product overflows 64 bits
        "no_such_file.png",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const ns::String path = ns::String(TEST_DATA_DIR).stringByAppendingPathComponent(file);
        EXPECT_FALSE(Image::imageWithContentsOfFile(path));
        // The files that can be read go through the decoder again from memory, so both ways in
        // have to refuse them; the missing file yields no data and is skipped.
        if (auto data = ns::Data::dataWithContentsOfFile_error(path, nullptr)) {
            EXPECT_FALSE(Image::imageWithData(*data));
        }
    }
}

TEST_F(ImageTests, FileNameSuffixGivesTheScale) {
    const ns::Data png = *sampleImage(1.0)->pngData();
    // The suffix counts only right before the extension, so "dot@2x-old.png" stays at 1. The 4 x 3
    // pixels are the same throughout: at scale 2 they measure 2 x 1.5 points.
    const struct {
        const char* name;
        double scale;
    } cases[] = {{"dot.png", 1}, {"dot@2x.png", 2}, {"dot@3x.png", 3}, {"dot@2x-old.png", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::imageWithContentsOfFile(writeFile(c.name, png));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size(), (ns::Size{4 / c.scale, 3 / c.scale}));
    }
}

TEST_F(ImageTests, ImageNamedFindsPlainThenScaledResources) {
    const ns::String folder = ns::String(sandboxHome()).stringByAppendingPathComponent("Images.bundle");
    const auto& files = ns::FileManager::defaultManager();
    ASSERT_TRUE(files.createDirectoryAtPath_withIntermediateDirectories_error(folder, true, nullptr));
    const ns::Data png = *sampleImage(1.0)->pngData();
    // The three files hold the same picture, so the scale alone tells which was found: with both
    // arrow files there the plain one wins at 1, and star exists only as @3x.
    writeFile("Images.bundle/arrow.png", png);
    writeFile("Images.bundle/arrow@2x.png", png);
    writeFile("Images.bundle/star@3x.png", png);
    auto bundle = ns::Bundle::bundleWithPath(folder);
    ASSERT_TRUE(bundle);

    const struct {
        const char* name;
        double scale;  // 0: not found
    } cases[] = {{"arrow", 1}, {"arrow.png", 1}, {"star", 3}, {"missing", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::imageNamed_inBundle(c.name, bundle);
        EXPECT_EQ(image ? image->scale() : 0, c.scale);
    }
    // A null bundle finds nothing, even for a name that exists in the folder above.
    EXPECT_FALSE(Image::imageNamed_inBundle("arrow", nullptr));
}

TEST_F(ImageTests, PixelReadsOutsideTheBitmapAreTransparent) {
    auto image = sampleImage(2.0);
    EXPECT_EQ(image->pixelAt(-1, 0), Pixel{});
    EXPECT_EQ(image->pixelAt(8, 0), Pixel{});
    EXPECT_EQ(image->alphaAtPoint({1.9, 2.9}), 1.0);  // points, at scale 2: pixel (3, 5)
    EXPECT_EQ(image->alphaAtPoint({3.9, 0.1}), 128 / 255.0);
    // 4.0 points is pixel 8, one past the last column 7, so the far edge is already outside.
    EXPECT_EQ(image->alphaAtPoint({4.0, 0.0}), 0.0);
}

}  // namespace
