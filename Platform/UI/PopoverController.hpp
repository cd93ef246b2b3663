// A popover that is not a presentation: a content controller shown in a
// view of one's choice (the keyboard's window, say), anchored to a
// rectangle there, with a touch-catching background behind it that closes it
// when touched, except where pass-through views take the touch. The caller
// places it and moves it again when the content size changes; a touch on the
// background closes it as the user's dismissal and tells the delegate.
//
// Placement: the popover's view is the content size plus the arrow's height,
// centred on the anchor horizontally (kept on screen); with the arrow up it
// hangs below the anchor rectangle, with the arrow down it stands on top of
// it. When both are allowed, the side with more room wins.
//
// Example:
//   auto popover = std::make_shared<ui::PopoverController>(panel);
//   popover->setPopoverContentSize({320, 216});
//   popover->setPassthroughViews({toolbar});
//   popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
//       anchor, keyboardWindow, ui::PopoverArrowDirectionUp, true);
#pragma once

#include "Platform/UI/PopoverPresentationController.hpp"
#include "Platform/UI/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class PopoverController;

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
    // After a touch on the background closed the popover (not after a
    // dismissal in code).
    virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

// The look of the popover's frame; themes restyle it before it shows.
struct PopoverContainerViewProperties {
    ns::String backgroundImageName = u"popoverBg";
    ns::String upArrowImageName = u"popoverArrowUp";
    ns::String downArrowImageName = u"popoverArrowDown";
    ns::String leftArrowImageName = u"popoverArrowLeft";
    ns::String rightArrowImageName = u"popoverArrowRight";
    EdgeInsets contentInsets{6, 6, 6, 6};
    ColorPtr tintColor;
};

// The full-screen background behind a popover. Its hit test: a point over a
// pass-through view goes to that view; any other point is caught here, and
// touching it closes the popover. Subclasses may let more through.
class PopoverTouchableView : public View {
public:
    using View::View;
    std::shared_ptr<PopoverController> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PopoverController>& delegate) { delegate_ = delegate; }
    std::vector<ViewPtr> passthroughViews() const;
    void setPassthroughViews(const std::vector<ViewPtr>& views);
    // Every touch dismisses while set.
    bool isTouchForwardingDisabled() const { return touchForwardingDisabled_; }
    void setTouchForwardingDisabled(bool disabled) { touchForwardingDisabled_ = disabled; }

    ViewPtr hitTest(const Point& point) override;
    // Input path: a finger touched the background.
    void touchBegan();

protected:
    // Set while this view's own hit test asks its superview, whose hit test
    // comes back here: the nested call answers nil instead of recursing.
    bool isTestingHits() const { return testingHits_; }
    // The platform's test over the superview, pass-through views let through:
    // the pass-through view hit, else this view.
    ViewPtr passthroughHit(const Point& point);

private:
    std::weak_ptr<PopoverController> delegate_;
    std::vector<std::weak_ptr<View>> passthroughViews_;
    bool touchForwardingDisabled_ = false;
    bool testingHits_ = false;
};

// The background a popover draws behind its content, over its whole view,
// arrow included: an app gives its own kind (the platform's background view
// class) to draw the arrow in its colours. The popover tells it the arrow's
// direction and its offset from the middle of its edge whenever it places
// itself.
class PopoverBackgroundView : public View {
public:
    using View::View;
    // One of PopoverArrowDirectionUp, Down, Left, Right.
    ns::UInteger arrowDirection() const { return arrowDirection_; }
    virtual void setArrowDirection(ns::UInteger direction) { arrowDirection_ = direction; }
    double arrowOffset() const { return arrowOffset_; }
    virtual void setArrowOffset(double offset) { arrowOffset_ = offset; }

private:
    ns::UInteger arrowDirection_ = 0;
    double arrowOffset_ = 0;
};

class PopoverController : public ns::Object {
public:
    using BackgroundViewMaker = std::function<std::shared_ptr<PopoverBackgroundView>(const Rect& frame)>;

    // The arrow's height, part of the popover's view.
    static constexpr double cArrowHeight = 20;
    // Seconds the popover takes to appear or go when animated.
    static constexpr double cAnimationDuration = 0.2;

    explicit PopoverController(const ViewControllerPtr& content);
    ~PopoverController() override;

    ViewControllerPtr contentViewController() const { return content_; }
    void setContentViewController(const ViewControllerPtr& content) { content_ = content; }
    Size popoverContentSize() const { return contentSize_; }
    void setPopoverContentSize(const Size& size) { contentSize_ = size; }
    PopoverContainerViewProperties containerViewProperties() const { return properties_; }
    void setContainerViewProperties(const PopoverContainerViewProperties& properties) { properties_ = properties; }
    static PopoverContainerViewProperties defaultContainerViewProperties() { return {}; }
    std::vector<ViewPtr> passthroughViews() const { return passthrough_; }
    void setPassthroughViews(const std::vector<ViewPtr>& views);
    std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PopoverControllerDelegate>& delegate) { delegate_ = delegate; }
    // The kind of background the next presentation draws (the platform's
    // popoverBackgroundViewClass); null keeps the plain frame.
    void setPopoverBackgroundViewClass(BackgroundViewMaker maker) { backgroundMaker_ = std::move(maker); }
    bool hasPopoverBackgroundViewClass() const { return static_cast<bool>(backgroundMaker_); }
    // The background of the shown popover; nil while not shown or without a class.
    std::shared_ptr<PopoverBackgroundView> backgroundView() const { return visible_ ? backgroundView_ : nullptr; }

    // Shows the content over `view`, in the view keyViewForView answers for
    // it (when it answers none, nothing happens), anchored to `rect` of
    // `view`'s coordinates: a cell's frame in a scrolled grid with the grid as
    // `view` points at the cell where it is on screen.
    void presentPopoverFromRect_inView_permittedArrowDirections_animated(const Rect& rect, const ViewPtr& view,
                                                                         unsigned directions, bool animated);
    // Places a shown popover again (its content size may have changed).
    void repositionPopoverFromRect_inView_permittedArrowDirections_animated(const Rect& rect, const ViewPtr& view,
                                                                           unsigned directions, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return visible_; }
    // The arrow direction in use; 0 while not shown.
    unsigned popoverArrowDirection() const { return visible_ ? arrow_ : 0; }
    // What the popover points at: the rectangle of its last placement, in the
    // coordinates of the view it was given with (the anchor view); nil while not shown.
    std::optional<Rect> anchorRect() const { return visible_ ? std::optional<Rect>(anchorRect_) : std::nullopt; }
    ViewPtr anchorView() const { return visible_ ? anchorView_.lock() : nullptr; }
    // The same rectangle where the popover placed itself on it: in the
    // coordinates of the view the popover is shown in (its view's superview).
    std::optional<Rect> placedAnchorRect() const { return visible_ ? std::optional<Rect>(placedAnchorRect_) : std::nullopt; }
    // The popover's own view (frame, arrow included, in the presenting view); nil while not shown.
    ViewPtr view() const { return visible_ ? popoverView_ : nullptr; }
    // The background view behind the popover; nil while not shown.
    std::shared_ptr<PopoverTouchableView> touchableView() const { return visible_ ? touchView_ : nullptr; }

    // The view the popover is shown in, for a view the caller names: that
    // view's window, else the key window. Subclasses choose another.
    virtual ViewPtr keyViewForView(const ViewPtr& view);

    // The background was touched: closes unless the delegate refuses, then
    // tells the delegate.
    void backgroundTouched();

protected:
    // The background view of a presentation; subclasses give their own kind.
    virtual std::shared_ptr<PopoverTouchableView> makeTouchableView(const Rect& frame);

private:
    // `rect` of `view`'s coordinates, `host` the view the popover is shown in.
    void place(const Rect& rect, const ViewPtr& view, const ViewPtr& host, unsigned directions);

    ViewControllerPtr content_;
    Size contentSize_;
    PopoverContainerViewProperties properties_;
    std::vector<ViewPtr> passthrough_;
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    std::shared_ptr<PopoverTouchableView> touchView_;
    ViewPtr popoverView_;
    BackgroundViewMaker backgroundMaker_;
    std::shared_ptr<PopoverBackgroundView> backgroundView_;
    unsigned arrow_ = 0;
    bool visible_ = false;
    Rect anchorRect_;
    Rect placedAnchorRect_;
    std::weak_ptr<View> anchorView_;
};

}  // namespace ui
