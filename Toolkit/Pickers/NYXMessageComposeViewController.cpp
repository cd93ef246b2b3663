// The message composer with a completion: result lines and dismissal before the call.
#include "Toolkit/Pickers/NYXMessageComposeViewController.hpp"

#include "Platform/Foundation/Log.hpp"

void NYXMessageComposeViewController::presentOnViewController_animated_withCompletion(
    const ui::ViewControllerPtr& controller, bool animated, Completion completion) {
    auto self = std::static_pointer_cast<NYXMessageComposeViewController>(shared_from_this());
    pCompletion = std::move(completion);
    setMessageComposeDelegate(self);
    pAnimate = animated;
    if (controller) controller->presentViewController_animated_completion(self, animated, nullptr);
}

void NYXMessageComposeViewController::setSubject(const ns::String& subject) {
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
    return u"Message result: Unknown result - message not sent.\n";
}

void NYXMessageComposeViewController::messageComposeViewController_didFinishWithResult(
    svc::MessageComposeViewController& controller, svc::MessageComposeResult result) {
    (void)controller;
    ns::Log(u"%@", logLineForResult(result));
    auto self = std::static_pointer_cast<NYXMessageComposeViewController>(shared_from_this());
    dismissViewControllerAnimated_completion(pAnimate, [self, result] {
        ns::callOnceAndClear(self->pCompletion, *self, result);
        self->setMessageComposeDelegate(nullptr);
    });
}
