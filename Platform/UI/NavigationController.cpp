/*
 * Keeps a stack of child controllers in children_, whose last entry is the one shown, and swaps
 * views when that entry changes. Pushing, popping and replacing each settle children_ first and
 * then call transition(), so topViewController() already names the new top while the old view may
 * still be on display. With the stack on screen the swap runs through Transitions with appearance
 * callbacks; otherwise showTopView() puts the view in place directly.
 */
#include "Platform/UI/NavigationController.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/Transitions.hpp"
#include "Platform/UI/View.hpp"

#include <algorithm>

namespace ui {

// The stack's own view. The screens it shows fill it at whatever size it is
// given (the window's, a popover's, a sheet's) and follow it when it changes,
// as on the platform: a screen laid out at another size than the one it is
// seen at takes the wrong decisions (a close button in a popover, rows wider
// than the popover).
class LayoutContainerView final : public View {
public:
    using View::View;
    // The base call comes first because bounds() has to reflect the new size. Subviews get the
    // bounds, not the frame, so the container's own offset is not applied to them twice.
    void setFrame(const Rect& frame) override {
        View::setFrame(frame);
        const Rect inside = bounds();
        for (const auto& shown : subviews()) shown->setFrame(inside);
    }
};

// A factory, because setViewControllers_animated() uses shared_from_this(), which needs a
// shared_ptr owner and so cannot run in a constructor. A null root leaves the stack empty.
std::shared_ptr<NavigationController> NavigationController::initWithRootViewController(const ViewControllerPtr& root) {
    auto navigation = std::make_shared<NavigationController>();
    if (root) navigation->setViewControllers_animated({root}, false);
    return navigation;
}

// The view must be set before showTopView(), which returns early while none is loaded. Controllers
// stacked before this point get their view installed here.
void NavigationController::loadView() {
    setView(std::make_shared<LayoutContainerView>(Screen::mainScreen().bounds()));
    showTopView();
}

ViewControllerPtr NavigationController::topViewController() const {
    return children_.empty() ? nullptr : children_.back();
}

ViewControllerPtr NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

// Empty while the top's view is not yet inside this one, as between a push and the addSubview() in
// transition(). The loaded checks come first, so view_ can be read directly.
std::vector<ViewControllerPtr> NavigationController::childrenForAppearance() const {
    auto top = topViewController();
    if (top && top->isViewLoaded() && isViewLoaded() && top->view_->isDescendantOfView(view_.get())) return {top};
    return {};
}

void NavigationController::showTopView() {
    if (!isViewLoaded()) return;
    auto top = topViewController();
    // Checking isViewLoaded() first keeps covered screens from loading a view merely to have it
    // removed.
    for (auto& child : children_)
        if (child != top && child->isViewLoaded()) child->view()->removeFromSuperview();
    if (!top) return;
    auto topView = top->view();
    topView->setFrame(view_->bounds());
    if (topView->superview() != view_) view_->addSubview(topView);
}

void NavigationController::pushViewController_animated(const ViewControllerPtr& controller, bool animated) {
    if (!controller) return;
    if (controller->parentViewController() || controller->presentingViewController())
        ns::Exception::raise(ns::NSInvalidArgumentException,
                             u"Pushing the same view controller instance more than once is not supported");
    auto from = topViewController();
    addChildViewController(controller);
    transition(from, controller, animated, {}, {controller});
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
    // With fewer than two entries, size() - 2 would wrap around or there is nothing below the top.
    // For [A, B, C] the target is B and the result is C.
    if (children_.size() < 2) return nullptr;
    auto popped = popToViewController_animated(children_[children_.size() - 2], animated);
    return popped.empty() ? nullptr : popped.back();
}

std::vector<ViewControllerPtr> NavigationController::popToViewController_animated(const ViewControllerPtr& controller,
                                                                                  bool animated) {
    auto found = std::find(children_.begin(), children_.end(), controller);
    if (found == children_.end() || found + 1 == children_.end()) return {};
    auto from = topViewController();
    // Copied before the erase destroys the range: popping [A, B, C, D] to B gives {C, D} and
    // leaves [A, B].
    std::vector<ViewControllerPtr> popped(found + 1, children_.end());
    for (auto& leaving : popped) leaving->willMoveToParentViewController(nullptr);
    // Erasing from found + 1 keeps references to earlier entries valid. That matters because
    // `controller` may itself be a reference into children_, as when popping to the root.
    children_.erase(found + 1, children_.end());
    transition(from, controller, animated, popped, {});
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (children_.empty()) return {};
    return popToViewController_animated(children_.front(), animated);
}

// Only the differences are told of a move: going from [A, B, C] to [A, D], B and C leave, D
// arrives and A hears nothing. Entries must not be null, as arriving ones are dereferenced.
void NavigationController::setViewControllers_animated(const std::vector<ViewControllerPtr>& controllers, bool animated) {
    auto from = topViewController();
    std::vector<ViewControllerPtr> leaving, arriving;
    for (auto& old : children_)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) leaving.push_back(old);
    for (auto& controller : controllers)
        if (std::find(children_.begin(), children_.end(), controller) == children_.end()) arriving.push_back(controller);
    for (auto& l : leaving) l->willMoveToParentViewController(nullptr);
    for (auto& a : arriving) {
        if (a->parentViewController()) a->removeFromParentViewController();
        a->willMoveToParentViewController(this);
        // Set by hand because children_ is replaced as a whole below instead of through
        // addChildViewController().
        a->parent_ = std::static_pointer_cast<ViewController>(shared_from_this());
    }
    children_ = controllers;
    transition(from, topViewController(), animated, leaving, arriving);
}

void NavigationController::transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated,
                                      std::vector<ViewControllerPtr> leaving, std::vector<ViewControllerPtr> arriving) {
    // Held by the closures below, so the stack lives until a deferred end has run.
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    for (auto& l : leaving) l->movingFromParent_ = true;
    for (auto& a : arriving) a->movingToParent_ = true;
    auto finishMoves = [self, leaving, arriving] {
        for (auto& l : leaving) {
            l->movingFromParent_ = false;
            // A controller that got another parent before the transition ended keeps it. The link
            // is cleared before the callback, which then no longer finds this stack as parent.
            if (l->parent_.lock() == self) l->parent_.reset();
            l->didMoveToParentViewController(nullptr);
        }
        for (auto& a : arriving) {
            a->movingToParent_ = false;
            a->didMoveToParentViewController(self.get());
        }
    };
    // Needs a new top: replacing [A, B] by [C, B] keeps B showing, so the moves are finished
    // without appearance callbacks.
    bool onScreen = isViewLoaded() && appearance() == Appearance::Appeared && to && from != to;
    if (!onScreen) {
        // A screen pushed while the stack itself is still appearing (an
        // animated presentation under way) appears with the stack; the one
        // it covers leaves without having appeared.
        const bool withStack = isViewLoaded() && appearance() == Appearance::Appearing && to && from != to;
        showTopView();
        finishMoves();
        if (withStack) {
            if (auto d = delegate()) d->navigationController_willShowViewController_animated(*this, *to, false);
            if (from && from->appearance() == Appearance::Appearing) {
                from->beginAppearanceTransition(false, false);
                from->endAppearanceTransition();
            }
            to->beginAppearanceTransition(true, appearanceAnimated_);
            if (auto d = delegate()) d->navigationController_didShowViewController_animated(*this, *to, false);
        }
        return;
    }
    Transitions::run([self, from, to, animated, leaving, finishMoves] {
        auto toView = to->view();  // loads before anything else happens
        // At the stack's size before it hears that it appears.
        toView->setFrame(self->view()->bounds());
        if (auto d = self->delegate()) d->navigationController_willShowViewController_animated(*self, *to, animated);
        if (from) from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
        self->view()->addSubview(toView);
        Transitions::after(animated, [self, from, to, animated, leaving, finishMoves] {
            if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
            // Covers the screens between: popping [A, B, C] to A has C as `from`, but B leaves
            // too.
            for (auto& l : leaving)
                if (l->isViewLoaded()) l->view()->removeFromSuperview();
            if (from) from->endAppearanceTransition();
            to->endAppearanceTransition();
            // Comes after the appearance calls, so the moving flags are still set while those
            // callbacks run.
            finishMoves();
            if (auto d = self->delegate()) d->navigationController_didShowViewController_animated(*self, *to, animated);
            Transitions::done();
        });
    });
}

}  // namespace ui
