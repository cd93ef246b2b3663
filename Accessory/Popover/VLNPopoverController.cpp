// The panel popover's anchor, window and background.
#include "Accessory/Popover/VLNPopoverController.hpp"

#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Window.hpp"

// Anchors a panel's popover to a bar button and decides which view gets the touches that fall on
// its background. Presenting stores the button and the arrow direction, and the anchor rectangle
// is computed from these two. Repositioning computes it again from the same pair, so it follows
// the button only after a popover has been presented. The background view asks the ordinary
// pass-through views first and the panel's text view last.
VLNPopoverController::VLNPopoverController(const ui::ViewControllerPtr& content) : ui::PopoverController(content) {
    setContentViewController(content);
    pPresentOnKeyboard = false;
}

ui::Rect VLNPopoverController::getRectOfCurrentButton() const {
    // Every window covers the screen from its origin, so window coordinates
    // of the root screen's window are those of the keyboard's window too.
    ui::Rect rect = pCurrentButton ? pCurrentButton->frameInWindow() : ui::Rect{};
    // The direction is compared as a whole, so a mask that combines several directions leaves the
    // anchor on the button. With an upward arrow, a button at y 700 gives an anchor at y 678.
    if (pCurrentDirection == ui::PopoverArrowDirectionUp) rect.origin.y -= cAnchorShift;
    else if (pCurrentDirection == ui::PopoverArrowDirectionDown) rect.origin.y += cAnchorShift;
    return rect;
}

ui::ViewPtr VLNPopoverController::keyViewForView(const ui::ViewPtr& view) {
    // The flag is read on each call, so it has to be set before the popover is presented. With the
    // flag set and no window open, the answer is null.
    if (!pPresentOnKeyboard) return ui::PopoverController::keyViewForView(view);
    auto windows = ui::Application::sharedApplication().windows();
    return windows.empty() ? nullptr : windows.back();
}

void VLNPopoverController::presentPopoverFromBarButtonItem_permittedArrowDirections_animated(
    const ui::BarButtonItemPtr& item, unsigned directions, bool animated) {
    // Both fields must be set before the anchor is computed, because getRectOfCurrentButton reads
    // them and not the arguments.
    pCurrentButton = item;
    pCurrentDirection = directions;
    const ui::Rect anchor = getRectOfCurrentButton();
    presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor, keyViewForView(nullptr), directions, animated);
}

void VLNPopoverController::reposition() {
    repositionPopoverFromRect_inView_permittedArrowDirections_animated(getRectOfCurrentButton(), keyViewForView(nullptr),
                                                                      pCurrentDirection, true);
}

std::shared_ptr<ui::PopoverTouchableView> VLNPopoverController::makeTouchableView(const ui::Rect& frame) {
    return std::make_shared<VLNPopoverTouchableView>(frame);
}

ui::ViewPtr VLNPopoverTouchableView::hitTest(const ui::Point& point) {
    if (isTestingHits()) return nullptr;
    ui::ViewPtr hit = View::hitTest(point);
    // A subview that was hit keeps its touch; only a hit on the background itself goes on to the
    // pass-through search.
    if (!hit || isTouchForwardingDisabled() || hit.get() != this) return hit;
    ui::ViewPtr result = passthroughHit(point);
    if (result.get() != this) return result;
    auto popover = delegate();
    // The cast gives null for content that is no accessory panel, and the steps below carry the
    // null on, so such a popover ends with the ordinary result.
    auto panel = popover ? std::dynamic_pointer_cast<VLNAccessoryChildViewController>(popover->contentViewController()) : nullptr;
    auto text = panel && panel->pTextViewIsPassthrough ? panel->pTextView() : nullptr;
    auto parent = text ? text->superview() : nullptr;
    if (parent) {
        // The text view lies in another window; screen points are the same.
        const ui::Point onScreen = convertPoint_toView(point, nullptr);
        ui::ViewPtr found = parent->hitTest(parent->convertPoint_fromView(onScreen, nullptr));
        // Testing from the superview lets a view that covers the text view win. The touch is
        // handed over only when the text view itself is found, not a sibling above it or a subview
        // inside it.
        if (found == text) return text;
    }
    return result;
}
