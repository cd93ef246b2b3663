// Pops with a completion, finished through the navigation delegate's did-show.
#include "Toolkit/Pickers/NYXNavigationController.hpp"

std::shared_ptr<NYXNavigationController> NYXNavigationController::initWithRootViewController(
    const ui::ViewControllerPtr& root) {
    // Shared ownership is required here: prepareForPop calls shared_from_this to make the
    // controller its own delegate.
    auto navigation = std::make_shared<NYXNavigationController>();
    if (root) navigation->setViewControllers_animated({root}, false);
    return navigation;
}

void NYXNavigationController::prepareForPop(ns::Block<void()> completion) {
    // The hook runs before the delegate is replaced, so a subclass can still see the one that was
    // set until now.
    validateDelegateProperty();
    setDelegate(std::static_pointer_cast<NYXNavigationController>(shared_from_this()));
    pPopCompletionHandler = std::move(completion);
}

std::vector<ui::ViewControllerPtr> NYXNavigationController::popToViewController_animated_withCompletion(
    const ui::ViewControllerPtr& controller, bool animated, ns::Block<void()> completion) {
    // Must come before the pop, so that a did-show sent during the pop already finds the handler
    // and the delegate link.
    prepareForPop(std::move(completion));
    return popToViewController_animated(controller, animated);
}

std::vector<ui::ViewControllerPtr> NYXNavigationController::popToRootViewControllerAnimated_withCompletion(
    bool animated, ns::Block<void()> completion) {
    prepareForPop(std::move(completion));
    return popToRootViewControllerAnimated(animated);
}

void NYXNavigationController::navigationController_didShowViewController_animated(
    ui::NavigationController& navigationController, ui::ViewController& viewController, bool animated) {
    (void)navigationController, (void)viewController, (void)animated;
    // A did-show with no handler waiting leaves the delegate as it is.
    if (!pPopCompletionHandler) return;
    ns::callOnceAndClear(pPopCompletionHandler);
    // The link is cleared, not put back: a delegate set before the pop has to be set again by its
    // owner.
    setDelegate(nullptr);
}
