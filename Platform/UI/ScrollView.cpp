// Scroll views: offsets, animated scrolling, dragging, deceleration and zoom.
#include "Platform/UI/ScrollView.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Exception.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Each kind of motion has its own selector name, so stopMotion can cancel its pending step without
// touching other delayed calls.
const ns::String kAnimationStep = u"scrollAnimationStep";
const ns::String kDecelerationStep = u"scrollDecelerationStep";

double now() { return ns::Clock::current().monotonicNow(); }

// Ease in and out, as the platform's default animation curve.
double easeInOut(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }

}  // namespace

ScrollView::~ScrollView() = default;

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// The outer max covers content smaller than the view: content 300 high in a view 480 high with a
// top inset of 20 gives max(-20, -180) = -20, so that axis cannot scroll. It also keeps the
// maximum from falling below the minimum, which std::clamp in clamped() requires.
Point ScrollView::maximumContentOffset() const {
    Point least = minimumContentOffset();
    return {std::max(least.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(least.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

Point ScrollView::clamped(const Point& offset) const {
    Point least = minimumContentOffset();
    Point most = maximumContentOffset();
    return {std::clamp(offset.x, least.x, most.x), std::clamp(offset.y, least.y, most.y)};
}

// Scrolling by touch, timer or setter all ends here. An unchanged offset returns early, so nobody
// is told of a move that did not happen. The subclass hook runs before the delegate, which
// therefore sees a view that has already adjusted itself.
void ScrollView::moveOffset(const Point& offset) {
    if (offset == contentOffset()) return;
    setBounds({offset, bounds().size});
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

// Ends a running animation or deceleration where it stands, without telling the delegate that it
// finished. The flag is cleared and the pending step cancelled together, since the steps
// reschedule themselves.
void ScrollView::stopMotion() {
    // The view must already be owned by a shared_ptr here, so the offset cannot be set from a
    // constructor.
    auto self = shared_from_this();
    auto& loop = ns::RunLoop::main();
    if (animating_) {
        animating_ = false;
        loop.cancelPreviousPerformRequestsWithTarget_selector_object(self, kAnimationStep, {});
    }
    if (decelerating_) {
        decelerating_ = false;
        loop.cancelPreviousPerformRequestsWithTarget_selector_object(self, kDecelerationStep, {});
    }
}

void ScrollView::setContentOffset(const Point& offset) {
    NS_ASSERT_MAIN_THREAD();
    stopMotion();
    moveOffset(offset);
}

void ScrollView::setContentOffset_animated(const Point& offset, bool animated) {
    NS_ASSERT_MAIN_THREAD();
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    stopMotion();
    if (offset == contentOffset()) {
        // Nothing to move, yet the platform still ends the animation.
        ns::RunLoop::main().performAfterDelay(shared_from_this(), kAnimationStep, {}, 0, [this] {
            if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
        });
        return;
    }
    animating_ = true;
    // Starts from wherever the offset is now, so a new scroll that interrupts an old one continues
    // without a jump.
    animationFrom_ = contentOffset();
    animationTo_ = offset;
    animationStart_ = now();
    ns::RunLoop::main().performAfterDelay(shared_from_this(), kAnimationStep, {}, cMotionStep, [this] { animationStep(); });
}

void ScrollView::animationStep() {
    // A step that still arrives after stopMotion does nothing and schedules no other.
    if (!animating_) return;
    // Progress comes from the clock and not from counting steps, so a late step catches up; the
    // cap keeps one that comes after the end from overshooting.
    double t = std::min(1.0, (now() - animationStart_) / cScrollAnimationDuration);
    // The curve is slow at both ends: a quarter of the time covers 2 * 0.25 * 0.25 = 0.125 of the
    // way, half the time covers 0.5.
    double share = easeInOut(t);
    Point at{animationFrom_.x + (animationTo_.x - animationFrom_.x) * share,
             animationFrom_.y + (animationTo_.y - animationFrom_.y) * share};
    // Uses the target itself, because the interpolation may miss it by a rounding error.
    if (t >= 1.0) at = animationTo_;
    moveOffset(at);
    if (t >= 1.0) {
        // Cleared before the delegate hears of it, so the delegate can start another scroll from
        // the callback.
        animating_ = false;
        if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
        return;
    }
    // The last step lands exactly at the end of the animation.
    double left = animationStart_ + cScrollAnimationDuration - now();
    // With 0.295 of the 0.3 seconds gone, the next step comes after 0.005 seconds instead of 1/60.
    ns::RunLoop::main().performAfterDelay(shared_from_this(), kAnimationStep, {}, std::min(cMotionStep, std::max(left, 0.0)),
                                          [this] { animationStep(); });
}

void ScrollView::scrollRectToVisible_animated(const Rect& rect, bool animated) {
    NS_ASSERT_MAIN_THREAD();
    Point offset = contentOffset();
    // The bounds origin is the content offset, so this rectangle is already in content
    // coordinates, like the one passed in.
    Rect visible = InsetRect(bounds(), contentInset_);
    // Gives the signed distance to scroll along one axis. With 100 to 500 visible, a range of 450
    // to 560 gives 60, a range of 20 to 80 gives -80, and one of 200 to 300 gives 0.
    auto axis = [](double low, double high, double visibleLow, double visibleHigh) {
        // Too tall to fit: show its start.
        if (high - low > visibleHigh - visibleLow || low < visibleLow) return low - visibleLow;
        if (high > visibleHigh) return high - visibleHigh;
        return 0.0;
    };
    Point target{offset.x + axis(rect.minX(), rect.maxX(), visible.minX(), visible.maxX()),
                 offset.y + axis(rect.minY(), rect.maxY(), visible.minY(), visible.maxY())};
    // A rectangle near or beyond the content's edge scrolls only as far as the edge allows.
    target = clamped(target);
    if (target == offset) return;
    setContentOffset_animated(target, animated);
}

// ---- zoom -------------------------------------------------------------------------------

void ScrollView::setZoomScale_animated(double scale, bool animated) {
    NS_ASSERT_MAIN_THREAD();
    (void)animated;  // the model takes the final scale at once
    // If the maximum is set below the minimum, the minimum wins: limits of 2 and 1 pin the scale
    // to 2. The limits are applied here and not when they are set, so changing them leaves the
    // present scale alone until the next call.
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    if (scale == zoomScale_) return;
    zoomScale_ = scale;
    if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

void ScrollView::zoomStep(ZoomPhase phase, double scale) {
    NS_ASSERT_MAIN_THREAD();
    auto d = delegate();
    switch (phase) {
        case ZoomPhase::Began:
            zooming_ = true;
            zoomStartScale_ = zoomScale_;
            if (d) d->scrollViewWillBeginZooming_withView(*this, nullptr);
            break;
        case ZoomPhase::Changed:
            // Multiplies the scale at the start of the pinch, not the current one, so steps do not
            // compound: from 1.5, a step of 2 asks for 3 however many steps came before. The
            // limits are applied afterwards.
            if (zooming_) setZoomScale(zoomStartScale_ * scale);
            break;
        case ZoomPhase::Ended:
            // An end without a matching Began is ignored, so the delegate gets no unpaired call.
            if (!zooming_) return;
            zooming_ = false;
            if (d) d->scrollViewDidEndZooming_withView_atScale(*this, nullptr, zoomScale_);
            break;
    }
}

// ---- touches ----------------------------------------------------------------------------

void ScrollView::beginTouch() {
    NS_ASSERT_MAIN_THREAD();
    stopMotion();
    tracking_ = true;
}

void ScrollView::dragBy(const Point& delta) {
    NS_ASSERT_MAIN_THREAD();
    // With scrolling disabled the touch is still tracked but never turns into a drag, so endTouch
    // then makes no delegate calls.
    if (!tracking_ || !scrollEnabled_) return;
    // The drag begins with the first movement and not with the touch, so a plain tap announces
    // nothing.
    if (!dragging_) {
        dragging_ = true;
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
        ns::NotificationCenter::defaultCenter().postNotificationName_object(ScrollViewWillBeginDraggingNotification,
                                                                            ns::Id(shared_from_this()));
    }
    Point offset = contentOffset();
    // Each movement adds to the offset already clamped. Distance dragged past an edge is not
    // remembered, so moving back scrolls at once.
    moveOffset(clamped({offset.x + delta.x, offset.y + delta.y}));
}

void ScrollView::endTouch(const Point& velocity) {
    NS_ASSERT_MAIN_THREAD();
    if (!tracking_) return;
    tracking_ = false;
    if (!dragging_) return;
    // One strong reference serves the whole release, so the same delegate gets the full sequence
    // even if it is replaced during a callback.
    auto d = delegate();
    // Where the deceleration would come to rest (the sum of the decaying steps).
    double k = 1000.0 * std::log(decelerationRate_);
    Point start = contentOffset();
    Point predicted = clamped({start.x - velocity.x / k, start.y - velocity.y / k});
    Point target = predicted;
    if (d) d->scrollViewWillEndDragging_withVelocity_targetContentOffset(*this, velocity, &target);
    // Cleared between the two calls: the delegate finds isDragging() true in willEndDragging and
    // false in didEndDragging.
    dragging_ = false;
    // A target the delegate moved is reached by the speed that decays to rest there.
    Point speed = target == predicted ? velocity : Point{(start.x - target.x) * k, (start.y - target.y) * k};
    // No deceleration for a slow release, nor when the target is where the content already lies,
    // as when flung against an edge.
    bool decelerate = std::hypot(speed.x, speed.y) >= cMinimumDecelerationSpeed && target != start;
    if (d) d->scrollViewDidEndDragging_willDecelerate(*this, decelerate);
    if (!decelerate) return;
    decelerating_ = true;
    decelerationFrom_ = start;
    decelerationVelocity_ = speed;
    decelerationStart_ = now();
    if (d) d->scrollViewWillBeginDecelerating(*this);
    ns::RunLoop::main().performAfterDelay(shared_from_this(), kDecelerationStep, {}, cMotionStep, [this] { decelerationStep(); });
}

void ScrollView::decelerationStep() {
    if (!decelerating_) return;
    double t = now() - decelerationStart_;
    double k = 1000.0 * std::log(decelerationRate_);
    // Position and speed are worked out from the release each time, not from the previous step, so
    // uneven timing adds up no error. At rate 0.998, half a second leaves a decay of about 0.37,
    // and a release at 1000 has then moved about 316 points.
    double decay = std::pow(decelerationRate_, 1000.0 * t);
    Point free{decelerationFrom_.x + decelerationVelocity_.x * (decay - 1) / k,
               decelerationFrom_.y + decelerationVelocity_.y * (decay - 1) / k};
    double speed = std::hypot(decelerationVelocity_.x, decelerationVelocity_.y) * decay;
    bool slow = speed < cMinimumDecelerationSpeed;
    // The last step settles where the decay would come to rest.
    if (slow) free = {decelerationFrom_.x - decelerationVelocity_.x / k, decelerationFrom_.y - decelerationVelocity_.y / k};
    Point at = clamped(free);
    // A clamp that changed the point means an edge was reached. Reaching it on one axis ends the
    // motion on both.
    bool stopped = slow || at != free;
    moveOffset(at);
    if (stopped) {
        decelerating_ = false;
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
        return;
    }
    ns::RunLoop::main().performAfterDelay(shared_from_this(), kDecelerationStep, {}, cMotionStep, [this] { decelerationStep(); });
}

}  // namespace ui
