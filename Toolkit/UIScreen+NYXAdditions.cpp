// Screen sizes, safe area and interface style from the main screen and the app's window.
#include "Toolkit/UIScreen+NYXAdditions.hpp"

#include "Platform/UI/Application.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

#include <utility>

namespace UIScreen_NYXAdditions {

namespace {

// Width and height trade places unless the screen is upright: 667 x 375 in landscape becomes 375 x
// 667.
ui::Size forPortrait(ui::Size size) {
    if (!isPortraitOrientation()) std::swap(size.width, size.height);
    return size;
}

}  // namespace

bool hasSafeArea() {
    auto window = UIView_NYXAdditions::applicationWindow();
    if (!window) return false;
    auto insets = window->safeAreaInsets();
    // One inset other than zero on any side is enough.
    return insets.top != 0 || insets.left != 0 || insets.bottom != 0 || insets.right != 0;
}

bool isDarkModeOnViewController(const ui::ViewController* controller) {
    if (UIDevice_NYXAdditions::isSystemVersionLessThan(u"12.0")) return false;
    // A controller answers with its own traits, so overrides that reach it count here, unlike in
    // the window path below.
    if (controller) return controller->traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::Dark;
    auto window = UIView_NYXAdditions::applicationWindow();
    if (!window) return false;
    // Window style overrides exist from iOS 13 on; before that the window's traits can be read
    // directly.
    if (!UIDevice_NYXAdditions::isIOS13OrNewer()) {
        return window->traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::Dark;
    }
    // The override hides the system's style, so it is saved, cleared while the traits are read,
    // and then put back. The read has to stay between the two set calls, or it would report the
    // app's own choice.
    auto override = window->overrideUserInterfaceStyle();
    window->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Unspecified);
    bool dark = window->traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::Dark;
    if (override != ui::UserInterfaceStyle::Unspecified) window->setOverrideUserInterfaceStyle(override);
    return dark;
}

bool isPortraitOrientation() { return ui::InterfaceOrientationIsPortrait(ui::Screen::mainScreen().orientation()); }

ui::Size rotatedScreenSize(bool bounds) {
    auto& screen = ui::Screen::mainScreen();
    return bounds ? screen.bounds().size : screen.applicationFrame().size;
}

ui::Size devicePortraitScreenSize(bool bounds) { return forPortrait(rotatedScreenSize(bounds)); }

ui::Size statusBarSize() { return forPortrait(ui::Screen::mainScreen().statusBarFrame().size); }

}  // namespace UIScreen_NYXAdditions
