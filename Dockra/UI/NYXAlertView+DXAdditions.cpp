// The storage library's busy alert and error dialog.
#include "Dockra/UI/NYXAlertView+DXAdditions.hpp"

#include "Dockra/Core/DXAlertIdentifiers.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"

namespace NYXAlertView_DXAdditions {

// Offers no other buttons, so a tap can only report index 0, the cancel button.
std::shared_ptr<NYXAlertView> showBusyAlertWithTitle_message_andCompletion(const std::optional<ns::String>& title,
                                                                           const std::optional<ns::String>& message,
                                                                           NYXAlertCompletion completion) {
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(title, message,
                                                                                        DXLocalizedString(u"DX_Cancel"), {});
    alert->showWithCompletion(std::move(completion));
    return alert;
}

std::shared_ptr<NYXAlertView> showCustomAlertWithTitle_andMessage_andCancelButton_andOtherButtons_andError_andCompletionCallback(
    const std::optional<ns::String>& title, const std::optional<ns::String>& message,
    const std::optional<ns::String>& cancelButton, const std::vector<ns::String>& otherButtons,
    const ns::ErrorPtr& error, NYXAlertCompletion completion) {
    // A copy, because the information button may have to be appended to the caller's list.
    std::vector<ns::String> buttons = otherButtons;
    ns::Integer errorInfoIndex = ns::NotFound;
    if (error) {
        buttons.push_back(DXLocalizedString(u"DX_Button_ErrorInfo"));
        // The cancel button holds index 0 and the others start at 1, so the size after the append
        // is the new button's index. With two other buttons the list grows to three and the
        // information button is index 3.
        errorInfoIndex = static_cast<ns::Integer>(buttons.size());
    }
    // Only the cancel title is looked up here; the other titles are shown as given, so callers
    // must pass them already localized.
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        title, message, DXLocalizedString(cancelButton ? *cancelButton : ns::String(u"DX_Ok")), buttons);
    // Everything is captured by value, since the alert is answered after this function has
    // returned.
    alert->showWithCompletion([error, errorInfoIndex, completion](ns::Object& first, ns::Integer index) {
        if (index != errorInfoIndex) {
            if (completion) completion(first, index);
            return;
        }
        auto info = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
            DXLocalizedString(u"DX_Title_ErrorInfo"), error->localizedDescription(), DXLocalizedString(u"DX_Ok"), {});
        info->setAccessibilityIdentifier(ns::String(dx_alert::kErrorInfo));
        // The caller's completion waits for this second alert and then gets its only button's
        // index, 0, the same number as a plain cancel of the first.
        info->showWithCompletion(completion);
    });
    return alert;
}

}  // namespace NYXAlertView_DXAdditions
