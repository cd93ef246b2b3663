// Image views: show one image, sized to it when made with it. Besides the
// image the view keeps what the image was made from (its resource name and
// the colour its alpha mask was filled with), so a headless run can tell a
// tinted image from the plain one without looking at pixels.
#pragma once

#include "Platform/Graphics/Image.hpp"
#include "Platform/UI/View.hpp"

namespace ui {

class ImageView : public View {
public:
    using View::View;
    // Sized to the image (zero without one).
    explicit ImageView(ImagePtr image);

    ImagePtr image() const { return image_; }
    void setImage(ImagePtr image) { image_ = std::move(image); setNeedsDisplay(); }
    std::optional<ns::String> imageName() const { return imageName_; }
    void setImageName(const std::optional<ns::String>& name) { imageName_ = name; }
    // The colour the image was tinted with; nil for an untinted image.
    ColorPtr imageTintColor() const { return imageTintColor_; }
    void setImageTintColor(ColorPtr color) { imageTintColor_ = std::move(color); }

    ns::String className() const override { return u"UIImageView"; }

private:
    ImagePtr image_;
    std::optional<ns::String> imageName_;
    ColorPtr imageTintColor_;
};

}  // namespace ui
