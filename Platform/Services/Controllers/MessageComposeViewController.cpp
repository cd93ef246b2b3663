// The headless message composer: the user's finishing answer.
#include "Platform/Services/Controllers/MessageComposeViewController.hpp"

namespace svc {

bool MessageComposeViewController::finishWithResult(MessageComposeResult result) {
    if (!presentingViewController() || isBeingDismissed()) return false;
    if (auto delegate = messageComposeDelegate()) delegate->messageComposeViewController_didFinishWithResult(*this, result);
    return true;
}

}  // namespace svc
