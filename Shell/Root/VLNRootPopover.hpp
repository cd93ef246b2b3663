// The root screen's popover on a tablet, as its menus and panels use it:
// popoverPreferredContentSize, anchored to a toolbar button, arrow down.
#pragma once

#include "Platform/UI/PopoverController.hpp"

#include <functional>
#include <memory>

class VLNRootViewController;

namespace ui {
class BarButtonItem;
}

// Shows the content in a new popover over the root's view; `handOver`
// receives the popover before it shows (a panel that must know its popover
// before its first screen loads).
std::shared_ptr<ui::PopoverController> VLNShowRootPopover(
    VLNRootViewController& root, const ui::ViewControllerPtr& content, const std::shared_ptr<ui::BarButtonItem>& button,
    const std::function<void(const std::shared_ptr<ui::PopoverController>&)>& handOver = nullptr);
