/*
 * Passes a drop's stop and resume of page swiping to the root screen, or does nothing once the
 * root is gone.
 */
#include "Shell/Root/VLNRootTextDropServices.hpp"

#include "Shell/Root/VLNRootViewController.hpp"

void VLNRootTextDropServices::disablePageViewController() {
    if (auto root = pRoot_.lock()) root->disablePageViewController();
}

void VLNRootTextDropServices::enablePageViewController() {
    if (auto root = pRoot_.lock()) root->enablePageViewController();
}
