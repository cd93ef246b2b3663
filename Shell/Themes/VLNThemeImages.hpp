// The images the themes draw with: an image view of a named image, its alpha
// mask filled with a colour. The view keeps the name and the colour, so a
// missing resource still tells which image and tint were asked for.
#pragma once

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Text/Color.hpp"

#include <memory>

namespace ui {
class ImageView;
}

namespace VLNThemeImages {

// The image named in the bundle (the main bundle when nil), tinted when a
// colour is given; an image view without image when the bundle has none.
std::shared_ptr<ui::ImageView> imageViewWithImageNamed_tintColor(const ns::String& name, const ui::ColorPtr& tint,
                                                                 const ns::BundlePtr& bundle = nullptr);
// The storage library's disclosure indicator, from the library's bundle.
std::shared_ptr<ui::ImageView> disclosureIndicatorImageView(const ui::ColorPtr& tint);

}  // namespace VLNThemeImages
