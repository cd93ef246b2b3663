// Tinting an image through its alpha mask.
#include "Toolkit/UIImage+NYXAdditions.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"

namespace UIImage_NYXAdditions {

std::shared_ptr<ui::Image> imageWithTintColor_ZorvToolkit(const ui::Image& self, const ui::ColorPtr& color) {
    const ns::Size size = self.size();
    ui::GraphicsBeginImageContextWithOptions(size, false, self.scale());
    std::shared_ptr<ui::Image> tinted;
    if (ui::GraphicsContext* context = ui::GraphicsGetCurrentContext()) {
        // The mask is laid with its first row at the bottom edge; flipping
        // the context first keeps the picture upright.
        context->translateCTM(0, size.height);
        context->scaleCTM(1.0, -1.0);
        context->setBlendMode(ui::BlendMode::Normal);
        const ns::Rect rect = ns::MakeRect(0, 0, size.width, size.height);
        context->clipToMask(rect, self);
        if (color) context->setFillColor(*color);
        context->fillRect(rect);
        tinted = ui::GraphicsGetImageFromCurrentImageContext();
    }
    ui::GraphicsEndImageContext();
    return tinted;
}

}  // namespace UIImage_NYXAdditions
