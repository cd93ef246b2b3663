// Images: an immutable bitmap of premultiplied ARGB pixels with a size in
// points and a scale (pixels per point); PNG reading and writing, loading by
// name from a bundle, and pixel reads for checks.
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/Range.hpp"

#include <cstdint>
#include <memory>
#include <optional>

typedef struct _cairo_surface cairo_surface_t;

namespace ns {
class Bundle;
class Data;
class String;
}  // namespace ns

namespace ui {

class Image;
using ImagePtr = std::shared_ptr<Image>;

// One pixel, its colour not premultiplied, each channel 0-255.
struct Pixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    friend constexpr bool operator==(const Pixel&, const Pixel&) = default;
};

class Image final : public ns::Object {
public:
    // Decoded PNG bytes; nil when the bytes are not a PNG the reader accepts,
    // are cut short, or declare more pixels than cMaximumPixelCount.
    static ImagePtr imageWithData(const ns::Data& data) { return imageWithData_scale(data, 1.0); }
    static ImagePtr imageWithData_scale(const ns::Data& data, double scale);
    // The PNG file at the path; its scale is 2 or 3 when the file name ends in
    // "@2x" or "@3x" before the extension, else 1. Nil when unreadable.
    static ImagePtr imageWithContentsOfFile(const ns::String& path);
    // The PNG resource of that name in the main bundle (see imageNamed_inBundle).
    static ImagePtr imageNamed(const ns::String& name);
    // The resource "name" ("name.png" when the name has no extension), else
    // "name@2x.png", else "name@3x.png"; nil when the bundle has none.
    static ImagePtr imageNamed_inBundle(const ns::String& name, const std::shared_ptr<ns::Bundle>& bundle);

    // Takes a reference to a cairo image surface (ARGB32 or RGB24); nil for
    // any other surface or one in an error state.
    static ImagePtr imageWithSurface_scale(cairo_surface_t* surface, double scale);

    // Size in points: the pixel size divided by the scale.
    ns::Size size() const;
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // An opaque image has no alpha channel (every pixel reads alpha 255).
    bool isOpaque() const;

    // The PNG encoding; nil when the encoder fails.
    std::optional<ns::Data> pngData() const;

    // The pixel at (x, y), counted from the top-left pixel; a transparent
    // pixel outside the bitmap.
    Pixel pixelAt(int x, int y) const;
    // Alpha from 0 to 1 of the pixel under a point (in points, from the top left).
    double alphaAtPoint(const ns::Point& point) const;

    // Draws the image upright into the current drawing context, scaled to
    // fill the rectangle; nothing without a current context.
    void drawInRect(const ns::Rect& rect) const;

    // For the drawing layer: the bitmap, owned by the image.
    cairo_surface_t* cairoSurface() const { return surface_; }

    ns::String description() const override;

    // The largest bitmap a decoded image may have: 8192 x 8192 pixels (256 MB),
    // so that a hostile file cannot make the reader allocate without bound.
    static constexpr std::int64_t cMaximumPixelCount = 8192LL * 8192LL;

    Image(cairo_surface_t* surface, double scale);
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

private:
    cairo_surface_t* surface_;
    double scale_;
};

}  // namespace ui
