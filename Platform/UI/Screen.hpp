// The main screen: its bounds as currently oriented, scale, status bar,
// application frame and the safe area of a full-screen window. The sizes come
// from the device profile; the orientation changes when the device rotates.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/UI/Geometry.hpp"

#include <utility>
#include <vector>

namespace ui {

enum class InterfaceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };

inline bool InterfaceOrientationIsPortrait(InterfaceOrientation o) {
    return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}
inline bool InterfaceOrientationIsLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

class Screen {
public:
    static Screen& mainScreen();

    Rect bounds() const;
    double scale() const;
    InterfaceOrientation orientation() const { return orientation_; }
    // The bounds without the status bar.
    Rect applicationFrame() const;
    // Empty while the status bar is hidden (a phone in landscape).
    Rect statusBarFrame() const;
    EdgeInsets safeAreaInsets() const;

    // Rotates the interface; observers (the application's windows) follow.
    void setOrientation(InterfaceOrientation orientation);
    // The device profile changed: back to portrait with the new sizes.
    void deviceProfileDidChange();

    // Called after every change of size or orientation with the previous bounds.
    int addObserver(ns::Block<void(const Rect& previousBounds)> observer);
    void removeObserver(int token);

private:
    Screen() = default;
    void notify(const Rect& previous);

    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    std::vector<std::pair<int, ns::Block<void(const Rect&)>>> observers_;
    int nextToken_ = 1;
};

}  // namespace ui
