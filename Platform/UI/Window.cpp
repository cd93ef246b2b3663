/*
 * Keeps the root controller's view in the window and passes appearance, size and trait changes on
 * to the controllers. Key status is not stored here but asked of the shared Application, and
 * together with the hidden flag it decides whether a swapped root is told that it appears. Screen
 * and style changes both end in updateTraits, which compares fresh traits with lastTraits_ and
 * passes on a real difference, first through the views, then through the root controller.
 */
#include "Platform/UI/Window.hpp"

#include "Platform/UI/Application.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/ViewController.hpp"

namespace ui {

Window::Window() : View(Screen::mainScreen().bounds()) {}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    if (controller == rootViewController_) return;
    auto old = rootViewController_;
    // Read once before the swap, so the old root's disappearance and the new root's appearance
    // follow the same answer even if a callback changes the window.
    bool visible = isKeyWindow() && !isHidden();
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    rootViewController_ = controller;
    if (!controller) return;
    auto rootView = controller->view();
    rootView->setFrame(bounds());
    if (visible) controller->beginAppearanceTransition(true, false);
    // Index 0 puts the root view behind any subviews the window already has.
    insertSubview_atIndex(rootView, 0);
    if (visible) controller->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    // Must be read before setKeyWindow; afterwards the window would already count as key and the
    // appearance calls below would be skipped.
    bool wasKey = isKeyWindow();
    Application::sharedApplication().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    lastTraits_ = traitCollection();
    if (!wasKey && rootViewController_) {
        rootViewController_->beginAppearanceTransition(true, false);
        rootViewController_->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow().get() == this; }

void Window::setOverrideUserInterfaceStyle(UserInterfaceStyle style) {
    overrideStyle_ = style;
    updateTraits();
}

TraitCollection Window::traitCollection() const { return TraitCollection::current(overrideStyle_); }

EdgeInsets Window::windowSafeAreaInsets() const { return Screen::mainScreen().safeAreaInsets(); }

void Window::screenDidChange() {
    Rect screenBounds = Screen::mainScreen().bounds();
    if (frame().size != screenBounds.size) {
        setFrame(screenBounds);
        if (rootViewController_) {
            rootViewController_->propagateSizeChange(screenBounds.size);
            // Full-screen views follow the window (the root's and the presented ones').
            for (auto c = rootViewController_; c; c = c->presentedViewController())
                if (c->isViewLoaded()) c->view()->setFrame(bounds());
        }
    }
    updateTraits();
}

void Window::updateTraits() {
    TraitCollection now = traitCollection();
    if (now == lastTraits_) return;
    TraitCollection previous = lastTraits_;
    // Stored before propagating, so a nested call from a callback finds equal traits and returns.
    lastTraits_ = now;
    propagateTraitChange(previous);
    if (rootViewController_) rootViewController_->propagateTraitChange(previous);
}

ResponderPtr Window::nextResponder() const {
    return std::static_pointer_cast<Responder>(Application::sharedApplication().shared_from_this());
}

}  // namespace ui
