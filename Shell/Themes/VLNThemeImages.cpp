// Named images tinted for the themes.
#include "Shell/Themes/VLNThemeImages.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Toolkit/UIImage+NYXAdditions.hpp"

namespace VLNThemeImages {

// Builds image views from named images, tinting the image before the view is made. The disclosure
// indicator takes its name and bundle from the storage library once that is initialized, then goes
// through the same builder. Name and tint are recorded on the view even when no image was loaded.
std::shared_ptr<ui::ImageView> imageViewWithImageNamed_tintColor(const ns::String& name, const ui::ColorPtr& tint,
                                                                 const ns::BundlePtr& bundle) {
    auto image = bundle ? ui::Image::imageNamed_inBundle(name, bundle) : ui::Image::imageNamed(name);
    if (image && tint) image = UIImage_NYXAdditions::imageWithTintColor_ZorvToolkit(*image, tint);
    auto view = std::make_shared<ui::ImageView>(image);
    view->setImageName(name);
    view->setImageTintColor(tint);
    return view;
}

std::shared_ptr<ui::ImageView> disclosureIndicatorImageView(const ui::ColorPtr& tint) {
    ns::BundlePtr bundle;
    ns::String name = u"FM_folder_Acc";
    if (DXDockra::isInitialized()) {
        auto kit = DXDockra::sharedKit();
        name = kit->disclosureIndicatorImageName();
        bundle = kit->pBundle();
    }
    // Without the library's bundle there is no image to show, only the record of it.
    if (!bundle) {
        // The builder is not called here because it reads a nil bundle as the main bundle and
        // would search for the library's image there.
        auto view = std::make_shared<ui::ImageView>();
        view->setImageName(name);
        view->setImageTintColor(tint);
        return view;
    }
    return imageViewWithImageNamed_tintColor(name, tint, bundle);
}

}  // namespace VLNThemeImages
