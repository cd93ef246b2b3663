// An image view sized to its image.
#include "Platform/UI/ImageView.hpp"

namespace ui {

ImageView::ImageView(ImagePtr image) : View(Rect{{0, 0}, image ? image->size() : Size{}}), image_(std::move(image)) {}

}  // namespace ui
