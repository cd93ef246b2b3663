// The message composer that reports through one completion: it is its own
// delegate, logs the result, dismisses itself and only then calls the
// completion, once.
#pragma once

#include "Platform/Services/Controllers/MessageComposeViewController.hpp"

#include <optional>

class NYXMessageComposeViewController : public svc::MessageComposeViewController,
                                        public svc::MessageComposeViewControllerDelegate {
public:
    using Completion = ns::Block<void(NYXMessageComposeViewController& composer, svc::MessageComposeResult result)>;

    Completion pCompletion;
    bool pAnimate = false;
    std::optional<ns::String> pSubject;

    void presentOnViewController_animated_withCompletion(const ui::ViewControllerPtr& controller, bool animated,
                                                         Completion completion);
    void setSubject(const ns::String& subject) override;

    void messageComposeViewController_didFinishWithResult(svc::MessageComposeViewController& controller,
                                                          svc::MessageComposeResult result) override;

    // The log line of a result, ending in a line break; unknown codes get their own line.
    static ns::String logLineForResult(svc::MessageComposeResult result);

    ns::String className() const override { return u"NYXMessageComposeViewController"; }
};
