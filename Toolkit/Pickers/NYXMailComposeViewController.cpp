// The mail composer with a completion: result lines and dismissal before the call.
#include "Toolkit/Pickers/NYXMailComposeViewController.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Pickers/NYXCompletionFlow.hpp"

namespace {

// The mail composer's own delegate setter, wrapped so that the shared flow can set and drop the
// link without knowing the setter's name.
auto linkMailDelegate = [](NYXMailComposeViewController& self, std::shared_ptr<NYXMailComposeViewController> delegate) {
    self.setMailComposeDelegate(delegate);
};

}  // namespace

void NYXMailComposeViewController::presentOnViewController_animated_withCompletion(
    const ui::ViewControllerPtr& controller, bool animated, Completion completion) {
    NYXCompletionFlow::present(*this, controller, animated, std::move(completion), linkMailDelegate);
}

void NYXMailComposeViewController::setSubject(const ns::String& subject) {
    // Two steps are needed: the copy lets others read the subject back from pSubject, and the base
    // call puts it into the mail itself.
    pSubject = subject;
    svc::MailComposeViewController::setSubject(subject);
}

ns::String NYXMailComposeViewController::logLineForResult(svc::MailComposeResult result) {
    switch (result) {
    case svc::MFMailComposeResultCancelled:
        return u"E-mail result: The user cancelled the operation. No email message was queued.\n";
    case svc::MFMailComposeResultSaved:
        return u"E-mail result: The email message was saved in the user’s Drafts folder.\n";
    case svc::MFMailComposeResultSent:
        return u"E-mail result: The email message was queued in the user’s outbox. It is ready to send the next "
               u"time the user connects to email.\n";
    case svc::MFMailComposeResultFailed:
        return u"E-mail result: The email message was not saved or queued, possibly due to an error.\n";
    }
    // The switch has no default, so a code outside the four cases falls out of it and ends here.
    // For example, a result cast from 7 gives this line instead of an empty text.
    return u"E-mail result: Unknown result - email not sent.\n";
}

void NYXMailComposeViewController::mailComposeController_didFinishWithResult_error(
    svc::MailComposeViewController& controller, svc::MailComposeResult result, const ns::ErrorPtr& error) {
    (void)controller;
    // The fixed line of the result (no placeholder in it) is the record itself.
    ns::Log(logLineForResult(result));
    // Runs after the log call, so the line is already written while the composer is still going
    // away. The result and error travel with the flow until the completion can receive them.
    NYXCompletionFlow::dismissThenComplete(*this, linkMailDelegate, result, error);
}
