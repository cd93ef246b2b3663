// The popover that hosts a panel of the accessory bar: anchored to a bar
// button item, drawn in the keyboard's window (the application's last), and
// with a background that lets taps on the document's text view through on
// the pad, so the caret moves while the panel stays open.
//
// Example:
//   auto popover = std::make_shared<VLNPopoverController>(panel);
//   popover->pPresentOnKeyboard = true;
//   popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(
//       button, ui::PopoverArrowDirectionUp, true);
#pragma once

#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <memory>

class VLNPopoverController : public ui::PopoverController {
public:
    // The anchor moves this far towards the arrow's side of the button.
    static constexpr double cAnchorShift = 22;

    explicit VLNPopoverController(const ui::ViewControllerPtr& content);
    ns::String className() const override { return u"VLNPopoverController"; }

    bool pPresentOnKeyboard = false;
    ui::BarButtonItemPtr pCurrentButton;
    unsigned pCurrentDirection = 0;

    void presentPopoverFromBarButtonItem_permittedArrowDirections_animated(const ui::BarButtonItemPtr& item,
                                                                          unsigned directions, bool animated);
    void reposition();
    // The button's frame in the keyboard's window, moved by cAnchorShift
    // up for an upward arrow and down for a downward one.
    ui::Rect getRectOfCurrentButton() const;
    ui::ViewPtr keyViewForView(const ui::ViewPtr& view) override;

protected:
    std::shared_ptr<ui::PopoverTouchableView> makeTouchableView(const ui::Rect& frame) override;
};

// The background of a panel popover: beyond the pass-through views, a
// panel that lets the text view through (pTextViewIsPassthrough) gives it
// the touches that land on it.
class VLNPopoverTouchableView : public ui::PopoverTouchableView {
public:
    using PopoverTouchableView::PopoverTouchableView;
    ui::ViewPtr hitTest(const ui::Point& point) override;
};
