// Dismissal of a presented controller that waits out presentations and
// dismissals under way, and still calls its completion when the controller
// is no longer presented.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"

#include <memory>

namespace ui {
class ViewController;
}

namespace UIViewController_NYXAdditions {

// Retries every 0.1 s while the controller is being presented or dismissed;
// dismisses what it presents first (without animation); answers a controller
// that is not presented by calling the completion at once.
void safeDismissAnimated_completion(const std::shared_ptr<ui::ViewController>& self, bool animated,
                                    ns::Block<void()> completion);

}  // namespace UIViewController_NYXAdditions
