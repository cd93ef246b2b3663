// View additions: frame component accessors, recursive traversal, frame
// deltas, rounded rectangles drawn in the current context, the app's window,
// and the current first responder.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/UI/View.hpp"

namespace ui {
class Window;
}

namespace UIView_NYXAdditions {

double pX(const ui::View& self);
double pY(const ui::View& self);
double pWidth(const ui::View& self);
double pHeight(const ui::View& self);
void setPX(ui::View& self, double value);
void setPY(ui::View& self, double value);
void setPWidth(ui::View& self, double value);
void setPHeight(ui::View& self, double value);
// The width equals the app window's width (within 0.001).
bool pHasWindowWidth(const ui::View& self);

// The view, then its subviews in order, depth first.
void callBlockRecursively(const ui::ViewPtr& self, const ns::Block<void(const ui::ViewPtr&)>& block);
void callBlockRecursively_completion(const ui::ViewPtr& self, const ns::Block<void(const ui::ViewPtr&)>& block,
                                     const ns::Block<void(const ui::ViewPtr&)>& completion);
// Adds the deltas to x, y, width and height; answers the new frame.
ui::Rect frameTransform(ui::View& self, const ui::Rect& deltas);
void frameTransformSubviews_withTag(ui::View& self, const ui::Rect& deltas, ns::Integer tag);
// Animated over 0.33 s when asked.
void setWidth_animated(const ui::ViewPtr& self, double width, bool animated);

// In the current drawing context: a rounded rectangle with that radius and
// line width, filled with the fill colour when there is one, then stroked
// (centred on its edge) with the stroke colour when there is one. The
// colours stay set on the context. Nothing without a current context.
void drawRoundedRect_cornerRadius_lineWidth_strokeColor_fillColor(const ui::View& self, const ui::Rect& rect,
                                                                   double cornerRadius, double lineWidth,
                                                                   const ui::ColorPtr& strokeColor,
                                                                   const ui::ColorPtr& fillColor);

// The application delegate's window, else the key window; nil when there is none.
std::shared_ptr<ui::Window> applicationWindow();

}  // namespace UIView_NYXAdditions

namespace UIResponder_NYXAdditions {

// The first responder, found by sending an action to the nil target; nil when none.
ui::ResponderPtr currentFirstResponder();

}  // namespace UIResponder_NYXAdditions
