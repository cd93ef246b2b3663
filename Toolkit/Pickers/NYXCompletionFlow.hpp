// The path the toolkit's composers and the image picker share: presented
// with a stored completion as their own delegate, and at the outcome
// dismissed first, then the completion called once and the delegate link
// dropped. `link(self, delegate)` sets the class's own delegate link.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/UI/ViewController.hpp"

#include <memory>
#include <utility>

namespace NYXCompletionFlow {

template <class Self, class Link>
void present(Self& self, const ui::ViewControllerPtr& controller, bool animated, typename Self::Completion completion,
             Link link) {
    auto shared = std::static_pointer_cast<Self>(self.shared_from_this());
    self.pCompletion = std::move(completion);
    link(self, shared);
    self.pAnimate = animated;
    if (controller) controller->presentViewController_animated_completion(shared, animated, nullptr);
}

template <class Self, class Link, class... Outcome>
void dismissThenComplete(Self& self, Link link, Outcome... outcome) {
    auto shared = std::static_pointer_cast<Self>(self.shared_from_this());
    self.dismissViewControllerAnimated_completion(self.pAnimate, [shared, link, outcome...] {
        ns::callOnceAndClear(shared->pCompletion, *shared, outcome...);
        link(*shared, nullptr);
    });
}

}  // namespace NYXCompletionFlow
