// Scroll views: a view whose bounds origin is the content offset into a
// content of its own size, with insets around it, a zoom scale between
// limits, animated scrolling and the drag, release and deceleration of a
// finger. All motion runs on the main run loop's clock, so tests move it with
// advanceBy.
//
// Delegate calls come in the platform's order:
//   drag:     willBeginDragging, didScroll…, willEndDragging_withVelocity_targetContentOffset,
//             didEndDragging_willDecelerate, then when it decelerates
//             willBeginDecelerating, didScroll…, didEndDecelerating
//   animated: didScroll… (every step), didEndScrollingAnimation
//   zoom:     willBeginZooming, didZoom, didEndZooming
//
// Deceleration: the release velocity v0 (points per second) decays by the
// deceleration rate r per millisecond, so the velocity after t seconds is
// v0·r^(1000t) and the offset moves by v0·(r^(1000t) − 1)/(1000·ln r); the
// motion stops when the speed falls below cMinimumDecelerationSpeed (settling
// at the rest point v0/(−1000·ln r) away) or the content's edge is reached (no
// bounce in this model). The position is
// updated every cMotionStep seconds.
#pragma once

#include "Platform/UI/View.hpp"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // The target may be changed to end the deceleration elsewhere.
    virtual void scrollViewWillEndDragging_withVelocity_targetContentOffset(ScrollView&, Point /*velocity*/, Point* /*target*/) {}
    virtual void scrollViewDidEndDragging_willDecelerate(ScrollView&, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual void scrollViewWillBeginZooming_withView(ScrollView&, View* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming_withView_atScale(ScrollView&, View* /*view*/, double /*scale*/) {}
};

// The platform's normal deceleration rate per millisecond.
// Posted (object: the scroll view) when a finger starts dragging any scroll
// view, after its delegate heard of it: listeners that are not the delegate
// (the keyboard accessory's guard against ending editing) learn of it here.
inline const ns::String ScrollViewWillBeginDraggingNotification = u"ScrollViewWillBeginDraggingNotification";

inline constexpr double ScrollViewDecelerationRateNormal = 0.998;
inline constexpr double ScrollViewDecelerationRateFast = 0.99;

class ScrollView : public View {
public:
    // The duration of an animated scroll.
    static constexpr double cScrollAnimationDuration = 0.3;
    // How often an animated or decelerating scroll moves the offset.
    static constexpr double cMotionStep = 1.0 / 60.0;
    // Deceleration ends below this speed (points per second).
    static constexpr double cMinimumDecelerationSpeed = 5.0;

    using View::View;
    ~ScrollView() override;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) { delegate_ = delegate; }

    // ---- offset, size and inset
    Point contentOffset() const { return bounds().origin; }
    // Moves at once (any running motion stops) and tells the delegate when
    // the offset changed. Not clamped, as on the platform.
    virtual void setContentOffset(const Point& offset);
    // Animated: moves over cScrollAnimationDuration, then didEndScrollingAnimation.
    virtual void setContentOffset_animated(const Point& offset, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(const Size& size) { contentSize_ = size; }
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }
    // The smallest and largest offsets scrolling reaches (insets included).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Scrolls as little as possible so the rectangle (content coordinates)
    // lies inside the visible area within the insets; nothing when it does.
    virtual void scrollRectToVisible_animated(const Rect& rect, bool animated);

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }

    // ---- zoom
    double zoomScale() const { return zoomScale_; }
    // Clamped to the limits; tells the delegate when it changed.
    void setZoomScale_animated(double scale, bool animated);
    void setZoomScale(double scale) { setZoomScale_animated(scale, false); }
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
    bool isZooming() const { return zooming_; }

    // ---- states of a touch
    // A finger is down on the content.
    bool isTracking() const { return tracking_; }
    // The finger has moved the content.
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // ---- input path (driver and host)
    // A finger touches down; a running motion stops.
    void beginTouch();
    // The finger moves the content by `delta` (content points, down and right positive).
    void dragBy(const Point& delta);
    // The finger lifts with a velocity (points per second of content motion);
    // a non-zero velocity decelerates.
    void endTouch(const Point& velocity);
    // A pinch of the content: Began, Changed steps with the scale relative to
    // the start, Ended.
    enum class ZoomPhase { Began, Changed, Ended };
    void zoomStep(ZoomPhase phase, double scale);

protected:
    // Every change of the offset, however it came about.
    virtual void contentOffsetDidChange() {}

private:
    void moveOffset(const Point& offset);
    void stopMotion();
    void animationStep();
    void decelerationStep();
    Point clamped(const Point& offset) const;

    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    double decelerationRate_ = ScrollViewDecelerationRateNormal;
    double zoomScale_ = 1.0;
    double minimumZoomScale_ = 1.0;
    double maximumZoomScale_ = 1.0;
    double zoomStartScale_ = 1.0;
    bool zooming_ = false;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;

    // A running animated scroll: from, to, start time.
    bool animating_ = false;
    Point animationFrom_;
    Point animationTo_;
    double animationStart_ = 0;
    // A running deceleration: start offset, release velocity, start time.
    Point decelerationFrom_;
    Point decelerationVelocity_;
    double decelerationStart_ = 0;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace ui
