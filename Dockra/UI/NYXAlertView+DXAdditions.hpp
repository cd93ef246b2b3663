// The storage library's alerts: a busy alert with one cancel button, and an
// error dialog whose extra button explains the error in a second alert.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace NYXAlertView_DXAdditions {

// The only button is the localized "DX_Cancel"; dismissAnimated: skips the completion.
std::shared_ptr<NYXAlertView> showBusyAlertWithTitle_message_andCompletion(const std::optional<ns::String>& title,
                                                                           const std::optional<ns::String>& message,
                                                                           NYXAlertCompletion completion);

// The cancel title is a key of the library's table (nil: "DX_Ok"). With an
// error an error-information button follows the others; tapping it shows
// the error's description, and the completion gets that second alert.
std::shared_ptr<NYXAlertView> showCustomAlertWithTitle_andMessage_andCancelButton_andOtherButtons_andError_andCompletionCallback(
    const std::optional<ns::String>& title, const std::optional<ns::String>& message,
    const std::optional<ns::String>& cancelButton, const std::vector<ns::String>& otherButtons,
    const ns::ErrorPtr& error, NYXAlertCompletion completion);

}  // namespace NYXAlertView_DXAdditions
