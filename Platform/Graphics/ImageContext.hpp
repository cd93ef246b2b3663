// The current drawing context of each thread: a stack of image contexts
// (begun, drawn into, taken as an image, ended) and of contexts pushed by
// whoever draws views. Drawing calls go to the top of the calling thread's stack.
//
// Example:
//   ui::GraphicsBeginImageContextWithOptions({20, 10}, false, 2.0);
//   ui::GraphicsGetCurrentContext()->fillRect(ui::MakeRect(0, 0, 20, 10));
//   ui::ImagePtr image = ui::GraphicsGetImageFromCurrentImageContext();   // 40 x 20 pixels
//   ui::GraphicsEndImageContext();
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Range.hpp"

#include <memory>

namespace ui {

class GraphicsContext;
class Image;

// Pushes a transparent (or, when opaque, black and alpha-free) bitmap of the
// size in points times the scale, at least one pixel a side. A scale of 0 or
// below counts as 1. Always pushes an entry to keep begin and end paired; its
// context is nil when the size is empty or not finite or the bitmap cannot be
// made (cairo allows at most 32767 pixels a side).
void GraphicsBeginImageContextWithOptions(const ns::Size& size, bool opaque, double scale);
inline void GraphicsBeginImageContext(const ns::Size& size) { GraphicsBeginImageContextWithOptions(size, false, 1.0); }

// The top context of this thread; nil when the stack is empty.
GraphicsContext* GraphicsGetCurrentContext();

// A copy of what the top image context holds so far, with its scale; nil
// when the top entry is no image context or has no bitmap.
std::shared_ptr<Image> GraphicsGetImageFromCurrentImageContext();

// Removes the top entry when it is an image context; otherwise nothing.
void GraphicsEndImageContext();

// Begins an image context, lets `actions` draw into it (skipped when the
// context is nil), takes the image and ends the context; nil without a bitmap.
std::shared_ptr<Image> GraphicsImageWithActions(const ns::Size& size, bool opaque, double scale,
                                                const ns::Block<void(GraphicsContext&)>& actions);

// Makes a context current for drawing code (the caller keeps it alive until
// the matching pop); GraphicsPopContext removes it again and nothing else.
void GraphicsPushContext(GraphicsContext& context);
void GraphicsPopContext();

}  // namespace ui
