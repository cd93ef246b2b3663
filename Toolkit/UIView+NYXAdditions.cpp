// View frame helpers, traversal, rounded rectangles and the first-responder search.
#include "Toolkit/UIView+NYXAdditions.hpp"

#include "Platform/Graphics/BezierPath.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Window.hpp"

#include <cmath>

namespace UIView_NYXAdditions {

double pX(const ui::View& self) { return self.frame().origin.x; }
double pY(const ui::View& self) { return self.frame().origin.y; }
double pWidth(const ui::View& self) { return self.frame().size.width; }
double pHeight(const ui::View& self) { return self.frame().size.height; }

namespace {

// Sets the view's frame with one field of it changed.
template <class Change>
void changeFrame(ui::View& self, Change change) {
    // The frame is read, changed and set as a whole, so the other three fields keep their values
    // and each setter sets the frame once.
    auto frame = self.frame();
    change(frame);
    self.setFrame(frame);
}

}  // namespace

void setPX(ui::View& self, double value) { changeFrame(self, [value](auto& frame) { frame.origin.x = value; }); }
void setPY(ui::View& self, double value) { changeFrame(self, [value](auto& frame) { frame.origin.y = value; }); }
void setPWidth(ui::View& self, double value) { changeFrame(self, [value](auto& frame) { frame.size.width = value; }); }
void setPHeight(ui::View& self, double value) { changeFrame(self, [value](auto& frame) { frame.size.height = value; }); }

// The delegate's window is preferred and the key window is the fallback. The result can be nil,
// which callers have to test.
std::shared_ptr<ui::Window> applicationWindow() {
    auto& application = ui::Application::sharedApplication();
    if (auto delegate = application.delegate()) {
        if (auto window = delegate->window()) return window;
    }
    return application.keyWindow();
}

bool pHasWindowWidth(const ui::View& self) {
    auto window = applicationWindow();
    // Widths are compared with a small tolerance, since computed frames can differ by a rounding
    // error. Without a window the answer is false.
    return window && std::fabs(pWidth(self) - pWidth(*window)) < 0.001;
}

void callBlockRecursively(const ui::ViewPtr& self, const ns::Block<void(const ui::ViewPtr&)>& block) {
    if (!self || !block) return;
    // A view is handled before its subviews are read, so subviews the block adds to it are visited
    // too.
    block(self);
    auto subviews = self->subviews();  // a copy: the block may change the tree
    for (const auto& subview : subviews) callBlockRecursively(subview, block);
}

void callBlockRecursively_completion(const ui::ViewPtr& self, const ns::Block<void(const ui::ViewPtr&)>& block,
                                     const ns::Block<void(const ui::ViewPtr&)>& completion) {
    callBlockRecursively(self, block);
    // Runs once, for the root, after the whole tree is done, and also when there was no block to
    // call.
    if (completion) completion(self);
}

// The deltas are added to the frame and not applied as a scale: {0, 10, 0, -10} moves the top down
// by 10 and leaves the bottom edge in place. The returned frame is the one passed to setFrame().
ui::Rect frameTransform(ui::View& self, const ui::Rect& deltas) {
    auto frame = self.frame();
    frame.origin.x += deltas.origin.x;
    frame.origin.y += deltas.origin.y;
    frame.size.width += deltas.size.width;
    frame.size.height += deltas.size.height;
    self.setFrame(frame);
    return frame;
}

void frameTransformSubviews_withTag(ui::View& self, const ui::Rect& deltas, ns::Integer tag) {
    // Only direct subviews are looked at; deeper ones and the view itself keep their frames.
    for (const auto& subview : self.subviews()) {
        if (subview->tag() == tag) frameTransform(*subview, deltas);
    }
}

void setWidth_animated(const ui::ViewPtr& self, double width, bool animated) {
    if (!self) return;
    if (!animated) {
        setPWidth(*self, width);
        return;
    }
    // The block holds the view by shared pointer, so the view lives at least as long as the block
    // does.
    ui::View::animateWithDuration_animations(0.33, [self, width] { setPWidth(*self, width); });
}

void drawRoundedRect_cornerRadius_lineWidth_strokeColor_fillColor(const ui::View& self, const ui::Rect& rect,
                                                                   double cornerRadius, double lineWidth,
                                                                   const ui::ColorPtr& strokeColor,
                                                                   const ui::ColorPtr& fillColor) {
    (void)self;  // draws wherever the view's drawing goes: the current context
    ui::GraphicsContext* context = ui::GraphicsGetCurrentContext();
    if (!context) return;
    auto path = ui::BezierPath::bezierPathWithRoundedRect_cornerRadius(rect, cornerRadius);
    path.setLineWidth(lineWidth);
    // The fill comes before the stroke, because the line is centred on the path and its inner half
    // would otherwise be painted over. A nil colour leaves out its part, and the colours set here
    // stay set in the context.
    if (fillColor) {
        context->setFillColor(*fillColor);
        path.fillInContext(*context);
    }
    if (strokeColor) {
        context->setStrokeColor(*strokeColor);
        path.strokeInContext(*context);
    }
}

}  // namespace UIView_NYXAdditions

namespace UIResponder_NYXAdditions {

namespace {

// Carries the answer from the action handler back to currentFirstResponder(). It is weak, so the
// search does not keep a responder alive.
std::weak_ptr<ui::Responder> gFirstResponder;

void installFindAction() {
    // The static initialiser runs once, on the first search, so the action is registered a single
    // time however often the search is made.
    static const bool installed = [] {
        ui::Responder::addCategoryAction(u"findFirstResponder:", [](ui::Responder& receiver, const ns::ObjectPtr&) {
            gFirstResponder = std::static_pointer_cast<ui::Responder>(receiver.shared_from_this());
        });
        return true;
    }();
    (void)installed;
}

}  // namespace

ui::ResponderPtr currentFirstResponder() {
    installFindAction();
    // Cleared before sending, so that a search nobody answers gives nil and not the previous
    // result.
    gFirstResponder.reset();
    // With a nil target the action goes to the first responder, whose handler stores the receiver
    // in gFirstResponder. The send has to finish before the next line reads it.
    ui::Application::sharedApplication().sendAction_to_from_forEvent(u"findFirstResponder:", nullptr, nullptr);
    // The lock takes a strong reference before the global is cleared, so the result stays valid
    // for the caller.
    auto found = gFirstResponder.lock();
    gFirstResponder.reset();
    return found;
}

}  // namespace UIResponder_NYXAdditions
