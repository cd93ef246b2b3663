// Drawing context state and fills over cairo.
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Private/CairoLibrary.hpp"

#include "Platform/Graphics/Image.hpp"
#include "Platform/Text/Color.hpp"

#include <cairo.h>

#include <algorithm>

namespace ui {

using graphics_detail::cairoFunctions;

namespace {

double clampedToUnit(double value) { return std::clamp(value, 0.0, 1.0); }

}  // namespace

// Holds its own reference, which the destructor gives back, so the caller may release theirs at
// any time.
GraphicsContext::GraphicsContext(cairo_t* cairo) : cairo_(cairoFunctions().cairo_reference(cairo)) {
    // The platform's defaults; cairo's own line width would be 2.
    cairoFunctions().cairo_set_line_width(cairo_, 1.0);
    cairoFunctions().cairo_set_operator(cairo_, CAIRO_OPERATOR_OVER);
    // The bottom state. The setters and drawing calls use states_.back(), so the list must not
    // become empty, and restoreGState stops before removing this one.
    states_.emplace_back();
}

GraphicsContext::~GraphicsContext() { cairoFunctions().cairo_destroy(cairo_); }

// ---- state ---------------------------------------------------------------------

void GraphicsContext::saveGState() {
    // Two stacks move in step: cairo's holds transform, clip, line width and operator, while
    // states_ holds paints and masks. A push or pop on just one of them would pair the wrong
    // halves on the next restore.
    cairoFunctions().cairo_save(cairo_);
    states_.push_back(states_.back());
}

void GraphicsContext::restoreGState() {
    // A layer's group keeps the state saved before it; it is not restored from inside.
    const std::size_t floor = layers_.empty() ? 1 : layers_.back().stateDepth;
    // With a layer begun at three states, a restore at four removes one and a restore at three
    // does nothing.
    if (states_.size() <= floor) return;
    cairoFunctions().cairo_restore(cairo_);
    states_.pop_back();
}

void GraphicsContext::translateCTM(double tx, double ty) { cairoFunctions().cairo_translate(cairo_, tx, ty); }

void GraphicsContext::scaleCTM(double sx, double sy) {
    // cairo refuses a singular transform and then stops drawing for good;
    // the platform merely draws nothing, so an all-covering null mask stands in.
    if (sx == 0 || sy == 0) {
        // The null mask belongs to the current state, so drawing stays off until that state is
        // restored, whatever scale is set afterwards.
        states_.back().masks.push_back(nullptr);
        return;
    }
    cairoFunctions().cairo_scale(cairo_, sx, sy);
}

void GraphicsContext::setBlendMode(BlendMode mode) {
    switch (mode) {
    case BlendMode::Normal: cairoFunctions().cairo_set_operator(cairo_, CAIRO_OPERATOR_OVER); break;
    }
}

// Colours are resolved when they are set, not when they are used. The pattern image is looked up
// here and then shared by the states copied from this one.
GraphicsContext::Paint GraphicsContext::paintForColor(const Color& color) {
    Paint paint;
    if (color.colorSpace() == Color::Space::Pattern) {
        paint.pattern = Image::imageNamed(color.patternImageName());
        // Without a pattern setSource takes the plain colour branch, where alpha 0 leaves the
        // target unchanged.
        if (!paint.pattern) paint.alpha = 0;
        return paint;
    }
    color.getRed_green_blue_alpha(&paint.red, &paint.green, &paint.blue, &paint.alpha);
    paint.red = clampedToUnit(paint.red);
    paint.green = clampedToUnit(paint.green);
    paint.blue = clampedToUnit(paint.blue);
    paint.alpha = clampedToUnit(paint.alpha);
    return paint;
}

void GraphicsContext::setFillColor(const Color& color) { states_.back().fill = paintForColor(color); }
void GraphicsContext::setStrokeColor(const Color& color) { states_.back().stroke = paintForColor(color); }
void GraphicsContext::setLineWidth(double width) { cairoFunctions().cairo_set_line_width(cairo_, std::max(width, 0.0)); }
double GraphicsContext::lineWidth() const { return cairoFunctions().cairo_get_line_width(cairo_); }

void GraphicsContext::setSource(const Paint& paint) {
    if (!paint.pattern) {
        cairoFunctions().cairo_set_source_rgba(cairo_, paint.red, paint.green, paint.blue, paint.alpha);
        return;
    }
    cairo_pattern_t* pattern = cairoFunctions().cairo_pattern_create_for_surface(paint.pattern->cairoSurface());
    cairoFunctions().cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t toPixels;
    // A pattern matrix maps user space to the pattern, hence points times scale: at scale 2, a
    // 20-pixel image repeats every 10 points. Tiles are laid from the user-space origin, not from
    // the shape's corner.
    cairoFunctions().cairo_matrix_init_scale(&toPixels, paint.pattern->scale(), paint.pattern->scale());
    cairoFunctions().cairo_pattern_set_matrix(pattern, &toPixels);
    cairoFunctions().cairo_set_source(cairo_, pattern);
    // cairo_set_source took its own reference, so the one from creation is released here.
    cairoFunctions().cairo_pattern_destroy(pattern);
}

// ---- clipping ------------------------------------------------------------------

void GraphicsContext::clipToRect(const ns::Rect& rect) {
    // A leftover path would otherwise become part of the clip. The clip intersects the one in
    // force, so only restoring a state widens it again.
    cairoFunctions().cairo_new_path(cairo_);
    cairoFunctions().cairo_rectangle(cairo_, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairoFunctions().cairo_clip(cairo_);
}

void GraphicsContext::clipToMask(const ns::Rect& rect, const Image& mask) {
    auto& masks = states_.back().masks;
    const double pixelWidth = mask.pixelWidth();
    const double pixelHeight = mask.pixelHeight();
    cairo_matrix_t deviceToUser;
    // Holds user to device at first; the invert call in the condition below turns it around in
    // place, so the name is true only after that.
    cairoFunctions().cairo_get_matrix(cairo_, &deviceToUser);
    if (rect.isEmpty() || pixelWidth <= 0 || pixelHeight <= 0 ||
        cairoFunctions().cairo_matrix_invert(&deviceToUser) != CAIRO_STATUS_SUCCESS) {
        masks.push_back(nullptr);
        return;
    }
    // User space to the mask's pixels, first row at the rectangle's maxY.
    cairo_matrix_t userToPixels;
    // A mask of 20 by 10 pixels over x 5 to 15 and y 10 to 30 gives factors 2 and -0.5 with
    // offsets -10 and 15. User y 30 then lands on row 0 and y 10 on row 10, the far edge.
    cairoFunctions().cairo_matrix_init(&userToPixels, pixelWidth / rect.width(), 0, 0, -pixelHeight / rect.height(),
                      -rect.minX() * pixelWidth / rect.width(), rect.maxY() * pixelHeight / rect.height());
    // Locked to device space now, so later transforms do not move the mask.
    cairo_matrix_t deviceToPixels;
    // cairo applies the first matrix first: device to user, then user to pixels.
    cairoFunctions().cairo_matrix_multiply(&deviceToPixels, &deviceToUser, &userToPixels);
    cairo_pattern_t* pattern = cairoFunctions().cairo_pattern_create_for_surface(mask.cairoSurface());
    cairoFunctions().cairo_pattern_set_matrix(pattern, &deviceToPixels);
    // The pattern refers to the surface itself, so the mask outlives the Image it came from. It is
    // destroyed with the last state that holds it.
    masks.emplace_back(pattern, cairoFunctions().cairo_pattern_destroy);
}

template <typename Draw> void GraphicsContext::throughMask(Draw draw) {
    const auto masks = states_.back().masks;
    if (masks.empty()) {
        draw();
        return;
    }
    // One null entry is enough to drop the drawing, and this comes before a group is opened that
    // would have to be closed again.
    if (std::find(masks.begin(), masks.end(), nullptr) != masks.end()) return;
    // The group collects the drawing on a surface of its own and then becomes the source. Opening
    // it saves cairo's state and closing it restores that, so sources set by draw() do not leak
    // out.
    cairoFunctions().cairo_push_group(cairo_);
    draw();
    cairoFunctions().cairo_pop_group_to_source(cairo_);
    cairoFunctions().cairo_save(cairo_);
    // The masks are placed in device space, so the transform must be the identity when they are
    // applied. The group is already fixed as the source and does not move.
    cairoFunctions().cairo_identity_matrix(cairo_);
    // Several masks multiply: each but the last narrows the drawn group.
    for (std::size_t i = 0; i + 1 < masks.size(); ++i) {
        cairoFunctions().cairo_push_group(cairo_);
        cairoFunctions().cairo_mask(cairo_, masks[i].get());
        cairoFunctions().cairo_pop_group_to_source(cairo_);
    }
    cairoFunctions().cairo_mask(cairo_, masks.back().get());
    cairoFunctions().cairo_restore(cairo_);
}

// ---- drawing -------------------------------------------------------------------

void GraphicsContext::fillRect(const ns::Rect& rect) {
    cairoFunctions().cairo_new_path(cairo_);
    cairoFunctions().cairo_rectangle(cairo_, rect.minX(), rect.minY(), rect.width(), rect.height());
    fillCurrentPath();
}

void GraphicsContext::drawImage_inRect(const Image& image, const ns::Rect& rect) {
    // Keeps the divisions below away from zero pixel counts.
    if (rect.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return;
    throughMask([&] {
        cairoFunctions().cairo_save(cairo_);
        cairoFunctions().cairo_translate(cairo_, rect.minX(), rect.minY());
        // One user unit is now one image pixel: 40 pixels in a width of 20 scale by 0.5. The
        // image's own scale plays no part.
        cairoFunctions().cairo_scale(cairo_, rect.width() / image.pixelWidth(), rect.height() / image.pixelHeight());
        cairoFunctions().cairo_set_source_surface(cairo_, image.cairoSurface(), 0, 0);
        cairoFunctions().cairo_new_path(cairo_);
        cairoFunctions().cairo_rectangle(cairo_, 0, 0, image.pixelWidth(), image.pixelHeight());
        cairoFunctions().cairo_fill(cairo_);
        cairoFunctions().cairo_restore(cairo_);
    });
}

void GraphicsContext::beginTransparencyLayerWithAlpha(double alpha) {
    layers_.push_back({clampedToUnit(alpha), states_.size()});
    // Opening a group also saves cairo's state, a level that states_ has no entry for. stateDepth
    // therefore marks where restoring has to stop.
    cairoFunctions().cairo_push_group(cairo_);
}

void GraphicsContext::endTransparencyLayer() {
    if (layers_.empty()) return;
    const Layer layer = layers_.back();
    // cairo refuses to close a group while saves made inside it are open, so these are undone
    // first, on both stacks.
    while (states_.size() > layer.stateDepth) {
        cairoFunctions().cairo_restore(cairo_);
        states_.pop_back();
    }
    layers_.pop_back();
    cairoFunctions().cairo_pop_group_to_source(cairo_);
    // What the layer holds went through the mask already when it was drawn.
    cairoFunctions().cairo_paint_with_alpha(cairo_, layer.alpha);
}

void GraphicsContext::fillCurrentPath() { paintCurrentPath(states_.back().fill, cairoFunctions().cairo_fill); }
void GraphicsContext::strokeCurrentPath() { paintCurrentPath(states_.back().stroke, cairoFunctions().cairo_stroke); }

void GraphicsContext::paintCurrentPath(const Paint& paint, void (*operation)(cairo_t*)) {
    // The path moves into the mask's group, which cairo's group switch would not carry.
    cairo_path_t* path = cairoFunctions().cairo_copy_path(cairo_);
    // Cleared before the mask is consulted, so the path is consumed even when a null mask skips
    // the drawing.
    cairoFunctions().cairo_new_path(cairo_);
    throughMask([&] {
        // The copy is in user coordinates, and the transform has not changed since, so it lands in
        // the same place.
        cairoFunctions().cairo_append_path(cairo_, path);
        setSource(paint);
        operation(cairo_);
    });
    // Outside the lambda, so the copy is released whether or not it ran.
    cairoFunctions().cairo_path_destroy(path);
}

}  // namespace ui
