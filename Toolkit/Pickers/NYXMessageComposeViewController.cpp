// The message composer with a completion: result lines and dismissal before the call.
#include "Toolkit/Pickers/NYXMessageComposeViewController.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Pickers/NYXCompletionFlow.hpp"

namespace {

// The message composer's delegate setter in the form the shared flow expects. Presenting and
// finishing must use the same one, or the link made at the start would not be the one dropped at
// the end.
auto linkMessageDelegate = [](NYXMessageComposeViewController& self, std::shared_ptr<NYXMessageComposeViewController> delegate) {
    self.setMessageComposeDelegate(delegate);
};

}  // namespace

void NYXMessageComposeViewController::presentOnViewController_animated_withCompletion(
    const ui::ViewControllerPtr& controller, bool animated, Completion completion) {
    NYXCompletionFlow::present(*this, controller, animated, std::move(completion), linkMessageDelegate);
}

void NYXMessageComposeViewController::setSubject(const ns::String& subject) {
    // Kept for reading back, while the base call below hands the subject to the platform composer.
    pSubject = subject;
    svc::MessageComposeViewController::setSubject(subject);
}

ns::String NYXMessageComposeViewController::logLineForResult(svc::MessageComposeResult result) {
    switch (result) {
    case svc::MessageComposeResultCancelled:
        return u"Message result: The user cancelled the operation. No message was queued.\n";
    case svc::MessageComposeResultSent:
        return u"Message result: The message was sent.\n";
    case svc::MessageComposeResultFailed:
        return u"Message result: The message was not sent, possibly due to an error.\n";
    }
    // Reached by codes that match none of the three cases, such as a result cast from 9.
    return u"Message result: Unknown result - message not sent.\n";
}

void NYXMessageComposeViewController::messageComposeViewController_didFinishWithResult(
    svc::MessageComposeViewController& controller, svc::MessageComposeResult result) {
    (void)controller;
    // The fixed line of the result (no placeholder in it) is the record itself.
    ns::Log(logLineForResult(result));
    // A repeated report logs its line again, because logging comes before the flow, but the
    // completion still runs once.
    NYXCompletionFlow::dismissThenComplete(*this, linkMessageDelegate, result);
}
