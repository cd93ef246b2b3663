// Popover presentations: where a popover points from (a source view and
// rectangle, or a bar button item), which arrow directions it may use, and a
// delegate asked before it shows and before a tap outside closes it.
//
// Example:
//   picker->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
//   picker->popoverPresentationController()->setBarButtonItem(shareItem);
//   root->presentViewController_animated_completion(picker, true, nullptr);
#pragma once

#include "Platform/UI/Geometry.hpp"
#include "Platform/UI/ViewController.hpp"

namespace ui {

class BarButtonItem;
class PopoverPresentationController;

// Arrow directions, with the platform's values.
enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1u << 0,
    PopoverArrowDirectionDown = 1u << 1,
    PopoverArrowDirectionLeft = 1u << 2,
    PopoverArrowDirectionRight = 1u << 3,
    PopoverArrowDirectionAny = 0xFu,
};

class PopoverPresentationControllerDelegate {
public:
    virtual ~PopoverPresentationControllerDelegate() = default;
    // Before the popover shows: the last chance to set its source.
    virtual void prepareForPopoverPresentation(PopoverPresentationController&) {}
    virtual bool popoverPresentationControllerShouldDismissPopover(PopoverPresentationController&) { return true; }
    // After a tap outside closed the popover (not after a dismissal in code).
    virtual void popoverPresentationControllerDidDismissPopover(PopoverPresentationController&) {}
};

class PopoverPresentationController final : public ns::Object {
public:
    explicit PopoverPresentationController(const ViewControllerPtr& presented) : presented_(presented) {}

    // The controller shown in the popover, and the one that presents it (nil until presented).
    ViewControllerPtr presentedViewController() const { return presented_.lock(); }
    ViewControllerPtr presentingViewController() const;

    ViewPtr sourceView() const { return sourceView_.lock(); }
    void setSourceView(const ViewPtr& view) { sourceView_ = view; }
    // In the source view's coordinates.
    Rect sourceRect() const { return sourceRect_; }
    void setSourceRect(const Rect& rect) { sourceRect_ = rect; }
    std::shared_ptr<BarButtonItem> barButtonItem() const { return barButtonItem_; }
    void setBarButtonItem(const std::shared_ptr<BarButtonItem>& item) { barButtonItem_ = item; }
    unsigned permittedArrowDirections() const { return permittedArrowDirections_; }
    void setPermittedArrowDirections(unsigned directions) { permittedArrowDirections_ = directions; }
    std::shared_ptr<PopoverPresentationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PopoverPresentationControllerDelegate>& delegate) { delegate_ = delegate; }

    // Tells the delegate the popover is about to show (the presentation calls it).
    void prepareForPresentation();

    // Input path: the user taps outside the popover. It closes (animated) unless
    // its controller is modal in the popover or the delegate refuses; false then,
    // and when nothing is presented.
    bool performTapOutside();

private:
    std::weak_ptr<ViewController> presented_;
    std::weak_ptr<View> sourceView_;
    Rect sourceRect_;
    std::shared_ptr<BarButtonItem> barButtonItem_;
    unsigned permittedArrowDirections_ = PopoverArrowDirectionAny;
    std::weak_ptr<PopoverPresentationControllerDelegate> delegate_;
};

}  // namespace ui
