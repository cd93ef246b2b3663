// The mail composer that reports through one completion: it is its own
// delegate, logs the result, dismisses itself and only then calls the
// completion, once.
#pragma once

#include "Platform/Services/Controllers/MailComposeViewController.hpp"

#include <optional>

class NYXMailComposeViewController : public svc::MailComposeViewController,
                                     public svc::MailComposeViewControllerDelegate {
public:
    using Completion = ns::Block<void(NYXMailComposeViewController& composer, svc::MailComposeResult result,
                                      const ns::ErrorPtr& error)>;

    Completion pCompletion;
    bool pAnimate = false;
    // The subject as last set; the share menu reads it back as the mailed text's title.
    std::optional<ns::String> pSubject;

    void presentOnViewController_animated_withCompletion(const ui::ViewControllerPtr& controller, bool animated,
                                                         Completion completion);
    void setSubject(const ns::String& subject) override;

    void mailComposeController_didFinishWithResult_error(svc::MailComposeViewController& controller,
                                                         svc::MailComposeResult result,
                                                         const ns::ErrorPtr& error) override;

    // The log line of a result, ending in a line break; unknown codes get their own line.
    static ns::String logLineForResult(svc::MailComposeResult result);

    ns::String className() const override { return u"NYXMailComposeViewController"; }
};
