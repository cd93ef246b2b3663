// The toolkit's alert on the alert controller: the same numbering, completion,
// list and notifications as NYXAlertView, plus a progress alert with a
// spinner and an optional cancel button.
#pragma once

#include "Platform/UI/AlertController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

class NYXAlertController : public ui::AlertController {
public:
    NYXAlertController(const std::optional<ns::String>& title, const std::optional<ns::String>& message);

    // The cancel action first (index 0), then one per other title (1…n); the
    // destructive title marks the equal other title. Without a cancel title
    // the first other title is index 0.
    static std::shared_ptr<NYXAlertController> initWithTitle_message_cancelButton_destructiveButton_otherButtons(
        const std::optional<ns::String>& title, const std::optional<ns::String>& message,
        const std::optional<ns::String>& cancelButton, const std::optional<ns::String>& destructiveButton,
        const std::vector<ns::String>& otherButtons);
    static std::shared_ptr<NYXAlertController> alertWithTitle_message_cancelButtonTitle_otherButtonTitles(
        const std::optional<ns::String>& title, const std::optional<ns::String>& message,
        const std::optional<ns::String>& cancelButtonTitle, const std::vector<ns::String>& otherButtonTitles = {});
    static std::shared_ptr<NYXAlertController> showSimpleWithTitle_message_withCompletion(
        const std::optional<ns::String>& title, const std::optional<ns::String>& message, NYXAlertCompletion completion);
    // Shown at once; the caller dismisses it when the work is done.
    static std::shared_ptr<NYXAlertController> showProgressWithTitle_message_hasCancel_withCompletion(
        const std::optional<ns::String>& title, const std::optional<ns::String>& message, bool hasCancel,
        NYXAlertCompletion completion);

    NYXAlertCompletion pCompletion;

    void show();
    void showWithCompletion(NYXAlertCompletion completion);
    void showFromViewController_withCompletion(const ui::ViewControllerPtr& controller, NYXAlertCompletion completion);
    // Nil presents over the top-most presented controller of the app's window.
    void showFromViewController(const ui::ViewControllerPtr& controller);

    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void didDismissWithButtonIndex(ns::Integer index);
    void doCompletion(ns::Integer index);
    void dismissAnimated(bool animated);
    // The completion runs at once, before the dismissal has finished.
    void dismissWithClickedButtonIndex_animated(ns::Integer index, bool animated);
    std::optional<ns::String> buttonTitleAtIndex(ns::Integer index) const;
    static std::vector<ns::ObjectPtr>& visibleAlertControllers() { return NYXAlertView::getShownAlertViewsList(); }

    void setCompletionCallback(NYXAlertCompletion completion) { pCompletion = std::move(completion); }
    void postDidShowNotification();
    void postDidDismissNotification();
    void postDidDismissNotificationWithUserDismiss(bool userDismiss);
    void addToShownAlertControllersList();
    void removeFromShownAlertControllersList();

    ns::String className() const override { return u"NYXAlertController"; }

private:
    std::shared_ptr<NYXAlertController> self();
    void addButton(const ns::String& title, ui::AlertActionStyle style, ns::Integer index);
};
