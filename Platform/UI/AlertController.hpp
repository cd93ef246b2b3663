// The alert controller: a title, a message, actions with styles and
// handlers, and text fields, presented like any controller (over the
// presenter, which stays on screen). A tap on an action dismisses the alert
// and calls the action's handler once the dismissal has finished.
#pragma once

#include "Platform/UI/ViewController.hpp"

#include <vector>

namespace ui {

class TextField;
class AlertController;

enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };
enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };

class AlertAction final : public ns::Object {
public:
    using Handler = ns::Block<void(AlertAction&)>;
    AlertAction(const ns::String& title, AlertActionStyle style, Handler handler)
        : title_(title), style_(style), handler_(std::move(handler)) {}
    static std::shared_ptr<AlertAction> actionWithTitle_style_handler(const ns::String& title, AlertActionStyle style,
                                                                      Handler handler) {
        return std::make_shared<AlertAction>(title, style, std::move(handler));
    }
    const ns::String& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    ns::String className() const override { return u"UIAlertAction"; }

private:
    friend class AlertController;
    ns::String title_;
    AlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
};

using AlertActionPtr = std::shared_ptr<AlertAction>;

class AlertController : public ViewController {
public:
    AlertController(const std::optional<ns::String>& title, const std::optional<ns::String>& message,
                    AlertControllerStyle style);
    static std::shared_ptr<AlertController> alertControllerWithTitle_message_preferredStyle(
        const std::optional<ns::String>& title, const std::optional<ns::String>& message, AlertControllerStyle style) {
        return std::make_shared<AlertController>(title, message, style);
    }

    std::optional<ns::String> alertTitle() const { return alertTitle_; }
    void setAlertTitle(const std::optional<ns::String>& title) { alertTitle_ = title; }
    std::optional<ns::String> message() const { return message_; }
    void setMessage(const std::optional<ns::String>& message) { message_ = message; }
    AlertControllerStyle preferredStyle() const { return style_; }

    // Raises NSInternalInconsistencyException for a second cancel action, as the platform does.
    void addAction(const AlertActionPtr& action);
    const std::vector<AlertActionPtr>& actions() const { return actions_; }
    AlertActionPtr preferredAction() const { return preferred_; }
    void setPreferredAction(const AlertActionPtr& action) { preferred_ = action; }
    void addTextFieldWithConfigurationHandler(ns::Block<void(TextField&)> configuration);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // Input path: a tap on the action at this index of actions(); false when
    // the alert is not on screen, the index is outside or the action is disabled.
    bool tapActionAtIndex(ns::Integer index);

    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    ns::String className() const override { return u"UIAlertController"; }

private:
    std::optional<ns::String> alertTitle_;
    std::optional<ns::String> message_;
    AlertControllerStyle style_;
    std::vector<AlertActionPtr> actions_;
    AlertActionPtr preferred_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    bool tapped_ = false;
};

}  // namespace ui
