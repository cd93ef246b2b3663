// The headless mail composer: recording and the user's finishing answer.
#include "Platform/Services/Controllers/MailComposeViewController.hpp"

namespace svc {

// Text and format are replaced together, so a later plain body does not inherit the HTML flag of
// an earlier one.
void MailComposeViewController::setMessageBody_isHTML(const ns::String& body, bool isHTML) {
    composition_.body = body;
    composition_.bodyIsHTML = isHTML;
}

void MailComposeViewController::addAttachmentData_mimeType_fileName(const ns::Data& data, const ns::String& mimeType,
                                                                    const ns::String& fileName) {
    composition_.attachments.push_back({data, mimeType, fileName});
}

// The composer keeps no finished state: until the delegate dismisses it, a further answer passes
// the check and is told as well.
bool MailComposeViewController::finishWithResult_error(MailComposeResult result, const ns::ErrorPtr& error) {
    if (!presentingViewController() || isBeingDismissed()) return false;
    if (auto delegate = mailComposeDelegate()) delegate->mailComposeController_didFinishWithResult_error(*this, result, error);
    return true;
}

}  // namespace svc
