// The root screen's verbs of "velmora run": "tap" also takes the toolbar's
// buttons by label ("tap Share", "tap New Page"), "key" gives a key combo to
// the root's commands while nothing is edited ("key cmd+n", "key shift+cmd+s",
// "key cmd+left"), and "screen" adds the presented screens and the popover.
// Each wraps the verb it replaces, which handles everything else.
#pragma once

#include "Shell/Root/VLNRootViewController.hpp"

#include <functional>

namespace velmora {

// Call after the app's own verbs are registered; `root` answers the current root.
void registerToolbarStepVerbs(std::function<std::shared_ptr<VLNRootViewController>()> root);

}  // namespace velmora
