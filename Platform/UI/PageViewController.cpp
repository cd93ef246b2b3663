/*
 * Swaps the one shown child and reports the turns. Programmatic updates and completed swipes both
 * go through show(), which changes the child at once; the animated flag only decides how long the
 * completion is held back. The page control keeps its own page numbers and is not tied to the
 * pager here.
 */
#include "Platform/UI/PageViewController.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/UI/View.hpp"

#include <stdexcept>

namespace ui {

// The old page is taken out before the new one is added. Appearance calls are made in begin and
// end pairs around each view change, and only when the pager itself has appeared. Null just
// removes the shown page.
void PageViewController::show(const ViewControllerPtr& controller) {
    if (controller == shown_) return;
    auto previous = shown_;
    const bool onScreen = isViewLoaded() && appearance() == Appearance::Appeared;
    if (previous) {
        if (onScreen) previous->beginAppearanceTransition(false, false);
        previous->view()->removeFromSuperview();
        if (onScreen) previous->endAppearanceTransition();
        previous->removeFromParentViewController();
    }
    shown_ = controller;
    if (!controller) return;
    addChildViewController(controller);
    if (onScreen) controller->beginAppearanceTransition(true, false);
    auto pageView = controller->view();
    pageView->setFrame(view()->bounds());
    view()->addSubview(pageView);
    if (onScreen) controller->endAppearanceTransition();
}

void PageViewController::setViewControllers_direction_animated_completion(const std::vector<ViewControllerPtr>& controllers,
                                                                          PageDirection direction, bool animated,
                                                                          ns::Block<void(bool)> completion) {
    (void)direction;
    // Disarmed before throwing, so a single call fails, and it does so with the shown page
    // untouched.
    if (failNextUpdate_) {
        failNextUpdate_ = false;
        throw std::runtime_error("The page view controller could not update its pages");
    }
    if (controllers.size() != 1 || !controllers.front())
        throw std::invalid_argument("The page view controller shows exactly one view controller");
    show(controllers.front());
    ++pending_;
    // Weak, so a waiting completion does not keep the pager alive; the completion still runs if
    // the pager is gone.
    std::weak_ptr<PageViewController> weak = std::static_pointer_cast<PageViewController>(shared_from_this());
    auto finish = [weak, completion] {
        if (auto self = weak.lock()) --self->pending_;
        if (completion) completion(true);
    };
    if (animated)
        ns::Timer::scheduledTimerWithTimeInterval_repeats_block(cTransitionDuration, false, [finish](ns::Timer&) { finish(); });
    else
        ns::dispatchMain(finish);
}

bool PageViewController::swipe(PageDirection direction, bool abandon) {
    auto source = dataSource();
    if (!scrollEnabled_ || !source || !shown_) return false;
    auto next = direction == PageDirection::Forward ? source->pageViewController_viewControllerAfterViewController(*this, shown_)
                                                    : source->pageViewController_viewControllerBeforeViewController(*this, shown_);
    if (!next) return false;
    auto listener = delegate();
    if (listener) listener->pageViewController_willTransitionToViewControllers(*this, {next});
    // Taken before show() replaces shown_. An abandoned turn skips show() and reports finished as
    // true but completed as false.
    std::vector<ViewControllerPtr> previous{shown_};
    if (!abandon) show(next);
    if (listener) listener->pageViewController_didFinishAnimating_previousViewControllers_transitionCompleted(*this, true, previous, !abandon);
    return true;
}

// Dots count from 0: with dot 1 of five current, a tap on dot 4 moves to 2, not to 4.
bool PageControl::performTapOnDot(ns::Integer dot) {
    if (!isEnabled() || dot < 0 || dot >= numberOfPages_ || dot == currentPage_) return false;
    currentPage_ += dot < currentPage_ ? -1 : 1;
    sendActionsForControlEvents(ControlEventValueChanged);
    return true;
}

}  // namespace ui
