// Screen questions: safe area, dark mode, orientation and sizes given for
// portrait.
#pragma once

#include "Platform/UI/Geometry.hpp"

namespace ui {
class ViewController;
}

namespace UIScreen_NYXAdditions {

bool hasSafeArea();
// With nil: the system's style, not an override the app set on its window.
bool isDarkModeOnViewController(const ui::ViewController* controller);
bool isPortraitOrientation();
// The bounds (YES) or the application frame (NO), as currently oriented.
ui::Size rotatedScreenSize(bool bounds);
// The same size given for portrait.
ui::Size devicePortraitScreenSize(bool bounds);
ui::Size statusBarSize();

}  // namespace UIScreen_NYXAdditions
