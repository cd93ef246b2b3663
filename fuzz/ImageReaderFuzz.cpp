// Feeds arbitrary bytes to the PNG reader. Whatever decodes must encode
// again and decode to a bitmap of the same size; nothing may crash.
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Graphics/Image.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = ui::Image::imageWithData(ns::Data(data, size));
    if (!image) return 0;
    if (image->pixelWidth() * static_cast<std::int64_t>(image->pixelHeight()) > ui::Image::cMaximumPixelCount)
        std::abort();
    auto encoded = image->pngData();
    if (!encoded) std::abort();
    auto again = ui::Image::imageWithData(*encoded);
    if (!again || again->pixelWidth() != image->pixelWidth() || again->pixelHeight() != image->pixelHeight())
        std::abort();
    return 0;
}
