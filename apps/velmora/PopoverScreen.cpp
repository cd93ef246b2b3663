/*
 * Puts the state of a popover and of the root's toolbar into short lines of text. describePopover
 * gathers class, size, arrow and theme, and leaves the anchor to anchorName, which turns the
 * placed rectangle into window coordinates and looks for something with the same frame, first
 * among the toolbar's items, then in the key window's view tree. The match is by geometry alone,
 * so the layout must be up to date when these functions are called. They read the screen and
 * change nothing.
 */
#include "apps/velmora/PopoverScreen.hpp"

#include "Platform/UI/Application.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

#include <cmath>
#include <optional>
#include <sstream>

namespace velmora {

namespace {

// Edges and sizes may differ by less than half a point, which absorbs rounding in the coordinate
// conversions: 100 and 100.4 match, 100 and 100.5 do not.
bool sameRect(const ui::Rect& a, const ui::Rect& b) {
    const auto near = [](double x, double y) { return std::fabs(x - y) < 0.5; };
    return near(a.minX(), b.minX()) && near(a.minY(), b.minY()) && near(a.width(), b.width()) && near(a.height(), b.height());
}

// The deepest view outside the popover whose frame in the window is the anchor.
ui::ViewPtr viewAt(const ui::ViewPtr& view, const ui::Rect& anchor, const ui::PopoverController& popover) {
    // The popover's own views are left out, since one of them could have the anchor's frame; a
    // hidden view takes its whole subtree with it.
    if (view == popover.view() || view == popover.touchableView() || view->isHidden()) return nullptr;
    // Later subviews lie in front, so going backwards finds the frontmost match. Children are
    // tried before the view itself, which makes the deepest view win when parent and child share a
    // frame.
    for (auto it = view->subviews().rbegin(); it != view->subviews().rend(); ++it)
        if (auto found = viewAt(*it, anchor, popover)) return found;
    // A null target view converts to window coordinates, the same as those of the anchor.
    return sameRect(view->convertRect_toView(view->bounds(), nullptr), anchor) ? view : nullptr;
}

// The view's label, else the first label inside it (a grid cell is named by its page's frame).
std::optional<std::string> labelWithin(const ui::ViewPtr& view) {
    // Depth first, in subview order. Hidden views are passed over, so a label the user cannot see
    // does not name the anchor.
    if (view->isHidden()) return std::nullopt;
    if (auto label = view->accessibilityLabel()) return label->UTF8String();
    for (const auto& inside : view->subviews())
        if (auto label = labelWithin(inside)) return label;
    return std::nullopt;
}

// What the popover points at, taken from where it placed itself (not from
// what it was asked), so that an anchor in the wrong coordinates shows.
std::string anchorName(const VLNRootViewController& root, const ui::PopoverController& popover) {
    auto rect = popover.placedAnchorRect();
    auto shownIn = popover.view() ? popover.view()->superview() : nullptr;
    if (!rect) return "nothing";
    // The placed rectangle is in the coordinates of the view that holds the popover. Without such
    // a view it is compared as it stands.
    const ui::Rect anchor = shownIn ? shownIn->convertRect_toView(*rect, nullptr) : *rect;
    // Toolbar items go first, so a button is named by its own label and not by a view with the
    // same frame. Items without a label are passed over here but may still be found as views
    // below.
    if (root.pToolbar)
        for (const auto& item : root.pToolbar->items())
            if (item->accessibilityLabel() && sameRect(item->frameInWindow(), anchor))
                return "\"" + item->accessibilityLabel()->UTF8String() + "\"";
    auto window = ui::Application::sharedApplication().keyWindow();
    auto found = window ? viewAt(std::static_pointer_cast<ui::View>(window->shared_from_this()), anchor, popover) : nullptr;
    if (!found) return "nothing";
    if (auto label = labelWithin(found)) return "\"" + *label + "\"";
    return found->className().UTF8String();
}

// The default also takes in a mask of several directions, which equals none of the cases.
const char* arrowName(unsigned direction) {
    switch (direction) {
        case ui::PopoverArrowDirectionUp: return "up";
        case ui::PopoverArrowDirectionDown: return "down";
        case ui::PopoverArrowDirectionLeft: return "left";
        case ui::PopoverArrowDirectionRight: return "right";
        default: return "none";
    }
}

}  // namespace

std::string describePopover(const VLNRootViewController& root, const ui::PopoverController& popover) {
    auto content = popover.contentViewController();
    // A container, such as a navigation controller, is described by its first child, which stays
    // the same when further screens are pushed. Content without children is described by itself.
    auto children = content ? content->childViewControllers() : std::vector<ui::ViewControllerPtr>{};
    auto first = children.empty() ? content : children.front();
    const auto size = popover.popoverContentSize();
    std::ostringstream out;
    out << (first ? first->className().UTF8String() : std::string("nothing")) << " " << size.width << "x" << size.height << " at "
        << anchorName(root, popover) << ", arrow " << arrowName(popover.popoverArrowDirection());
    if (popover.backgroundView()) out << ", themed";
    return out.str();
}

// A root without a toolbar gives the empty string too.
std::string describeToolbarState(const VLNRootViewController& root) {
    return root.pToolbar && !root.pToolbar->isUserInteractionEnabled() ? "toolbar: off" : "";
}

}  // namespace velmora
