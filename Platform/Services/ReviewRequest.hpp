// The system's review request, stood in for headless: a request is recorded
// (the app cannot tell whether the system will show its prompt, and often it
// does not); whether the prompt came up is an event the host or a test
// simulates, posted as the window-did-become-visible notification with the
// prompt's window object, whose class name is cReviewPromptWindowClassName.
//
// Example:
//   svc::ReviewRequest::shared().requestReview();
//   svc::ReviewRequest::shared().simulatePromptWindowShown();   // the prompt appeared
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

namespace svc {

inline const ns::String UIWindowDidBecomeVisibleNotification = u"UIWindowDidBecomeVisibleNotification";
// Looked up by name, as a caller that cannot link the class would.
inline const ns::String cReviewPromptWindowClassName = u"SVCReviewPromptWindow";

class ReviewRequest {
public:
    static ReviewRequest& shared();

    void requestReview() { ++requests_; }
    ns::Integer requestCount() const { return requests_; }
    // Posts the window notification with a window of the prompt's class.
    void simulatePromptWindowShown();
    // Back to no requests (test fixtures).
    void reset() { requests_ = 0; }

private:
    ns::Integer requests_ = 0;
};

}  // namespace svc
