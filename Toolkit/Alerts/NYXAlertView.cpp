// The toolkit's alert on the classic alert view and the shown-alert list.
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"

#include <algorithm>

// Implements the classic alert view with numbered buttons, together with the list and the
// notifications that both alert classes use. showWithCompletion stores the completion, makes the
// alert its own delegate and shows it; show then lists the alert and posts the did-show
// notification. A tap normally comes back through the delegate callback, which unlists the alert
// and calls the completion. With pPreventDismiss set, the tap is handled here and the completion
// runs without closing the alert. The list holds strong references, so the dismissal methods take
// one of their own before they unlist the alert.
const ns::String NYXAlertViewDidShowNotification = u"NYXAlertViewDidShowNotification";
const ns::String NYXAlertViewDidDismissNotification = u"NYXAlertViewDidDismissNotification";
const ns::String NYXAlertViewNotificationKeyAlertView = u"NYXAlertViewNotificationKeyAlertView";
const ns::String NYXAlertViewNotificationKeyUserDismiss = u"NYXAlertViewNotificationKeyUserDismiss";

namespace {

// Short titles are padded so the buttons get a usable width.
constexpr ns::Integer cMinimumButtonTitleLength = 10;

ns::String paddedTitle(const ns::String& title) {
    // Padding to a length cuts longer strings, so titles of 10 or more characters must return
    // here. "Yes" goes on and gets seven trailing blanks.
    if (title.length() >= cMinimumButtonTitleLength) return title;
    return title.stringByPaddingToLength_withString_startingAtIndex(cMinimumButtonTitleLength, u" ", 0);
}

}  // namespace

ns::String NYXAlertLocalizedText(const ns::String& key, const ns::String& fallback) {
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(key, fallback, std::nullopt);
}

namespace NYXAlertList {

// There is no check for duplicates: an alert added twice has two entries until remove takes out
// both.
void add(const ns::ObjectPtr& alert) { NYXAlertView::getShownAlertViewsList().push_back(alert); }

void remove(const ns::Object* alert) {
    auto& list = NYXAlertView::getShownAlertViewsList();
    // Compares addresses, so an alert can pass its own this pointer. Erasing the entry may destroy
    // the alert if the list was its last owner.
    std::erase_if(list, [alert](const ns::ObjectPtr& entry) { return entry.get() == alert; });
}

void postDidShow(const ns::ObjectPtr& alert) {
    ns::Dictionary info;
    info.setObject_forKey(ns::Id(alert), NYXAlertViewNotificationKeyAlertView);
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(NYXAlertViewDidShowNotification,
                                                                                 ns::Id(alert), info);
}

void postDidDismiss(const ns::ObjectPtr& alert, std::optional<bool> userDismiss) {
    ns::Dictionary info;
    info.setObject_forKey(ns::Id(alert), NYXAlertViewNotificationKeyAlertView);
    // No value means that it is unknown who dismissed the alert, which differs from false, a
    // dismissal by a call.
    if (userDismiss) info.setObject_forKey(ns::Id(*userDismiss), NYXAlertViewNotificationKeyUserDismiss);
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(NYXAlertViewDidDismissNotification,
                                                                                 ns::Id(alert), info);
}

}  // namespace NYXAlertList

// The base class is built before the members, so the choice of the cancel title is made once here
// from the parameters and again in the body for the stored titles; both must agree. With no cancel
// title and the others "Yes" and "No", "Yes" becomes the cancel button and only "No" is added as
// button 1. With no titles at all the alert gets no button.
NYXAlertView::NYXAlertView(const std::optional<ns::String>& title, const std::optional<ns::String>& message,
                           const std::optional<ns::String>& cancelButtonTitle,
                           const std::vector<ns::String>& otherButtonTitles)
    : ui::AlertView(title, message, nullptr,
                    cancelButtonTitle ? cancelButtonTitle
                                      : (otherButtonTitles.empty() ? std::nullopt
                                                                   : std::optional<ns::String>(otherButtonTitles.front()))) {
    pCancelButton = cancelButtonTitle;
    pOtherButtons = otherButtonTitles;
    if (!cancelButtonTitle && !pOtherButtons.empty()) {
        pCancelButton = pOtherButtons.front();
        pOtherButtons.erase(pOtherButtons.begin());
    }
    // Only the displayed title is padded; pOtherButtons keeps the plain text for
    // buttonTitleAtIndex.
    for (const auto& other : pOtherButtons) addButtonWithTitle(paddedTitle(other));
}

std::shared_ptr<NYXAlertView> NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
    const std::optional<ns::String>& title, const std::optional<ns::String>& message,
    const std::optional<ns::String>& cancelButtonTitle, const std::vector<ns::String>& otherButtonTitles) {
    return std::make_shared<NYXAlertView>(title, message, cancelButtonTitle, otherButtonTitles);
}

std::shared_ptr<NYXAlertView> NYXAlertView::self() {
    return std::static_pointer_cast<NYXAlertView>(std::static_pointer_cast<ui::View>(shared_from_this()));
}

void NYXAlertView::showWithCompletion(NYXAlertCompletion completion) {
    pCompletion = std::move(completion);
    // The constructor passes no delegate, so this is what leads a tap back to
    // alertView_didDismissWithButtonIndex, where the completion runs. It has to be set before the
    // alert is shown.
    setDelegate(self());
    show();
}

void NYXAlertView::show() {
    ui::AlertView::show();
    addToShownAlertViewsList();
    if (pEnableNotificationsPosting) postDidShowNotification();
}

std::shared_ptr<NYXAlertView> NYXAlertView::showSimpleWithTitle_message_withCompletion(
    const std::optional<ns::String>& title, const std::optional<ns::String>& message, NYXAlertCompletion completion) {
    auto alert = initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        title, message, NYXAlertLocalizedText(u"VLN_Dialog_OK", u"OK"), {});
    alert->showWithCompletion(std::move(completion));
    return alert;
}

// Entries of the alert view are asked whether they are visible. Controller alerts count as visible
// by being listed, since they enter the list on appearing and leave it on disappearing. As the
// result is a copy, a caller can dismiss alerts while going through it.
std::vector<ns::ObjectPtr> NYXAlertView::visibleAlertViews() {
    std::vector<ns::ObjectPtr> visible;
    for (const auto& entry : getShownAlertViewsList()) {
        if (auto view = std::dynamic_pointer_cast<ui::AlertView>(entry)) {
            if (view->isVisible()) visible.push_back(entry);
        } else if (std::dynamic_pointer_cast<NYXAlertController>(entry)) {
            visible.push_back(entry);
        }
    }
    return visible;
}

std::vector<ns::ObjectPtr>& NYXAlertView::getShownAlertViewsList() {
    static std::vector<ns::ObjectPtr> list;
    return list;
}

std::optional<ns::String> NYXAlertView::buttonTitleAtIndex(ns::Integer index) const {
    if (index == 0) return pCancelButton;
    // Index 0 is the cancel button, so the others are shifted by one: index 2 reads
    // pOtherButtons[1], and the last valid index equals the size.
    if (index < 1 || index > static_cast<ns::Integer>(pOtherButtons.size())) return std::nullopt;
    return pOtherButtons[static_cast<size_t>(index - 1)];
}

void NYXAlertView::dismissAnimated(bool animated) {
    pCompletion = nullptr;
    dismissWithClickedButtonIndex_animated(ns::NotFound, animated);
}

void NYXAlertView::dismissWithClickedButtonIndex_animated(ns::Integer index, bool animated) {
    auto keep = self();
    removeFromShownAlertViewsList();
    if (pPreventDismiss) {
        // The alert stays up, so the completion stays stored for the next button.
        if (index != ns::NotFound && pCompletion) pCompletion(*this, index);
        return;
    }
    if (pEnableNotificationsPosting) postDidDismissNotificationWithUserDismiss(false);
    ui::AlertView::dismissWithClickedButtonIndex_animated(index, animated);
}

// Without pPreventDismiss the base class does all the work. Otherwise the tap is checked here, the
// delegate hears of the click first, and the dismissal method then runs the completion. The flag
// is read again there, so a delegate that clears it during the click lets this same tap close the
// alert.
bool NYXAlertView::tapButtonAtIndex(ns::Integer index) {
    if (!pPreventDismiss) return ui::AlertView::tapButtonAtIndex(index);
    if (!isVisible() || index < 0 || index >= numberOfButtons()) return false;
    auto keep = self();
    if (auto d = delegate()) d->alertView_clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex_animated(index, true);
    return true;
}

void NYXAlertView::alertView_didDismissWithButtonIndex(ui::AlertView&, ns::Integer index) {
    auto keep = self();  // leaving the list may drop the last owner
    removeFromShownAlertViewsList();
    if (pEnableNotificationsPosting) postDidDismissNotificationWithUserDismiss(true);
    // Runs after the alert has been unlisted and the notification posted, so the completion no
    // longer finds this alert in the list.
    if (index != ns::NotFound) ns::callOnceAndClear(pCompletion, *this, index);
    // A dismissal without a button skips the call above, so the completion and whatever it
    // captured are released here.
    pCompletion = nullptr;
    setDelegate(nullptr);
}

void NYXAlertView::postDidShowNotification() { NYXAlertList::postDidShow(self()); }
void NYXAlertView::postDidDismissNotificationWithUserDismiss(bool userDismiss) {
    NYXAlertList::postDidDismiss(self(), userDismiss);
}
void NYXAlertView::addToShownAlertViewsList() { NYXAlertList::add(self()); }
void NYXAlertView::removeFromShownAlertViewsList() { NYXAlertList::remove(this); }
