// What "screen" of an app run tells of a tablet's popover and of the root's
// toolbar beyond the view tree: the popover's content, size, what it points
// at and its arrow, and a toolbar that takes no touches (while a text is
// edited on a tablet).
//
// Example (a Save As popover at the toolbar's Share button):
//   popover: DXSaveFileViewController 420x700 at "Share", arrow down, themed
#pragma once

#include <memory>
#include <string>

class VLNRootViewController;
namespace ui {
class PopoverController;
}

namespace velmora {

// "CLASS WxH at ANCHOR, arrow DIRECTION[, themed]": the class of the content's
// first screen; the anchor is the toolbar button's label in quotes, else the
// label of the view the popover points at (or the first label inside it: a
// page overview's cell by its page), else its class; where it points is
// where the popover placed itself; themed when it draws the theme's arrow.
std::string describePopover(const VLNRootViewController& root, const ui::PopoverController& popover);

// "toolbar: off" when the root's toolbar takes no touches; empty otherwise.
std::string describeToolbarState(const VLNRootViewController& root);

}  // namespace velmora
