// The navigation bar's appearance proxy: values every navigation bar takes
// unless it sets its own.
#pragma once

#include "Platform/Text/Color.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <memory>

namespace ui {

class NavigationBarAppearance {
public:
    // Nil until someone sets one (bars then use the window's tint).
    ColorPtr tintColor() const { return tintColor_; }
    void setTintColor(ColorPtr color) { tintColor_ = std::move(color); }
    ColorPtr barTintColor() const { return barTintColor_; }
    void setBarTintColor(ColorPtr color) { barTintColor_ = std::move(color); }
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }
    // The title text attributes; the foreground colour is the one attribute kept.
    ColorPtr titleTextColor() const { return titleTextColor_; }
    void setTitleTextColor(ColorPtr color) { titleTextColor_ = std::move(color); }

private:
    ColorPtr tintColor_;
    ColorPtr barTintColor_;
    BarStyle barStyle_ = BarStyle::Default;
    ColorPtr titleTextColor_;
};

class NavigationBar {
public:
    // The one proxy of the process; every test starts with a fresh one.
    static std::shared_ptr<NavigationBarAppearance> appearance();
};

}  // namespace ui
