// The print preview's two interfaces, portrait and landscape: the PDF view,
// the page-range line, the action, options and cancel buttons and the four
// page buttons (tags 100 first, 101 previous, 102 next, 103 last). Making an
// interface connects the owner's outlets and actions, as loading an
// interface file with the screen as its owner would.
//
// Layout: portrait puts the buttons in a bar below the PDF view, landscape
// beside it on the right, so that the pages get the height.
#pragma once

#include "Platform/UI/Geometry.hpp"

#include <memory>

namespace ui {
class View;
}
class VLNPrintViewController;

namespace VLNPrintViewInterface {

// The interface of the type (1 portrait, 2 landscape) sized to `bounds`;
// nil for another type.
std::shared_ptr<ui::View> makeInterface(VLNPrintViewController& owner, long type, const ui::Rect& bounds);

}  // namespace VLNPrintViewInterface
