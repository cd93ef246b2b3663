// The app shell's answers to the share menu (ShareHost): the page on screen
// from the root controller and the current theme's colouring. Registered at
// the end of launching.
#pragma once

#include <memory>

class VLNRootViewController;

namespace VLNShareHostRegistration {

void registerWithRootViewController(const std::shared_ptr<VLNRootViewController>& root);

}  // namespace VLNShareHostRegistration
