/*
 * Builds the traits afresh on each call from the device profile and the main screen's orientation,
 * and stores nothing between calls.
 */
#include "Platform/UI/TraitCollection.hpp"

#include "Platform/UI/Screen.hpp"

namespace ui {

TraitCollection TraitCollection::current(UserInterfaceStyle overrideStyle) {
    const DeviceProfile& profile = Device::profile();
    Screen& screen = Screen::mainScreen();
    TraitCollection traits;
    // A profile that does not answer its idiom reports Unspecified, yet the size classes below
    // still follow the idiom it holds.
    traits.userInterfaceIdiom = profile.answersIdiom ? profile.idiom : UserInterfaceIdiom::Unspecified;
    traits.userInterfaceStyle = overrideStyle != UserInterfaceStyle::Unspecified ? overrideStyle : profile.interfaceStyle;
    traits.displayScale = profile.scale;
    if (profile.idiom == UserInterfaceIdiom::Pad) {
        traits.horizontalSizeClass = UserInterfaceSizeClass::Regular;
        traits.verticalSizeClass = UserInterfaceSizeClass::Regular;
    } else {
        bool landscape = InterfaceOrientationIsLandscape(screen.orientation());
        traits.horizontalSizeClass = UserInterfaceSizeClass::Compact;
        // Only the height follows orientation; the width stays compact.
        traits.verticalSizeClass = landscape ? UserInterfaceSizeClass::Compact : UserInterfaceSizeClass::Regular;
    }
    return traits;
}

}  // namespace ui
