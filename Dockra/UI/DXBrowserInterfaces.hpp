// The browser's interface files: the scene "DXFolderViewController" of the
// library storyboard "DXMain", the login forms of the storyboards "DXWebDAV"
// and "DXOwnCloud", and the nibs of the folder row, row accessory, title
// view and favourite star, registered with the platform's storyboard and nib
// registry; and the screens of the server logins and of the Box and Drive
// sign-ins, handed to their storages.
#pragma once

#include "Platform/UI/Storyboard.hpp"

namespace DXBrowserInterfaces {

// Registers the scenes and nibs once; later calls do nothing.
void registerInterfaces();
// The library storyboard "DXMain" (registered first).
std::shared_ptr<ui::Storyboard> mainStoryboard();

}  // namespace DXBrowserInterfaces
