// The sign-in screens' presentation.
#include "Dockra/UI/DXSignInNavigationController.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

// Ends a shown screen: shown_ stays true until the finish step clears it, just before calling the
// completion. A screen already gone still gets its completion, through the main queue. The
// controller is held weakly, so its release does not stop the completion.
void DXSignInNavigationController::dismissAnimated_completion(bool animated, ns::Block<void()> completion) {
    if (!shown_) {
        if (completion) ns::dispatchMain(std::move(completion));
        return;
    }
    std::weak_ptr<DXSignInNavigationController> weak = std::static_pointer_cast<DXSignInNavigationController>(ns::Object::shared_from_this());
    auto finish = [weak, completion = std::move(completion)] {
        if (auto controller = weak.lock()) controller->shown_ = false;
        if (completion) completion();
    };
    if (animated) DXDispatcher::dispatchAfter_block(ui::cTransitionDuration, finish);
    else ns::dispatchMain(finish);
}
