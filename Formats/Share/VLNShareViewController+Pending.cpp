// The menu's actions that hand the document to the mail and message
// composers, other apps and the social services. Until those
// services are part of the app each tells the user it is not available and
// leaves the menu open.
#include "Formats/Share/VLNShareViewController.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"

void VLNShareViewController::showPendingActionAlert() {
    NYXAlertController::showSimpleWithTitle_message_withCompletion(ns::LocalizedString(u"VLN_Share_NotAvailable_Title"),
                                                                   ns::LocalizedString(u"VLN_Share_NotAvailable_Message"), nullptr);
}

void VLNShareViewController::composeMessageFor(const ns::String&) { showPendingActionAlert(); }
void VLNShareViewController::sendEmailAttachment() { showPendingActionAlert(); }
void VLNShareViewController::sendMessageAttachment() { showPendingActionAlert(); }
void VLNShareViewController::openInApp() { showPendingActionAlert(); }
// The PDF hand-offs of the print preview come back here too.
void VLNShareViewController::sendEmailAttachmentWithData_andMimeType(const std::optional<ns::Data>&, const ns::String&) {
    pPDFDataRetain.reset();
    showPendingActionAlert();
}
void VLNShareViewController::sendMessageAttachmentWithData_andUTIType(const std::optional<ns::Data>&, const ns::String&) {
    pPDFDataRetain.reset();
    showPendingActionAlert();
}
void VLNShareViewController::openInAppWithData_andFileType(const std::optional<ns::Data>&, const ns::String&) {
    pPDFDataRetain.reset();
    showPendingActionAlert();
}
