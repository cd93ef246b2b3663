// The accessory bar's answers to the root screen (key commands of its search
// row, closing the keyboard, the dictionary panel, size changes).
#pragma once

namespace VLNAccessoryRootServices {

// Registers the shared bar with the root screen; call once at start.
void registerWithRootScreen();
// Whether the shared bar exists yet: a bar never made has no panel to close,
// and is not made just for that.
bool isBarMade();

}  // namespace VLNAccessoryRootServices
