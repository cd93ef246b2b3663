// Image additions: an image's alpha mask filled with one colour.
#pragma once

#include "Platform/Text/Color.hpp"

#include <memory>

namespace ui {
class Image;
}

namespace UIImage_NYXAdditions {

// A new, not opaque image of the receiver's size and scale: the colour
// wherever the receiver has alpha (in the same measure), transparent
// elsewhere. A nil colour fills with the drawing context's default black.
// Nil when no image context can be made.
std::shared_ptr<ui::Image> imageWithTintColor_ZorvToolkit(const ui::Image& self, const ui::ColorPtr& color);

}  // namespace UIImage_NYXAdditions
