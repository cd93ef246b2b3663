// Drawing a view tree: each view's background and drawRect clipped to its
// bounds, then its subviews on top in order, faded views as one layer.
#include "Platform/UI/ViewRendering.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/UI/View.hpp"

namespace ui {

void View::renderInContext(GraphicsContext& context) {
    if (hidden_ || alpha_ <= 0) return;
    const bool faded = alpha_ < 1;
    if (faded) context.beginTransparencyLayerWithAlpha(alpha_);

    context.saveGState();
    context.clipToRect(bounds());
    if (backgroundColor_) {
        context.setFillColor(*backgroundColor_);
        context.fillRect(bounds());
    }
    // drawRect finds the context where the platform's drawing code looks for it.
    GraphicsPushContext(context);
    drawRect(bounds());
    GraphicsPopContext();
    context.restoreGState();

    auto children = subviews_;  // drawing code may change the tree
    for (const auto& child : children) {
        context.saveGState();
        context.translateCTM(child->frame_.minX() - child->boundsOrigin_.x,
                             child->frame_.minY() - child->boundsOrigin_.y);
        child->renderInContext(context);
        context.restoreGState();
    }

    if (faded) context.endTransparencyLayer();
}

std::shared_ptr<Image> ImageFromView(View& view, double scale) {
    view.layoutIfNeeded();
    const Rect bounds = view.bounds();
    return GraphicsImageWithActions(bounds.size, false, scale, [&](GraphicsContext& context) {
        context.translateCTM(-bounds.minX(), -bounds.minY());
        view.renderInContext(context);
    });
}

}  // namespace ui
