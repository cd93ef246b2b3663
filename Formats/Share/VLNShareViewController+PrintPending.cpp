// Printing and the PDF made by the print screen are not part of the app yet:
// the entry tells the user so and leaves the menu open.
#include "Formats/Share/VLNShareViewController.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"

void VLNShareViewController::showPendingActionAlert() {
    NYXAlertController::showSimpleWithTitle_message_withCompletion(ns::LocalizedString(u"VLN_Share_NotAvailable_Title"),
                                                                   ns::LocalizedString(u"VLN_Share_NotAvailable_Message"), nullptr);
}

void VLNShareViewController::printCurrentDocument() { showPendingActionAlert(); }
