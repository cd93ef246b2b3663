/*
 * Shows an alert inside the key window and tells the delegate about each step until it is gone. A
 * tap goes through tapButtonAtIndex to dismissWithClickedButtonIndex_animated, which leaves the
 * removal to a delayed call on the main run loop. Until that call runs visible_ stays true and
 * dismissing_ is set, so another show, tap or dismissal is ignored. Showing and dismissing use
 * shared_from_this, so the view must be owned by a shared_ptr.
 */
#include "Platform/UI/AlertView.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/Window.hpp"

namespace ui {

AlertView::AlertView(const std::optional<ns::String>& title, const std::optional<ns::String>& message,
                     const std::shared_ptr<AlertViewDelegate>& delegate,
                     const std::optional<ns::String>& cancelButtonTitle, const std::vector<ns::String>& otherButtonTitles)
    : title_(title), message_(message), delegate_(delegate) {
    if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(*cancelButtonTitle);
    for (const auto& other : otherButtonTitles) addButtonWithTitle(other);
}

ns::Integer AlertView::addButtonWithTitle(const ns::String& title) {
    buttons_.push_back(title);
    return numberOfButtons() - 1;
}

std::optional<ns::String> AlertView::buttonTitleAtIndex(ns::Integer index) const {
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return buttons_[static_cast<size_t>(index)];
}

// With a cancel button at 0 and two others this gives 1. Without one cancelIndex_ is -1, which
// matches no button, so the answer is 0. It is -1 when there is no button besides the cancel
// button.
ns::Integer AlertView::firstOtherButtonIndex() const {
    for (ns::Integer i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    textFields_.clear();
    int count = style == AlertViewStyle::Default ? 0 : (style == AlertViewStyle::LoginAndPasswordInput ? 2 : 1);
    for (int i = 0; i < count; ++i) {
        auto field = std::make_shared<TextField>();
        // Index 1 is reached only by the login and password style, where the second field is the
        // password.
        field->setSecureTextEntry(style == AlertViewStyle::SecureTextInput || i == 1);
        textFields_.push_back(field);
        addSubview(field);
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(ns::Integer index) const {
    if (index < 0 || index >= static_cast<ns::Integer>(textFields_.size())) return nullptr;
    return textFields_[static_cast<size_t>(index)];
}

void AlertView::show() {
    if (visible_) return;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    // isVisible() is still false during this call, and the alert is not yet in the window.
    if (auto d = delegate()) d->willPresentAlertView(*self);
    visible_ = true;
    dismissing_ = false;
    // Alerts sit in a window of their own above the app; the key window holds them here.
    if (auto window = Application::sharedApplication().keyWindow()) {
        setFrame(window->bounds());
        window->addSubview(self);
    }
    Application::sharedApplication().alertDidShow(self);
    if (auto d = delegate()) d->didPresentAlertView(*self);
}

void AlertView::dismissWithClickedButtonIndex_animated(ns::Integer index, bool animated) {
    if (!visible_ || dismissing_) return;
    dismissing_ = true;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    if (auto d = delegate()) d->alertView_willDismissWithButtonIndex(*self, index);
    // The block holds a strong reference, so the alert outlives its last outside owner until the
    // dismissal has finished.
    ns::RunLoop::main().performAfterDelay(self, u"alertViewDidDismiss", index, animated ? cAlertTransitionDuration : 0,
                                          [self, index] {
                                              // Both flags are cleared and the view is removed
                                              // before the delegate is told, so the delegate can
                                              // call show() again from the did-dismiss callback.
                                              self->visible_ = false;
                                              self->dismissing_ = false;
                                              self->removeFromSuperview();
                                              Application::sharedApplication().alertDidHide(self.get());
                                              if (auto d = self->delegate()) d->alertView_didDismissWithButtonIndex(*self, index);
                                          });
}

bool AlertView::tapButtonAtIndex(ns::Integer index) {
    if (!visible_ || dismissing_ || index < 0 || index >= numberOfButtons()) return false;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    // The delegate may dismiss the alert itself in this call. dismissing_ is then set, the
    // dismissal below returns at once, and the index the delegate chose stands.
    if (auto d = delegate()) d->alertView_clickedButtonAtIndex(*self, index);
    dismissWithClickedButtonIndex_animated(index, true);
    return true;
}

}  // namespace ui
