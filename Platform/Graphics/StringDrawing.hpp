// Measuring and drawing a string with one set of attributes in a rectangle:
// short texts such as a page footer or a sample line. Laid out like styled
// text by the framesetter (TextFrame.hpp), wrapped at the rectangle's width.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/Range.hpp"

namespace ui {

class GraphicsContext;

// Options with the platform's values. Lines always start at the rectangle's
// top-left corner (the line-fragment origin); the lines that do not fit the
// height are left out whether or not the last visible one is marked as
// truncated, and no ellipsis is drawn.
enum StringDrawingOptions : ns::UInteger {
    StringDrawingUsesLineFragmentOrigin = 1u << 0,
    StringDrawingTruncatesLastVisibleLine = 1u << 5,
};

// The rectangle the lines that fit `size` cover, from (0, 0): as wide as the
// widest line and as high as the lines together. Empty for an empty string.
ns::Rect boundingRectWithSize_options_attributes(const ns::String& string, const ns::Size& size, ns::UInteger options,
                                                 const ns::Dictionary& attributes);

// Draws the lines that fit the rectangle into the context, or the current
// drawing context when none is given (nothing without one).
void drawInRect_withAttributes(const ns::String& string, const ns::Rect& rect, const ns::Dictionary& attributes,
                               GraphicsContext* context = nullptr);

}  // namespace ui
