/*
 * Puts the screen under a navigation controller and makes that the root of a window which is
 * already key and visible.
 */
#include "apps/velmora/ScreenWindow.hpp"

namespace velmora {

ScreenWindow showScreenInWindow(const std::shared_ptr<ui::ViewController>& screen) {
    ScreenWindow shown;
    shown.navigation = ui::NavigationController::initWithRootViewController(screen);
    shown.window = std::make_shared<ui::Window>();
    shown.window->makeKeyAndVisible();
    shown.window->setRootViewController(shown.navigation);
    return shown;
}

}  // namespace velmora
