// The navigation controller with pops that report when they are over: the
// handler runs when the controller next says it did show a controller (at
// the root, where a pop does nothing, that is the next push or pop).
#pragma once

#include "Platform/UI/NavigationController.hpp"

class NYXNavigationController : public ui::NavigationController, public ui::NavigationControllerDelegate {
public:
    static std::shared_ptr<NYXNavigationController> initWithRootViewController(const ui::ViewControllerPtr& root);

    ns::Block<void()> pPopCompletionHandler;

    // A hook for subclasses, called before each pop with a completion.
    virtual void validateDelegateProperty() {}

    // Both make this controller its own navigation delegate (replacing any
    // other) until the handler has run, and return what the pop returns.
    std::vector<ui::ViewControllerPtr> popToViewController_animated_withCompletion(const ui::ViewControllerPtr& controller,
                                                                                   bool animated,
                                                                                   ns::Block<void()> completion);
    std::vector<ui::ViewControllerPtr> popToRootViewControllerAnimated_withCompletion(bool animated,
                                                                                      ns::Block<void()> completion);

    void navigationController_didShowViewController_animated(ui::NavigationController& navigationController,
                                                             ui::ViewController& viewController, bool animated) override;

    ns::String className() const override { return u"NYXNavigationController"; }

private:
    void prepareForPop(ns::Block<void()> completion);
};
