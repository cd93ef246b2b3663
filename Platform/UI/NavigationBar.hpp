// The navigation bar's appearance proxy: values every navigation bar takes
// unless it sets its own. Only the tint colour is kept so far.
#pragma once

#include "Platform/Text/Color.hpp"

#include <memory>

namespace ui {

class NavigationBarAppearance {
public:
    // Nil until someone sets one (bars then use the window's tint).
    ColorPtr tintColor() const { return tintColor_; }
    void setTintColor(ColorPtr color) { tintColor_ = std::move(color); }

private:
    ColorPtr tintColor_;
};

class NavigationBar {
public:
    // The one proxy of the process; every test starts with a fresh one.
    static std::shared_ptr<NavigationBarAppearance> appearance();
};

}  // namespace ui
