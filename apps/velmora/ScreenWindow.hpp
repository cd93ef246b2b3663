// The headless window of the screen commands (browse, storages, accounts):
// a key window whose root is a navigation controller over the given screen.
#pragma once

#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/Window.hpp"

namespace velmora {

struct ScreenWindow {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
};

// Shows the screen as the root of a navigation controller in a new key window
// (the screen appears once the main loop turns).
ScreenWindow showScreenInWindow(const std::shared_ptr<ui::ViewController>& screen);

}  // namespace velmora
