// The toolkit's alert on the classic alert view: numbered buttons (cancel 0,
// the others 1…n), a completion called at most once and never without a
// button, the process-wide list of shown alerts, and the did-show and
// did-dismiss notifications shared with NYXAlertController.
#pragma once

#include "Platform/UI/AlertView.hpp"

#include <atomic>
#include <optional>
#include <vector>

// Posted on show and on dismissal; the object is the alert.
extern const ns::String NYXAlertViewDidShowNotification;
extern const ns::String NYXAlertViewDidDismissNotification;
// User-info keys: the alert, and whether the user dismissed it (a boolean number).
extern const ns::String NYXAlertViewNotificationKeyAlertView;
extern const ns::String NYXAlertViewNotificationKeyUserDismiss;

// Receives the alert (an NYXAlertView or NYXAlertController) and the button index.
using NYXAlertCompletion = ns::Block<void(ns::Object& alert, ns::Integer buttonIndex)>;

// The text of a key of the main table, or the fallback when it is untranslated.
ns::String NYXAlertLocalizedText(const ns::String& key, const ns::String& fallback);

class NYXAlertView : public ui::AlertView, public ui::AlertViewDelegate {
public:
    // Without a cancel title the first other title takes its place as index 0,
    // so callers that pass only one button still get index 0 for it.
    NYXAlertView(const std::optional<ns::String>& title, const std::optional<ns::String>& message,
                 const std::optional<ns::String>& cancelButtonTitle, const std::vector<ns::String>& otherButtonTitles);
    static std::shared_ptr<NYXAlertView> initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        const std::optional<ns::String>& title, const std::optional<ns::String>& message,
        const std::optional<ns::String>& cancelButtonTitle, const std::vector<ns::String>& otherButtonTitles = {});

    std::optional<ns::String> pCancelButton;
    std::vector<ns::String> pOtherButtons;
    NYXAlertCompletion pCompletion;
    std::atomic<bool> pPreventDismiss{false};
    bool pEnableNotificationsPosting = true;

    void showWithCompletion(NYXAlertCompletion completion);
    void show();
    static std::shared_ptr<NYXAlertView> showSimpleWithTitle_message_withCompletion(
        const std::optional<ns::String>& title, const std::optional<ns::String>& message, NYXAlertCompletion completion);

    // The shown alerts of both classes that are on screen, as a new list.
    static std::vector<ns::ObjectPtr> visibleAlertViews();
    // The process-wide list itself, in showing order (strong references).
    static std::vector<ns::ObjectPtr>& getShownAlertViewsList();

    // The title as passed in (without the padding blanks); nil outside the buttons.
    std::optional<ns::String> buttonTitleAtIndex(ns::Integer index) const;

    void dismissAnimated(bool animated);
    // A tap on an alert that prevents its dismissal goes the same way as a
    // call: the completion runs and the alert stays up.
    bool tapButtonAtIndex(ns::Integer index) override;
    void dismissWithClickedButtonIndex_animated(ns::Integer index, bool animated);
    void alertView_didDismissWithButtonIndex(ui::AlertView& alertView, ns::Integer index) override;
    void setCompletionCallback(NYXAlertCompletion completion) { pCompletion = std::move(completion); }

    void postDidShowNotification();
    void postDidDismissNotificationWithUserDismiss(bool userDismiss);
    void addToShownAlertViewsList();
    void removeFromShownAlertViewsList();

    ns::String className() const override { return u"NYXAlertView"; }

private:
    std::shared_ptr<NYXAlertView> self();
};

namespace NYXAlertList {
void add(const ns::ObjectPtr& alert);
// Removes every occurrence.
void remove(const ns::Object* alert);
void postDidShow(const ns::ObjectPtr& alert);
// Without a flag only the alert key goes into the user info.
void postDidDismiss(const ns::ObjectPtr& alert, std::optional<bool> userDismiss);
}  // namespace NYXAlertList
