/*
 * Derives the screen's rectangles on demand from the current device profile and the stored
 * orientation. Nothing is cached: the application frame and safe area build on the status bar,
 * which in turn builds on the bounds. A change of orientation or profile is passed to the
 * observers, which are called in the order they were added.
 */
#include "Platform/UI/Screen.hpp"

#include "Platform/UI/Device.hpp"

#include <algorithm>

namespace ui {

Screen& Screen::mainScreen() {
    static Screen* screen = new Screen();  // main thread only; lives for the program
    return *screen;
}

Rect Screen::bounds() const {
    Size portrait = Device::profile().portraitScreenSize;
    // The profile holds portrait sizes, so landscape swaps them: 320 by 480 becomes 480 by 320.
    if (InterfaceOrientationIsLandscape(orientation_)) return MakeRect(0, 0, portrait.height, portrait.width);
    return MakeRect(0, 0, portrait.width, portrait.height);
}

double Screen::scale() const { return Device::profile().scale; }

Rect Screen::statusBarFrame() const {
    const auto& profile = Device::profile();
    // Phones hide the status bar in landscape, tablets keep it.
    if (InterfaceOrientationIsLandscape(orientation_) && profile.idiom == UserInterfaceIdiom::Phone) return Rect{};
    return MakeRect(0, 0, bounds().width(), profile.statusBarHeight);
}

Rect Screen::applicationFrame() const {
    Rect full = bounds();
    // A hidden status bar has height 0, which leaves the full bounds.
    double bar = statusBarFrame().height();
    return MakeRect(0, bar, full.width(), full.height() - bar);
}

EdgeInsets Screen::safeAreaInsets() const {
    EdgeInsets portrait = Device::profile().portraitSafeArea;
    if (!InterfaceOrientationIsLandscape(orientation_)) return portrait;
    EdgeInsets landscape = portrait;
    if (statusBarFrame().isEmpty()) landscape.top = 0;
    return landscape;
}

void Screen::setOrientation(InterfaceOrientation orientation) {
    if (orientation == orientation_ || orientation == InterfaceOrientation::Unknown) return;
    // Must be read before orientation_ changes, because bounds() is worked out from it.
    Rect previous = bounds();
    orientation_ = orientation;
    notify(previous);
}

void Screen::deviceProfileDidChange() {
    Rect previous = bounds();
    orientation_ = InterfaceOrientation::Portrait;
    notify(previous);
}

int Screen::addObserver(ns::Block<void(const Rect&)> observer) {
    observers_.emplace_back(nextToken_, std::move(observer));
    // Returns the token just stored and then advances, so a removed observer's token is not handed
    // out again.
    return nextToken_++;
}

void Screen::removeObserver(int token) {
    std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

void Screen::notify(const Rect& previous) {
    // Iterates over a copy, so an observer may add or remove observers during the call; one
    // removed midway is still called in this round.
    auto observers = observers_;
    for (auto& [token, observer] : observers)
        if (observer) observer(previous);
}

}  // namespace ui
