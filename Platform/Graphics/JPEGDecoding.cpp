/*
 * Turns JPEG bytes into a cairo surface, with libjpeg writing each row straight into the surface's
 * memory. The header bytes are checked first, so data of another kind is refused before the
 * library is loaded. After that, libjpeg's fatal errors and a failed surface allocation take the
 * same way out: a long jump back to one cleanup block that frees everything and returns null.
 */
#include "Platform/Graphics/JPEGDecoding.hpp"
#include "Platform/Graphics/Private/CairoLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace ui {

using graphics_detail::cairoFunctions;

namespace {

constexpr JDIMENSION cMaxSide = 16384;
// 67,108,864 pixels, which is 256 MB at four bytes each. A square at the side limit would be four
// times that, so both limits are needed.
constexpr unsigned long long cMaxPixels = 64ull << 20;

// libjpeg's functions, taken from the library on the first JPEG picture.
#define VELMORA_JPEG_FUNCTIONS(F)                                                                           \
    F(jpeg_std_error) F(jpeg_CreateDecompress) F(jpeg_mem_src) F(jpeg_read_header) F(jpeg_start_decompress) \
    F(jpeg_read_scanlines) F(jpeg_finish_decompress) F(jpeg_destroy_decompress)

struct JPEGLibrary {
    static constexpr const char* soname = "libjpeg.so.62";
    VELMORA_LIBRARY_FUNCTIONS(VELMORA_JPEG_FUNCTIONS)
};

// `base` must stay the first member: libjpeg keeps only a pointer to it, and failDecoding casts
// that pointer back to reach `jump`.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// A broken file jumps back to the decoder instead of ending the process.
void failDecoding(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
// Replaces libjpeg's default output, which prints messages to stderr.
void quiet(j_common_ptr) {}

}  // namespace

bool hasJPEGHeader(const ns::Data& data) {
    const auto* bytes = static_cast<const unsigned char*>(data.bytes());
    return data.length() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

cairo_surface_t* surfaceFromJPEGData(const ns::Data& data) {
    if (!hasJPEGHeader(data)) return nullptr;
    const JPEGLibrary& jpeg = ns::requiredLibraryFunctions<JPEGLibrary>();
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg.jpeg_std_error(&errors.base);
    errors.base.error_exit = failDecoding;
    errors.base.output_message = quiet;
    // Volatile because it is assigned after setjmp; otherwise its value would be indeterminate
    // after the jump and the cleanup could not rely on it.
    cairo_surface_t* volatile surface = nullptr;
    // Must be set before the first libjpeg call that can fail. The jump runs no destructors, so
    // keep objects that need one out of the code below.
    if (setjmp(errors.jump)) {
        jpeg.jpeg_destroy_decompress(&info);
        if (surface) cairoFunctions().cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg.jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof(info));
    jpeg.jpeg_mem_src(&info, static_cast<const unsigned char*>(data.bytes()), static_cast<unsigned long>(data.length()));
    jpeg.jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > cMaxSide || info.image_height > cMaxSide ||
        static_cast<unsigned long long>(info.image_width) * info.image_height > cMaxPixels) {
        jpeg.jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // Has to stand between reading the header, which sets the default colour space, and starting
    // decompression, which uses this one.
    info.out_color_space = JCS_EXT_BGRX;  // cairo's RGB24 words on a little-endian machine
    jpeg.jpeg_start_decompress(&info);
    surface = cairoFunctions().cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    // Jumps by hand to share the cleanup above, which also destroys the failed surface.
    if (cairoFunctions().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) longjmp(errors.jump, 1);
    unsigned char* pixels = cairoFunctions().cairo_image_surface_get_data(surface);
    const int stride = cairoFunctions().cairo_image_surface_get_stride(surface);
    while (info.output_scanline < info.output_height) {
        // Rows are placed by cairo's stride, which may exceed width times four.
        // jpeg_read_scanlines advances output_scanline, and so ends the loop.
        JSAMPROW row = pixels + static_cast<std::ptrdiff_t>(info.output_scanline) * stride;
        jpeg.jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg.jpeg_finish_decompress(&info);
    jpeg.jpeg_destroy_decompress(&info);
    // Tells cairo that the pixels were changed without its drawing calls. The caller owns the
    // returned surface.
    cairoFunctions().cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace ui
