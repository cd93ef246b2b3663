// The free-standing popover: placement, background and dismissal.
#include "Platform/UI/PopoverController.hpp"

#include "Platform/UI/Application.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

#include <algorithm>

namespace ui {

// ---- the background ---------------------------------------------------------------------

std::vector<ViewPtr> PopoverTouchableView::passthroughViews() const {
    // Background views are held weakly, so an entry whose view is gone fails to lock and is
    // skipped; the caller gets strong references that stay valid while it walks the list.
    std::vector<ViewPtr> views;
    for (const auto& weak : passthroughViews_)
        if (auto view = weak.lock()) views.push_back(view);
    return views;
}

void PopoverTouchableView::setPassthroughViews(const std::vector<ViewPtr>& views) {
    passthroughViews_.assign(views.begin(), views.end());
}

ViewPtr PopoverTouchableView::passthroughHit(const Point& point) {
    auto self = std::static_pointer_cast<View>(shared_from_this());
    auto parent = superview();
    if (!parent) return self;
    // The flag must drop again right after the parent has answered: left set, hitTest would return
    // null for every later touch and the background could no longer catch one.
    testingHits_ = true;
    ViewPtr found = parent->hitTest(convertPoint_toView(point, parent.get()));
    testingHits_ = false;
    if (!found) return self;
    // A hit anywhere inside a pass-through view counts, and the deepest view found is returned: a
    // button in a passed-through toolbar gets the touch itself, not the toolbar. Whatever else
    // lies behind is shielded by this view.
    for (const auto& passthrough : passthroughViews())
        if (found == passthrough || found->isDescendantOfView(passthrough.get())) return found;
    return self;
}

ViewPtr PopoverTouchableView::hitTest(const Point& point) {
    if (testingHits_) return nullptr;
    ViewPtr hit = View::hitTest(point);
    // With forwarding disabled the base answer stands, so pass-through views are not consulted.
    // Otherwise only a hit on this view itself is looked up behind it; a miss or a hit on a
    // subview is returned as it is.
    if (!hit || touchForwardingDisabled_) return hit;
    if (hit.get() != this) return hit;
    return passthroughHit(point);
}

void PopoverTouchableView::touchBegan() {
    if (auto popover = delegate()) popover->backgroundTouched();
}

// ---- the popover ------------------------------------------------------------------------

PopoverController::PopoverController(const ViewControllerPtr& content) : content_(content) {}

// A controller released while its popover is shown takes both views off the host, without
// appearance calls to the content or a word to the delegate.
PopoverController::~PopoverController() {
    if (touchView_) touchView_->removeFromSuperview();
    if (popoverView_) popoverView_->removeFromSuperview();
}

void PopoverController::setPassthroughViews(const std::vector<ViewPtr>& views) {
    // Kept for the next presentation, which builds a new background and hands it this list.
    passthrough_ = views;
    if (touchView_) touchView_->setPassthroughViews(views);
}

ViewPtr PopoverController::keyViewForView(const ViewPtr& view) {
    if (view && view->window()) return std::static_pointer_cast<View>(view->window()->shared_from_this());
    return Application::sharedApplication().keyWindow();
}

std::shared_ptr<PopoverTouchableView> PopoverController::makeTouchableView(const Rect& frame) {
    return std::make_shared<PopoverTouchableView>(frame);
}

void PopoverController::place(const Rect& anchor, const ViewPtr& view, const ViewPtr& host, unsigned directions) {
    // The caller's rectangle is in its view's coordinates (a scrolled grid's
    // cell frame counts from the grid's content); the popover lives in the host's.
    const Rect rect = view && view != host ? view->convertRect_toView(anchor, host.get()) : anchor;
    // For a 320 x 216 content, a host of 1024 x 768 at the origin and an anchor at (10, 100) sized
    // 40 x 40: height is 236, below 628, above 100. With both directions allowed the arrow points
    // up, x is clamped from -130 to 0, y is 140 and the arrow offset is -130.
    placedAnchorRect_ = rect;
    const Rect area = host->bounds();
    const double height = contentSize_.height + cArrowHeight;
    const double below = area.maxY() - rect.maxY();
    const double above = rect.minY() - area.minY();
    bool up = directions & PopoverArrowDirectionUp;
    bool down = directions & PopoverArrowDirectionDown;
    // Room is compared only when both or neither of up and down are allowed, so a mask of just
    // left or right also lands here; a tie goes to up. A single allowed direction is kept however
    // little room it has.
    if (up && down) up = below >= above;
    else if (!up && !down) up = below >= above;
    arrow_ = up ? PopoverArrowDirectionUp : PopoverArrowDirectionDown;
    double x = rect.minX() + rect.width() / 2 - contentSize_.width / 2;
    // The left bound is applied last, so a content wider than the host starts at the host's left
    // edge and runs over on the right.
    x = std::max(area.minX(), std::min(x, area.maxX() - contentSize_.width));
    const double y = up ? rect.maxY() : rect.minY() - height;
    popoverView_->setFrame(MakeRect(x, y, contentSize_.width, height));
    if (auto content = content_ ? content_->view() : nullptr)
        content->setFrame(MakeRect(0, up ? cArrowHeight : 0, contentSize_.width, contentSize_.height));
    if (backgroundView_) {
        backgroundView_->setFrame(MakeRect(0, 0, contentSize_.width, height));
        backgroundView_->setArrowDirection(arrow_);
        // The arrow points at the anchor's middle, which the clamping above may have moved off the popover's middle.
        backgroundView_->setArrowOffset(rect.minX() + rect.width() / 2 - (x + contentSize_.width / 2));
        // The base setters for direction and offset only store their values; marking the layout
        // stale and running it now lets the background arrange its arrow before this call returns.
        backgroundView_->setNeedsLayout();
        backgroundView_->layoutIfNeeded();
    }
}

void PopoverController::presentPopoverFromRect_inView_permittedArrowDirections_animated(const Rect& rect,
                                                                                        const ViewPtr& view,
                                                                                        unsigned directions, bool) {
    ViewPtr host = keyViewForView(view);
    // Checked before the old popover is dismissed: without a host, one already shown stays as it
    // is.
    if (!host) return;
    if (visible_) dismissPopoverAnimated(false);
    // Needs the controller to be owned by a shared_ptr. The background keeps only a weak reference
    // to it, so the two do not keep each other alive.
    auto self = std::static_pointer_cast<PopoverController>(shared_from_this());
    touchView_ = makeTouchableView(host->bounds());
    touchView_->setDelegate(self);
    touchView_->setPassthroughViews(passthrough_);
    popoverView_ = std::make_shared<View>();
    backgroundView_ = backgroundMaker_ ? backgroundMaker_(MakeRect(0, 0, contentSize_.width, contentSize_.height + cArrowHeight)) : nullptr;
    // Added before the content, which therefore lies on top of it.
    if (backgroundView_) popoverView_->addSubview(backgroundView_);
    if (content_) popoverView_->addSubview(content_->view());
    // The touch view goes in first so that the popover is in front of it and takes the touches
    // within its own frame.
    host->addSubview(touchView_);
    host->addSubview(popoverView_);
    // Set before the content hears that it appears, so view() and anchorRect() already answer if
    // it asks.
    visible_ = true;
    anchorRect_ = rect;
    anchorView_ = view;
    place(rect, view, host, directions);
    // The content is on screen now: it appears as a presented screen does
    // (a navigation controller shows its top screen, a panel sets itself up).
    if (content_) {
        content_->beginAppearanceTransition(true, false);
        content_->endAppearanceTransition();
    }
}

void PopoverController::repositionPopoverFromRect_inView_permittedArrowDirections_animated(const Rect& rect,
                                                                                          const ViewPtr& view,
                                                                                          unsigned directions, bool) {
    if (!visible_) return;
    // A shown popover stays in its current host, even when the new anchor view belongs to another
    // window; the lookup is only for a popover view that has lost its superview.
    ViewPtr host = popoverView_->superview();
    if (!host) host = keyViewForView(view);
    if (!host) return;
    anchorRect_ = rect;
    anchorView_ = view;
    place(rect, view, host, directions);
}

void PopoverController::dismissPopoverAnimated(bool) {
    if (!visible_) return;
    // Cleared first, so a dismissal called again from the content's disappearance stops at the
    // check above.
    visible_ = false;
    if (content_) content_->beginAppearanceTransition(false, false);
    // A view that was never loaded is not loaded just to be removed, and one that has since moved
    // to another parent is left there.
    if (content_ && content_->isViewLoaded() && content_->view()->superview() == popoverView_)
        content_->view()->removeFromSuperview();
    if (content_) content_->endAppearanceTransition();
    touchView_->removeFromSuperview();
    popoverView_->removeFromSuperview();
}

void PopoverController::backgroundTouched() {
    if (!visible_) return;
    // The delegate may drop the last outside reference in either call; this one keeps the
    // controller alive to the end.
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->popoverControllerShouldDismissPopover(*this)) return;
    dismissPopoverAnimated(true);
    // Looked up again, since the weakly held delegate may have gone or been replaced during the
    // dismissal.
    if (auto d = delegate()) d->popoverControllerDidDismissPopover(*this);
}

}  // namespace ui
