// Navigation: a stack of child controllers of which the top one is shown.
// Pushes and pops run as transitions (see ViewController.hpp for the
// appearance order); the delegate hears when a controller will show and when
// it did show, which is where callers hang their pop completions.
#pragma once

#include "Platform/UI/ViewController.hpp"

#include <vector>

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationController_willShowViewController_animated(NavigationController&, ViewController&, bool) {}
    virtual void navigationController_didShowViewController_animated(NavigationController&, ViewController&, bool) {}
};

class NavigationController : public ViewController {
public:
    NavigationController() = default;
    static std::shared_ptr<NavigationController> initWithRootViewController(const ViewControllerPtr& root);

    std::vector<ViewControllerPtr> viewControllers() const { return childViewControllers(); }
    void setViewControllers_animated(const std::vector<ViewControllerPtr>& controllers, bool animated);
    ViewControllerPtr topViewController() const;
    // The top controller, or what it presents.
    ViewControllerPtr visibleViewController() const;

    // Raises NSInvalidArgumentException for a controller already in a stack, as the platform does.
    void pushViewController_animated(const ViewControllerPtr& controller, bool animated);
    // Nil (and nothing happens) at the root.
    ViewControllerPtr popViewControllerAnimated(bool animated);
    // The controllers popped, top last; empty when `controller` is the top or not in the stack.
    std::vector<ViewControllerPtr> popToViewController_animated(const ViewControllerPtr& controller, bool animated);
    std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);

    // The bottom toolbar; shown unless hidden.
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden_animated(bool hidden, bool animated) {
        (void)animated;
        toolbarHidden_ = hidden;
    }

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& delegate) { delegate_ = delegate; }

    void loadView() override;

protected:
    std::vector<ViewControllerPtr> childrenForAppearance() const override;

private:
    // Shows `to` in place of `from`, with appearance callbacks when on screen.
    // `leaving` have left the stack, `arriving` joined it; both are told at the end.
    void transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated,
                    std::vector<ViewControllerPtr> leaving, std::vector<ViewControllerPtr> arriving);
    void showTopView();

    std::weak_ptr<NavigationControllerDelegate> delegate_;
    bool toolbarHidden_ = false;
};

}  // namespace ui
