// The driver's touches on paged screens: swiping the pager, tapping the page
// dots, and VoiceOver's three-finger scroll along the responder chain.
#include "Platform/UI/Driver.hpp"

#include "Platform/UI/Application.hpp"
#include "Platform/UI/PageViewController.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

namespace ui::testing {

namespace {

// The first pager in the controller or its children, depth first.
std::shared_ptr<PageViewController> pagerIn(const ViewControllerPtr& controller) {
    if (!controller) return nullptr;
    if (auto pager = std::dynamic_pointer_cast<PageViewController>(controller)) return pager;
    for (const auto& child : controller->childViewControllers())
        if (auto pager = pagerIn(child)) return pager;
    return nullptr;
}

}  // namespace

std::shared_ptr<PageViewController> Driver::findPageViewController() const {
    auto window = Application::sharedApplication().keyWindow();
    std::vector<ViewControllerPtr> chain;
    for (auto controller = window ? window->rootViewController() : nullptr; controller; controller = controller->presentedViewController())
        chain.push_back(controller);
    // What is presented lies on top of its presenter.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto pager = pagerIn(*it)) return pager;
    return nullptr;
}

std::shared_ptr<PageControl> Driver::findPageControl() const {
    return std::dynamic_pointer_cast<PageControl>(find([](const View& v) {
        return dynamic_cast<const PageControl*>(&v) != nullptr && !v.isEffectivelyHidden();
    }));
}

bool Driver::swipePages(PageDirection direction, bool abandon) {
    return deliver([&] {
        auto pager = findPageViewController();
        // The finger lands on the pager's middle, which must not be covered.
        if (!pager || !pager->isViewLoaded() || !canTouch(pager->view())) return false;
        return pager->swipe(direction, abandon);
    });
}

bool Driver::tapPageControl(const std::shared_ptr<PageControl>& control, ns::Integer dot) {
    return deliver([&] { return canTouch(control) && control->performTapOnDot(dot); });
}

bool Driver::accessibilityScroll(const ViewPtr& element, AccessibilityScrollDirection direction) {
    return deliver([&] {
        for (ResponderPtr responder = element; responder; responder = responder->nextResponder())
            if (auto scrolling = std::dynamic_pointer_cast<AccessibilityScrolling>(responder); scrolling && scrolling->accessibilityScroll(direction))
                return true;
        return false;
    });
}

}  // namespace ui::testing
