/*
 * Builds an alert from actions and text fields and turns a tap into a dismissal whose completion
 * runs the handler. tapped_ is set by an accepted tap and cleared in that completion, which keeps
 * further taps out in between. The appearance callbacks enter the alert in the application's list
 * of shown alerts and take it out again.
 */
#include "Platform/UI/AlertController.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/View.hpp"

namespace ui {

AlertController::AlertController(const std::optional<ns::String>& title, const std::optional<ns::String>& message,
                                 AlertControllerStyle style)
    : alertTitle_(title), message_(message), style_(style) {
    // Alerts cover the screen with a dimming view; the presenter stays on screen behind it.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    // The controller's own title is set here only; setAlertTitle changes alertTitle_ and leaves it
    // alone.
    if (title) setTitle(*title);
}

void AlertController::addAction(const AlertActionPtr& action) {
    if (!action) return;
    if (action->style() == AlertActionStyle::Cancel) {
        // Checked before the push, so a refused second cancel action leaves the list as it was.
        for (auto& existing : actions_)
            if (existing->style() == AlertActionStyle::Cancel)
                ns::Exception::raise(ns::NSInternalInconsistencyException,
                                     u"UIAlertController can only have one action with a style of UIAlertActionStyleCancel");
    }
    actions_.push_back(action);
}

void AlertController::addTextFieldWithConfigurationHandler(ns::Block<void(TextField&)> configuration) {
    auto field = std::make_shared<TextField>();
    // The handler runs before the field joins textFields_ and the view, so it must use its
    // argument.
    if (configuration) configuration(*field);
    textFields_.push_back(field);
    view()->addSubview(field);
}

bool AlertController::tapActionAtIndex(ns::Integer index) {
    if (tapped_ || appearance() != Appearance::Appeared || isBeingDismissed()) return false;
    if (index < 0 || index >= static_cast<ns::Integer>(actions_.size())) return false;
    AlertActionPtr action = actions_[static_cast<size_t>(index)];
    if (!action->isEnabled()) return false;
    tapped_ = true;
    // The completion holds the alert and the action, so both live until the handler has run.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    dismissViewControllerAnimated_completion(true, [self, action] {
        self->tapped_ = false;
        if (action->handler_) action->handler_(*action);
    });
    return true;
}

void AlertController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Application::sharedApplication().alertDidShow(shared_from_this());
}

void AlertController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    Application::sharedApplication().alertDidHide(this);
}

}  // namespace ui
