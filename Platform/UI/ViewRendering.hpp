// Pictures of views: a view tree drawn into a new image, for checks of what a
// screen shows and for export.
#pragma once

#include <memory>

namespace ui {

class Image;
class View;

// The view and its visible subviews at the view's bounds size times the
// scale, after pending layout is served; transparent where nothing is drawn.
// Nil when the bounds are empty or too large for a bitmap.
std::shared_ptr<Image> ImageFromView(View& view, double scale);

}  // namespace ui
