// The accessory bar's answers to the root screen (key commands of its search
// row, closing the keyboard, the dictionary panel, size changes).
#pragma once

namespace VLNAccessoryRootServices {

// Registers the shared bar with the root screen; call once at start.
void registerWithRootScreen();

}  // namespace VLNAccessoryRootServices
