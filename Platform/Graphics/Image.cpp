// Images over cairo image surfaces; PNG through cairo's reader and writer.
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/Private/CairoLibrary.hpp"

#include "Platform/Graphics/JPEGDecoding.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageContext.hpp"

#include <cairo.h>

#include <cmath>
#include <cstring>

namespace ui {

using graphics_detail::cairoFunctions;

namespace {

constexpr std::uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The bytes 00 00 01 2C give 300. Each byte is widened to unsigned before the shift, since a top
// byte of 0x80 or more would reach the sign bit of an int.
std::uint32_t readBigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           std::uint32_t(bytes[3]);
}

// The signature and the size in the leading header chunk, read before
// decoding so that an oversized bitmap is refused before it is allocated.
bool hasAcceptablePNGHeader(const ns::Data& data) {
    // Signature 8, chunk length 4, chunk type 4, width 4 and height 4 make the 24 bytes read
    // below.
    if (data.length() < 24) return false;
    const std::uint8_t* bytes = data.bytes();
    if (std::memcmp(bytes, kPNGSignature, sizeof kPNGSignature) != 0) return false;
    if (std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
    // Held in 64 bits so that a side of 2^31 or more stays positive and fails the limit instead of
    // turning negative.
    const std::int64_t width = readBigEndian32(bytes + 16);
    const std::int64_t height = readBigEndian32(bytes + 20);
    // Divided, not multiplied: two 32-bit sides overflow even a signed 64-bit product.
    return width > 0 && height > 0 && width <= Image::cMaximumPixelCount / height;
}

struct ReadCursor {
    const ns::Data* data;
    std::size_t offset = 0;
};

// cairo calls this for one piece after another and expects exactly the requested length or an
// error, so the cursor has to carry the position between calls.
cairo_status_t readFromData(void* closure, unsigned char* buffer, unsigned int length) {
    auto* cursor = static_cast<ReadCursor*>(closure);
    const auto total = static_cast<std::size_t>(cursor->data->length());
    // The offset never passes the total, so the subtraction cannot wrap. Truncated data ends here,
    // and the decoder then returns a surface in an error state.
    if (total - cursor->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(buffer, cursor->data->bytes() + cursor->offset, length);
    cursor->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeToData(void* closure, const unsigned char* bytes, unsigned int length) {
    static_cast<ns::Data*>(closure)->appendBytes(bytes, length);
    return CAIRO_STATUS_SUCCESS;
}

// The scale divides in size(), so zero, negative, infinite and NaN values are replaced by 1.
double validScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

double scaleForFileName(const ns::String& path) {
    const ns::String stem = path.lastPathComponent().stringByDeletingPathExtension();
    if (stem.hasSuffix("@3x")) return 3.0;
    if (stem.hasSuffix("@2x")) return 2.0;
    return 1.0;
}

// A copy in ARGB32 of a surface in a format the image does not keep.
cairo_surface_t* convertedToARGB32(cairo_surface_t* surface) {
    const int width = cairoFunctions().cairo_image_surface_get_width(surface);
    const int height = cairoFunctions().cairo_image_surface_get_height(surface);
    // A new surface starts fully transparent, so painting over it carries the source's pixels
    // across. The caller owns the result and still owns the original.
    cairo_surface_t* converted = cairoFunctions().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairoFunctions().cairo_create(converted);
    cairoFunctions().cairo_set_source_surface(cairo, surface, 0, 0);
    cairoFunctions().cairo_paint(cairo);
    cairoFunctions().cairo_destroy(cairo);
    return converted;
}

}  // namespace

// Takes a reference of its own; whoever created the surface still has to release theirs.
Image::Image(cairo_surface_t* surface, double scale) : surface_(cairoFunctions().cairo_surface_reference(surface)), scale_(scale) {}

Image::~Image() { cairoFunctions().cairo_surface_destroy(surface_); }

// The gate for the loaders here: error surfaces, surfaces without pixels in memory and other
// formats give null. Both accepted formats use 32-bit pixels, as pixelAt expects. The surface is
// shared, not copied, so later drawing on it shows in the image.
ImagePtr Image::imageWithSurface_scale(cairo_surface_t* surface, double scale) {
    if (!surface || cairoFunctions().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    if (cairoFunctions().cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    const cairo_format_t format = cairoFunctions().cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
    // Finishes pending drawing, so that direct reads of the pixel memory see it.
    cairoFunctions().cairo_surface_flush(surface);
    return std::make_shared<Image>(surface, validScale(scale));
}

ImagePtr Image::imageWithData_scale(const ns::Data& data, double scale) {
    if (hasJPEGHeader(data)) {
        cairo_surface_t* surface = surfaceFromJPEGData(data);
        if (!surface) return nullptr;
        ImagePtr image = imageWithSurface_scale(surface, scale);
        // The image holds its own reference by now, or there is no image; either way the one from
        // decoding is released.
        cairoFunctions().cairo_surface_destroy(surface);
        return image;
    }
    if (!hasAcceptablePNGHeader(data)) return nullptr;
    ReadCursor cursor{&data};
    // On failure cairo returns a surface with an error status, not null. It can be queried and
    // destroyed like any other, and imageWithSurface_scale turns it into a null image.
    cairo_surface_t* surface = cairoFunctions().cairo_image_surface_create_from_png_stream(readFromData, &cursor);
    if (cairoFunctions().cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const cairo_format_t format = cairoFunctions().cairo_image_surface_get_format(surface);
        if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
            cairo_surface_t* converted = convertedToARGB32(surface);
            cairoFunctions().cairo_surface_destroy(surface);
            surface = converted;
        }
    }
    ImagePtr image = imageWithSurface_scale(surface, scale);
    cairoFunctions().cairo_surface_destroy(surface);
    return image;
}

ImagePtr Image::imageWithContentsOfFile(const ns::String& path) {
    auto data = ns::Data::dataWithContentsOfFile_error(path, nullptr);
    if (!data) return nullptr;
    return imageWithData_scale(*data, scaleForFileName(path));
}

ImagePtr Image::imageNamed(const ns::String& name) { return imageNamed_inBundle(name, ns::Bundle::mainBundle()); }

ImagePtr Image::imageNamed_inBundle(const ns::String& name, const std::shared_ptr<ns::Bundle>& bundle) {
    if (!bundle || name.isEmpty()) return nullptr;
    ns::String extension = name.pathExtension();
    const ns::String base = extension.isEmpty() ? name : name.stringByDeletingPathExtension();
    if (extension.isEmpty()) extension = "png";
    for (const char* suffix : {"", "@2x", "@3x"}) {
        if (auto path = bundle->pathForResource_ofType(base.stringByAppendingString(suffix), extension))
            return imageWithContentsOfFile(*path);
    }
    return nullptr;
}

// ---- reading -------------------------------------------------------------------

int Image::pixelWidth() const { return cairoFunctions().cairo_image_surface_get_width(surface_); }
int Image::pixelHeight() const { return cairoFunctions().cairo_image_surface_get_height(surface_); }
// In points: 40 pixels at scale 2 are 20.
ns::Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
// Tells the format, not the content: an ARGB32 image counts as not opaque even if its pixels all
// have full alpha.
bool Image::isOpaque() const { return cairoFunctions().cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24; }

// The writer appends piece by piece to data; after a failure the partial bytes are dropped.
std::optional<ns::Data> Image::pngData() const {
    ns::Data data;
    if (cairoFunctions().cairo_surface_write_to_png_stream(surface_, writeToData, &data) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return data;
}

Pixel Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {};
    // Rows are a stride apart, which may be more than four bytes times the width.
    const unsigned char* row = cairoFunctions().cairo_image_surface_get_data(surface_) + y * cairoFunctions().cairo_image_surface_get_stride(surface_);
    std::uint32_t argb;
    std::memcpy(&argb, row + 4 * x, sizeof argb);  // native-endian 32-bit words
    // In RGB24 the top byte is undefined, so it must not be read as alpha.
    const std::uint8_t alpha = isOpaque() ? 255 : std::uint8_t(argb >> 24);
    auto channel = [&](int shift) -> std::uint8_t {
        const unsigned premultiplied = (argb >> shift) & 0xff;
        if (alpha == 0) return 0;
        // Undoes the premultiplication, with half the divisor added to round: 64 at alpha 128
        // gives (16320 + 64) / 128 = 128. At alpha 255 the value stays as it is. Alpha 0 has
        // returned already, as it would divide by zero.
        return std::uint8_t((premultiplied * 255 + alpha / 2) / alpha);
    };
    return {channel(16), channel(8), channel(0), alpha};
}

double Image::alphaAtPoint(const ns::Point& point) const {
    // Floor, not a plain cast: x -0.25 at scale 2 gives -0.5, which a cast would turn into column
    // 0 inside the image. Floor gives -1, which pixelAt treats as outside.
    const int x = static_cast<int>(std::floor(point.x * scale_));
    const int y = static_cast<int>(std::floor(point.y * scale_));
    return pixelAt(x, y).alpha / 255.0;
}

void Image::drawInRect(const ns::Rect& rect) const {
    if (GraphicsContext* context = GraphicsGetCurrentContext()) context->drawImage_inRect(*this, rect);
}

ns::String Image::description() const {
    // The size is in points: 40 by 20 pixels at scale 2 print as {20, 10} scale 2.
    return ns::stringWithFormat("<%@: #%lu> {%g, %g} scale %g", className(), hash(), size().width, size().height,
                                scale_);
}

}  // namespace ui
