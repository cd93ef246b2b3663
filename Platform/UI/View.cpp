/*
 * Keeps the view tree and what depends on it: geometry, window membership, layout, hit testing,
 * coordinate conversion, gesture recognizers, constraints, traits and animation blocks. A parent
 * holds its subviews by shared pointers in back-to-front order, and a child points back weakly, so
 * a lookup such as the window or the tint colour walks up the parents while layout, display and
 * notifications walk down. Changes of size or hierarchy only mark a view as needing layout; the
 * work is done when layoutIfNeeded() is called. Attaching or reordering a view needs it to be
 * owned by a shared_ptr, because it uses shared_from_this().
 */
#include "Platform/UI/View.hpp"

#include "Platform/UI/Appearance.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/DropInteraction.hpp"
#include "Platform/UI/GestureRecognizer.hpp"
#include "Platform/UI/Layer.hpp"
#include "Platform/UI/LayoutConstraint.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

#include <algorithm>

namespace ui {

namespace {
// Views fainter than this take no touches, as on the platform.
constexpr double kMinimumTouchAlpha = 0.01;
// Counts nested animation blocks, so isAnimating() stays true in the outer block after an inner
// one has ended.
int animationDepth = 0;  // main thread only
}  // namespace

// ---- geometry ---------------------------------------------------------------

void View::setFrame(const Rect& frame) {
    // Only a new size asks for layout; moving a view leaves the arrangement of its subviews as it
    // is.
    bool resized = frame.size != frame_.size;
    frame_ = frame;
    if (layer_) layer_->setFrame(frame);
    if (resized) setNeedsLayout();
}

void View::setBounds(const Rect& bounds) {
    boundsOrigin_ = bounds.origin;
    if (bounds.size != frame_.size) {
        // The new size grows or shrinks around the centre: a frame at (10, 10) of 100 by 50 has
        // its centre at (60, 35), so bounds of 60 by 30 move the origin to (30, 20).
        Point c = center();
        setFrame(MakeRect(c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height()));
    }
}

void View::setCenter(const Point& center) {
    frame_.origin = {center.x - frame_.width() / 2, center.y - frame_.height() / 2};
}

EdgeInsets View::safeAreaInsets() const {
    Window* w = window();
    if (!w) return {};
    EdgeInsets windowInsets = w->windowSafeAreaInsets();
    if (w == this) return windowInsets;
    // Each inset is the part of the window's inset that overlaps this view. With a window 800 high
    // and a bottom inset of 30, the limit is 770, so a view ending at 780 gets 10 and one ending
    // at 700 gets 0.
    Rect inWindow = convertRect_toView(bounds(), w);
    Rect windowBounds = w->bounds();
    EdgeInsets insets;
    insets.top = std::max(0.0, windowInsets.top - inWindow.minY());
    insets.left = std::max(0.0, windowInsets.left - inWindow.minX());
    insets.bottom = std::max(0.0, inWindow.maxY() - (windowBounds.height() - windowInsets.bottom));
    insets.right = std::max(0.0, inWindow.maxX() - (windowBounds.width() - windowInsets.right));
    return insets;
}

const std::shared_ptr<Layer>& View::layer() {
    // The layer is made on first use with the frame of that moment; later calls of setFrame() pass
    // their frame on to it.
    if (!layer_) {
        layer_ = std::make_shared<Layer>();
        layer_->setFrame(frame_);
    }
    return layer_;
}

// ---- hierarchy --------------------------------------------------------------

void View::addSubview(const ViewPtr& view) { insertSubview_atIndex(view, static_cast<ns::Integer>(subviews_.size())); }

void View::insertSubview_atIndex(const ViewPtr& view, ns::Integer index) {
    NS_ASSERT_MAIN_THREAD();
    if (!view || view.get() == this) return;
    // Taken before the move, since window() is found through the parents and gives the new answer
    // afterwards.
    Window* oldWindow = view->window();
    // A view that is already a child here is only reordered: it is not detached and gets no
    // willMoveToSuperview(), though didMoveToSuperview() still follows.
    if (view->superview().get() == this) {
        std::erase(subviews_, view);
    } else {
        view->willMoveToSuperview(this);
        view->detach();
    }
    // Clamped after the removal, because a reordered view has shortened the list: of three
    // children, moving one to index 3 puts it at index 2, the end.
    index = std::clamp<ns::Integer>(index, 0, static_cast<ns::Integer>(subviews_.size()));
    subviews_.insert(subviews_.begin() + index, view);
    view->superview_ = std::static_pointer_cast<View>(shared_from_this());
    view->didMoveToSuperview();
    if (view->window() != oldWindow) {
        // Views take the appearance proxies' values as they enter a window.
        if (view->window()) Appearance::shared().applyToViewTree(*view);
        view->notifyWindowChange();
    }
    setNeedsLayout();
}

void View::detach() {
    // Unlinks both directions without telling the view; the callers send the willMove and didMove
    // calls around it.
    if (auto parent = superview_.lock()) {
        std::erase_if(parent->subviews_, [this](const ViewPtr& v) { return v.get() == this; });
        parent->setNeedsLayout();
    }
    superview_.reset();
}

void View::removeFromSuperview() {
    NS_ASSERT_MAIN_THREAD();
    auto parent = superview();
    if (!parent) return;
    // The parent's list may hold the last reference to this view, so it has to be kept alive
    // through the calls after detach().
    auto keep = std::static_pointer_cast<View>(shared_from_this());
    // Read before detaching, as window() no longer finds the old window afterwards. A view that
    // was in no window gets no window notification.
    bool hadWindow = window() != nullptr;
    willMoveToSuperview(nullptr);
    detach();
    didMoveToSuperview();
    if (hadWindow) notifyWindowChange();
}

void View::notifyWindowChange() {
    // A view leaving the window gives up first-responder status.
    if (!window() && isFirstResponder()) resignFirstResponder();
    didMoveToWindow();
    // Iterates over a copy, because a callback may add or remove subviews and so invalidate
    // iterators into the list.
    auto children = subviews_;
    for (auto& child : children) child->notifyWindowChange();
}

void View::bringSubviewToFront(const ViewPtr& view) {
    auto found = std::find(subviews_.begin(), subviews_.end(), view);
    if (found == subviews_.end()) return;
    subviews_.erase(found);
    // The last subview is the front one, and hitTest() asks it first. A view that is not a child
    // here is left alone.
    subviews_.push_back(view);
}

void View::sendSubviewToBack(const ViewPtr& view) {
    auto found = std::find(subviews_.begin(), subviews_.end(), view);
    if (found == subviews_.end()) return;
    subviews_.erase(found);
    subviews_.insert(subviews_.begin(), view);
}

bool View::isDescendantOfView(const View* view) const {
    // The walk starts at the view itself, so a view counts as its own descendant; a null argument
    // gives false.
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v == view) return true;
    return false;
}

Window* View::window() const {
    const View* top = this;
    while (auto parent = top->superview_.lock()) top = parent.get();
    // The topmost ancestor counts only if it is a Window; a tree that hangs in no window gives
    // null.
    return dynamic_cast<Window*>(const_cast<View*>(top));
}

ViewPtr View::viewWithTag(ns::Integer tag) {
    // Searches depth first, the view itself before its subviews and those from back to front, so
    // the first match in that order wins when tags repeat.
    if (tag_ == tag) return std::static_pointer_cast<View>(shared_from_this());
    for (auto& child : subviews_)
        if (auto found = child->viewWithTag(tag)) return found;
    return nullptr;
}

std::shared_ptr<ViewController> View::viewController() const {
    return std::dynamic_pointer_cast<ViewController>(viewController_.lock());
}

// ---- appearance ---------------------------------------------------------------

void View::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden && isFirstResponder()) resignFirstResponder();
}

void View::setBackgroundColor(ColorPtr color) {
    backgroundColor_ = std::move(color);
    setNeedsDisplay();
}

ColorPtr View::tintColor() const {
    // The nearest view upwards with a colour of its own decides, this one included; null when none
    // has one.
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v->tintColor_) return v->tintColor_;
    return nullptr;
}

bool View::isEffectivelyHidden() const {
    // Alphas are tested one by one and not multiplied: a view of alpha 0.05 inside another of 0.05
    // is not hidden here, though the product is 0.0025.
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v->hidden_ || v->alpha_ < kMinimumTouchAlpha) return true;
    return false;
}

// ---- layout and display ---------------------------------------------------------

void View::setNeedsLayout() { needsLayout_ = true; }

void View::layoutIfNeeded() {
    NS_ASSERT_MAIN_THREAD();
    if (needsLayout_) {
        // Cleared before the callbacks, so a setNeedsLayout() made during the layout is kept for
        // the next pass instead of being lost.
        needsLayout_ = false;
        auto owner = viewController();
        if (owner) owner->viewWillLayoutSubviews();
        layoutSubviews();
        if (owner) owner->viewDidLayoutSubviews();
    }
    // Children come after their parent, so those resized by its layoutSubviews() are laid out in
    // the same pass. The copy allows callbacks to change the list.
    auto children = subviews_;
    for (auto& child : children) child->layoutIfNeeded();
}

void View::layoutSubviews() {}

void View::displayIfNeeded() {
    // A hidden view keeps its mark and is displayed on the first pass after it is shown again; its
    // subviews are still visited.
    if (needsDisplay_ && !hidden_) {
        needsDisplay_ = false;
        ++displayCount_;
    }
    auto children = subviews_;
    for (auto& child : children) child->displayIfNeeded();
}

void View::sizeToFit() {
    Size fitting = sizeThatFits(frame_.size);
    setFrame({frame_.origin, fitting});
}

// ---- input ---------------------------------------------------------------------

bool View::pointInside(const Point& point) const { return bounds().containsPoint(point); }

ViewPtr View::hitTest(const Point& point) {
    // A point outside this view ends the search here, so a subview that reaches beyond its parent
    // takes no touches there. An alpha of exactly 0.01 still does.
    if (hidden_ || alpha_ < kMinimumTouchAlpha || !userInteractionEnabled_ || !pointInside(point)) return nullptr;
    // Goes from front to back, so where siblings overlap the one on top wins.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& child = *it;
        // Subtracts the child's position and adds its scroll offset: point (50, 40), with the
        // child's frame at (10, 20) and its bounds origin at (0, 100), becomes (40, 120).
        Point inChild{point.x - child->frame_.minX() + child->boundsOrigin_.x,
                      point.y - child->frame_.minY() + child->boundsOrigin_.y};
        if (auto hit = child->hitTest(inChild)) return hit;
    }
    return std::static_pointer_cast<View>(shared_from_this());
}

namespace {
// The point in the coordinates of the topmost ancestor (the window).
Point toRoot(const View* view, Point point) {
    for (const View* v = view; v; v = v->superview().get()) {
        // The root's own frame is not added, so the result is in the root's coordinates and not in
        // those around it.
        if (!v->superview()) break;
        point = {point.x + v->frame().minX() - v->bounds().minX(), point.y + v->frame().minY() - v->bounds().minY()};
    }
    return point;
}
Point fromRoot(const View* view, Point point) {
    std::vector<const View*> chain;
    // Collected from the view upwards but applied from the outermost one down, undoing the steps
    // of toRoot() in reverse; the root is left out here too.
    for (const View* v = view; v && v->superview(); v = v->superview().get()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = {point.x - (*it)->frame().minX() + (*it)->bounds().minX(), point.y - (*it)->frame().minY() + (*it)->bounds().minY()};
    return point;
}
}  // namespace

Point View::convertPoint_toView(const Point& point, const View* view) const {
    Point root = toRoot(this, point);
    // Without a target view the point stays in the coordinates of the topmost ancestor.
    return view ? fromRoot(view, root) : root;
}

Point View::convertPoint_fromView(const Point& point, const View* view) const {
    Point root = view ? toRoot(view, point) : point;
    return fromRoot(this, root);
}

Rect View::convertRect_toView(const Rect& rect, const View* view) const {
    // The conversion only shifts points, so the size stays the same.
    return {convertPoint_toView(rect.origin, view), rect.size};
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer belongs to one view at a time; adding it again to the same view moves it to the
    // end of the list.
    if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer.get());
    gestureRecognizers_.push_back(recognizer);
    recognizer->view_ = std::static_pointer_cast<View>(shared_from_this());
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    std::erase_if(gestureRecognizers_, [recognizer](const auto& r) {
        if (r.get() != recognizer) return false;
        r->view_.reset();
        return true;
    });
}

// ---- constraints ----------------------------------------------------------------

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    if (!constraint) return;
    constraint->setActive(true);
    constraints_.push_back(constraint);
    setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (auto& c : constraints) addConstraint(c);
}

void View::removeConstraint(const LayoutConstraint* constraint) {
    std::erase_if(constraints_, [constraint](const auto& c) {
        // The constraint is deactivated before the list lets go of it, the counterpart of the
        // activation in addConstraint().
        if (c.get() != constraint) return false;
        c->setActive(false);
        return true;
    });
    setNeedsLayout();
}

// ---- traits --------------------------------------------------------------------

TraitCollection View::traitCollection() const {
    // The window itself must not ask window() again, as it would call this method without end; it
    // and views outside a window use the current traits.
    if (Window* w = window(); w && w != this) return w->traitCollection();
    return TraitCollection::current();
}

void View::propagateTraitChange(const TraitCollection& previous) {
    // Parents hear of the change before their subviews, and the list is copied only after the
    // view's own callback, so subviews added there are told as well.
    traitCollectionDidChange(previous);
    auto children = subviews_;
    for (auto& child : children) child->propagateTraitChange(previous);
}

// ---- animation -------------------------------------------------------------------

void View::animateWithDuration_delay_options_animations_completion(double duration, double delay, ViewAnimationOptions,
                                                                   const ns::Block<void()>& animations,
                                                                   ns::Block<void(bool)> completion) {
    ++animationDepth;
    // The changes run at once, inside this call; only the completion waits.
    if (animations) animations();
    --animationDepth;
    if (!completion) return;
    // Negative times count as zero: a duration of 0.3 with a delay of 0.1 waits 0.4, with a delay
    // of -1 it waits 0.3. The completion is given true.
    double total = std::max(0.0, duration) + std::max(0.0, delay);
    ns::RunLoop::main().performAfterDelay(nullptr, u"animationDidStop:finished:", nullptr, total,
                                          [completion = std::move(completion)] { completion(true); });
}

bool View::isAnimating() { return animationDepth > 0; }

// ---- interactions ----------------------------------------------------------------------

void View::addInteraction(const std::shared_ptr<Interaction>& interaction) {
    if (!interaction) return;
    // An interaction has one view at a time, so its former owner lets go of it first.
    if (auto owner = interaction->view()) owner->removeInteraction(interaction);
    interactions_.push_back(interaction);
    interaction->view_ = std::static_pointer_cast<View>(shared_from_this());
}

void View::removeInteraction(const std::shared_ptr<Interaction>& interaction) {
    auto found = std::find(interactions_.begin(), interactions_.end(), interaction);
    // An interaction held by another view returns here, so its link to that view stays intact.
    if (found == interactions_.end()) return;
    interactions_.erase(found);
    interaction->view_.reset();
}

// ---- chain and description ----------------------------------------------------------

ResponderPtr View::nextResponder() const {
    // A view that belongs to a controller passes events to it first; other views pass them to
    // their superview.
    if (auto owner = viewController()) return owner;
    return superview();
}

ns::String View::description() const {
    // The closing bracket is left off until the end, so the optional parts can be appended: tag 5
    // and hidden give "; tag = 5; hidden = YES>" after the frame.
    ns::String text = ns::stringWithFormat("<%@: #%lu; frame = (%g %g; %g %g)", className(), hash(), frame_.minX(),
                                           frame_.minY(), frame_.width(), frame_.height());
    if (tag_ != 0) text = ns::stringWithFormat("%@; tag = %ld", text, tag_);
    if (hidden_) text = ns::stringWithFormat("%@; hidden = YES", text);
    if (alpha_ != 1.0) text = ns::stringWithFormat("%@; alpha = %g", text, alpha_);
    return ns::stringWithFormat("%@>", text);
}

}  // namespace ui
