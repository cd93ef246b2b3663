// The traits a view or controller sees: idiom, interface style, size classes
// and display scale. Size classes follow the device and the orientation.
#pragma once

#include "Platform/UI/Device.hpp"

namespace ui {

enum class UserInterfaceSizeClass { Unspecified = 0, Compact = 1, Regular = 2 };

struct TraitCollection {
    UserInterfaceIdiom userInterfaceIdiom = UserInterfaceIdiom::Unspecified;
    UserInterfaceStyle userInterfaceStyle = UserInterfaceStyle::Unspecified;
    UserInterfaceSizeClass horizontalSizeClass = UserInterfaceSizeClass::Unspecified;
    UserInterfaceSizeClass verticalSizeClass = UserInterfaceSizeClass::Unspecified;
    double displayScale = 0;
    friend bool operator==(const TraitCollection&, const TraitCollection&) = default;

    // The traits of a full-screen window on the current device and screen,
    // with an override style unless it is unspecified.
    static TraitCollection current(UserInterfaceStyle overrideStyle = UserInterfaceStyle::Unspecified);
};

}  // namespace ui
