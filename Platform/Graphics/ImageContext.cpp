// The per-thread stack of drawing contexts and the image contexts on it.
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Graphics/Private/CairoLibrary.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"

#include <cairo.h>

#include <cmath>
#include <vector>

namespace ui {

using graphics_detail::cairoFunctions;

namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairoFunctions().cairo_surface_destroy(surface); }
};

// One level of the stack. Members are destroyed in reverse order, so ownedContext goes before the
// surface it draws on; keep them declared in this order. Moving an entry leaves `context` valid,
// because the object it points to does not move with it.
struct Entry {
    GraphicsContext* context = nullptr;  // nil for an image context that could not be made
    bool isImageContext = false;
    double scale = 1.0;
    // Owned by image contexts only.
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
    std::unique_ptr<GraphicsContext> ownedContext;
};

// Each thread gets its own vector, so a context begun or pushed on one thread is not visible on
// another.
std::vector<Entry>& stack() {
    thread_local std::vector<Entry> entries;
    return entries;
}

// Pixels a side, or -1 when the length is unusable. cairo's own limit is 32767.
int pixelLength(double points, double scale) {
    // Rounds up so that a partly covered pixel counts as a whole one: 10.2 points at scale 2 is
    // 20.4 and gives 21.
    const double pixels = std::ceil(points * scale);
    // The checks must come before the cast, since converting a NaN, infinite or too large double
    // to int is undefined.
    if (!std::isfinite(pixels) || pixels <= 0 || pixels > 32767) return -1;
    return static_cast<int>(pixels);
}

}  // namespace

void GraphicsBeginImageContextWithOptions(const ns::Size& size, bool opaque, double scale) {
    // The negated test also catches NaN and infinity, not just zero and negative scales.
    if (!(std::isfinite(scale) && scale > 0)) scale = 1.0;
    Entry entry;
    entry.isImageContext = true;
    entry.scale = scale;
    const int width = pixelLength(size.width, scale);
    const int height = pixelLength(size.height, scale);
    if (width > 0 && height > 0) {
        cairo_surface_t* surface =
            cairoFunctions().cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
        if (cairoFunctions().cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_t* cairo = cairoFunctions().cairo_create(surface);
            // Lets callers draw in points: at scale 2, a width of 20 points covers 40 pixels.
            cairoFunctions().cairo_scale(cairo, scale, scale);
            entry.surface.reset(surface);
            entry.ownedContext = std::make_unique<GraphicsContext>(cairo);
            entry.context = entry.ownedContext.get();
            // Drops the reference cairo_create returned. The GraphicsContext stays in use, so it
            // has to hold one of its own.
            cairoFunctions().cairo_destroy(cairo);
        } else {
            cairoFunctions().cairo_surface_destroy(surface);
        }
    }
    stack().push_back(std::move(entry));
}

GraphicsContext* GraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().context; }

std::shared_ptr<Image> GraphicsGetImageFromCurrentImageContext() {
    if (stack().empty() || !stack().back().isImageContext || !stack().back().surface) return nullptr;
    cairo_surface_t* surface = stack().back().surface.get();
    cairoFunctions().cairo_surface_flush(surface);
    // A copy, so that drawing after the call does not change the image.
    cairo_surface_t* copy = cairoFunctions().cairo_image_surface_create(cairoFunctions().cairo_image_surface_get_format(surface),
                                                       cairoFunctions().cairo_image_surface_get_width(surface),
                                                       cairoFunctions().cairo_image_surface_get_height(surface));
    cairo_t* cairo = cairoFunctions().cairo_create(copy);
    // SOURCE overwrites the copy's pixels, alpha included, instead of blending over them.
    cairoFunctions().cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairoFunctions().cairo_set_source_surface(cairo, surface, 0, 0);
    cairoFunctions().cairo_paint(cairo);
    cairoFunctions().cairo_destroy(cairo);
    auto image = Image::imageWithSurface_scale(copy, stack().back().scale);
    // The image holds its own reference by now; if none was made, this frees the copy.
    cairoFunctions().cairo_surface_destroy(copy);
    return image;
}

void GraphicsEndImageContext() {
    if (!stack().empty() && stack().back().isImageContext) stack().pop_back();
}

std::shared_ptr<Image> GraphicsImageWithActions(const ns::Size& size, bool opaque, double scale,
                                                const ns::Block<void(GraphicsContext&)>& actions) {
    GraphicsBeginImageContextWithOptions(size, opaque, scale);
    // Without a bitmap the drawing is skipped, but the calls below still run so that the empty
    // entry is popped. `actions` has to leave the stack as it found it, because both calls work on
    // whatever entry is on top.
    if (GraphicsContext* context = GraphicsGetCurrentContext(); context && actions) actions(*context);
    auto image = GraphicsGetImageFromCurrentImageContext();
    GraphicsEndImageContext();
    return image;
}

void GraphicsPushContext(GraphicsContext& context) {
    Entry entry;
    // Borrowed, not owned. isImageContext stays false, so GraphicsEndImageContext leaves this
    // entry alone and no image can be taken from it.
    entry.context = &context;
    stack().push_back(std::move(entry));
}

void GraphicsPopContext() {
    // Looks at the top entry alone: while an image context begun after the push is still open,
    // this does nothing.
    if (!stack().empty() && !stack().back().isImageContext) stack().pop_back();
}

}  // namespace ui
