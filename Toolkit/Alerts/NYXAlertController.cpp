// The toolkit's alert on the alert controller and its progress alert.
#include "Toolkit/Alerts/NYXAlertController.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/LayoutConstraint.hpp"
#include "Platform/UI/Window.hpp"
#include "Toolkit/Alerts/UIViewController+NYXAdditions.hpp"

// Builds alerts with numbered buttons, presents them and reports the chosen index to a stored
// completion. The factories create the alert and add its buttons; the show calls store the
// completion and present the alert over a given controller or the top-most one. A tap goes through
// the handler set in addButton to doCompletion, and a programmatic dismissal with an index ends
// there too. Appearing and disappearing drive the shown-alert list and the notifications, so the
// list follows what is on screen and not the calls to show.
NYXAlertController::NYXAlertController(const std::optional<ns::String>& title, const std::optional<ns::String>& message)
    : ui::AlertController(title, message, ui::AlertControllerStyle::Alert) {}

// The alert must already be owned by a shared_ptr, so this can't be called from the constructor;
// the factories build the alert first and add the buttons afterwards.
std::shared_ptr<NYXAlertController> NYXAlertController::self() {
    return std::static_pointer_cast<NYXAlertController>(std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

void NYXAlertController::addButton(const ns::String& title, ui::AlertActionStyle style, ns::Integer index) {
    std::weak_ptr<NYXAlertController> weak = self();
    // The alert holds its actions and, through them, this handler, so a strong capture would be a
    // cycle that keeps the alert alive. If the alert is gone when the handler runs, the lock fails
    // and nothing is reported.
    addAction(ui::AlertAction::actionWithTitle_style_handler(title, style, [weak, index](ui::AlertAction&) {
        if (auto alert = weak.lock()) alert->didDismissWithButtonIndex(index);
    }));
}

std::shared_ptr<NYXAlertController> NYXAlertController::initWithTitle_message_cancelButton_destructiveButton_otherButtons(
    const std::optional<ns::String>& title, const std::optional<ns::String>& message,
    const std::optional<ns::String>& cancelButton, const std::optional<ns::String>& destructiveButton,
    const std::vector<ns::String>& otherButtons) {
    auto alert = std::make_shared<NYXAlertController>(title, message);
    if (cancelButton) alert->addButton(*cancelButton, ui::AlertActionStyle::Cancel, 0);
    for (const auto& other : otherButtons) {
        // Each title equal to the destructive one gets the style in its own place; a destructive
        // title that matches none of them adds no button.
        auto style = (destructiveButton && other == *destructiveButton) ? ui::AlertActionStyle::Destructive
                                                                        : ui::AlertActionStyle::Default;
        // The count is read before the action is added, so it is the new button's own position:
        // three titles get 1, 2 and 3 after a cancel button, and 0, 1 and 2 without one.
        // buttonTitleAtIndex relies on index and position being the same.
        alert->addButton(other, style, static_cast<ns::Integer>(alert->actions().size()));
    }
    return alert;
}

std::shared_ptr<NYXAlertController> NYXAlertController::alertWithTitle_message_cancelButtonTitle_otherButtonTitles(
    const std::optional<ns::String>& title, const std::optional<ns::String>& message,
    const std::optional<ns::String>& cancelButtonTitle, const std::vector<ns::String>& otherButtonTitles) {
    return initWithTitle_message_cancelButton_destructiveButton_otherButtons(title, message, cancelButtonTitle,
                                                                            std::nullopt, otherButtonTitles);
}

std::shared_ptr<NYXAlertController> NYXAlertController::showSimpleWithTitle_message_withCompletion(
    const std::optional<ns::String>& title, const std::optional<ns::String>& message, NYXAlertCompletion completion) {
    auto alert = std::make_shared<NYXAlertController>(title, message);
    alert->addButton(NYXAlertLocalizedText(u"VLN_Dialog_OK", u"OK"), ui::AlertActionStyle::Default, 0);
    alert->showWithCompletion(std::move(completion));
    return alert;
}

std::shared_ptr<NYXAlertController> NYXAlertController::showProgressWithTitle_message_hasCancel_withCompletion(
    const std::optional<ns::String>& title, const std::optional<ns::String>& message, bool hasCancel,
    NYXAlertCompletion completion) {
    // The line breaks leave room for the spinner under the text.
    ns::String text = (message ? *message : ns::String(u"\u00A0")).stringByAppendingString(u"\n\n");
    auto alert = std::make_shared<NYXAlertController>(title, text);

    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Large);
    indicator->setColor(ui::Color::blackColor());
    auto alertView = alert->view();
    alertView->addSubview(indicator);
    std::map<ns::String, ui::ViewPtr> views{{u"alert", alertView}, {u"indicator", indicator}};
    alertView->addConstraints(
        ui::LayoutConstraint::constraintsWithVisualFormat_options_metrics_views(u"H:|[indicator]|", 0, {}, views));
    // Measured from the bottom edge: 56 keeps the spinner above the cancel button, 20 is enough
    // when there is no button.
    alertView->addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat_options_metrics_views(
        ns::stringWithFormat(u"V:[indicator]-(%@)-|", ns::String(hasCancel ? u"56" : u"20")), 0, {}, views));
    indicator->setUserInteractionEnabled(false);
    indicator->startAnimating();

    if (hasCancel) alert->addButton(NYXAlertLocalizedText(u"VLN_Dialog_Cancel", u"Stop"), ui::AlertActionStyle::Default, 0);
    // Without a cancel button no tap can lead to the completion; it then takes a programmatic
    // dismissal with a button index to run it.
    alert->pCompletion = std::move(completion);
    alert->show();
    return alert;
}

void NYXAlertController::show() { showFromViewController(nullptr); }

void NYXAlertController::showWithCompletion(NYXAlertCompletion completion) {
    showFromViewController_withCompletion(nullptr, std::move(completion));
}

void NYXAlertController::showFromViewController_withCompletion(const ui::ViewControllerPtr& controller,
                                                               NYXAlertCompletion completion) {
    pCompletion = std::move(completion);
    showFromViewController(controller);
}

void NYXAlertController::showFromViewController(const ui::ViewControllerPtr& controller) {
    ui::ViewControllerPtr presenter = controller;
    if (!presenter) {
        auto& app = ui::Application::sharedApplication();
        std::shared_ptr<ui::Window> window = app.delegate() ? app.delegate()->window() : nullptr;
        // The key window is used when the app has no delegate or the delegate has no window. A
        // delegate window without a root controller does not fall back and ends in the log below.
        if (!window) window = app.keyWindow();
        presenter = window ? window->rootViewController() : nullptr;
        ns::Integer steps = 0;
        // A controller that already presents another can't present a second one, so the walk goes
        // to the end of the chain. With a sheet over the root and an alert over the sheet it takes
        // two steps and stops at that alert.
        while (presenter && presenter->presentedViewController()) {
            presenter = presenter->presentedViewController();
            ++steps;
        }
        if (steps > 0) ns::Log(u"Traversed VC from root = %@ (%@ steps)", presenter->description(), steps);
    }
    if (!presenter) {
        ns::Log(u"No controller to present %@ on", description());
        // The alert never appears in this case, so it does not enter the list, and a stored
        // completion is kept without being called.
        return;
    }
    presenter->presentViewController_animated_completion(self(), true, nullptr);
}

void NYXAlertController::viewDidAppear(bool animated) {
    ui::AlertController::viewDidAppear(animated);
    // Listed before the notification, so observers already find the alert in the list;
    // viewDidDisappear likewise unlists it before posting.
    addToShownAlertControllersList();
    postDidShowNotification();
}

void NYXAlertController::viewDidDisappear(bool animated) {
    auto keep = self();  // leaving the list may drop the last owner
    ui::AlertController::viewDidDisappear(animated);
    removeFromShownAlertControllersList();
    postDidDismissNotification();
}

void NYXAlertController::didDismissWithButtonIndex(ns::Integer index) { doCompletion(index); }

void NYXAlertController::doCompletion(ns::Integer index) {
    // NotFound means a dismissal without a button: the completion is not run.
    if (index == ns::NotFound) return;
    // The completion may release the last other reference to the alert, so one is held until the
    // call is over.
    auto keep = self();
    ns::callOnceAndClear(pCompletion, *this, index);
}

void NYXAlertController::dismissAnimated(bool animated) {
    pCompletion = nullptr;
    dismissWithClickedButtonIndex_animated(ns::NotFound, animated);
}

// The index goes to the completion without a check against the buttons. In an animated dismissal
// the alert is still in the list while the completion runs; viewDidDisappear removes it later.
void NYXAlertController::dismissWithClickedButtonIndex_animated(ns::Integer index, bool animated) {
    ns::Log(u"Dismissing NYXAlertController programmatically!");
    UIViewController_NYXAdditions::safeDismissAnimated_completion(
        self(), animated, [] { ns::Log(u"NYXAlertController dismiss completion is triggered!"); });
    doCompletion(index);
}

std::optional<ns::String> NYXAlertController::buttonTitleAtIndex(ns::Integer index) const {
    if (index < 0 || index >= static_cast<ns::Integer>(actions().size())) return std::nullopt;
    return actions()[static_cast<size_t>(index)]->title();
}

void NYXAlertController::postDidShowNotification() { NYXAlertList::postDidShow(self()); }
// A disappearance does not tell who caused it, so the user-dismiss key is left out and observers
// must cope with its absence.
void NYXAlertController::postDidDismissNotification() { NYXAlertList::postDidDismiss(self(), std::nullopt); }
void NYXAlertController::postDidDismissNotificationWithUserDismiss(bool userDismiss) {
    NYXAlertList::postDidDismiss(self(), userDismiss);
}
void NYXAlertController::addToShownAlertControllersList() { NYXAlertList::add(self()); }
void NYXAlertController::removeFromShownAlertControllersList() { NYXAlertList::remove(this); }
