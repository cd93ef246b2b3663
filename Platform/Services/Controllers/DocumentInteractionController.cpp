// The headless open-in menu: offering receiving applications and the user's
// pick or close, told to the delegate in the platform's order.
#include "Platform/Services/Controllers/DocumentInteractionController.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Services/Controllers/ReceivingApplications.hpp"

#include <algorithm>

namespace svc {

// Both refusals come before the first assignment, so a failed presentation leaves a menu that is
// already up, with its offer and anchor, as it was.
bool DocumentInteractionController::presentOpenInMenuFromRect_inView_animated(const ui::Rect& rect,
                                                                              const std::shared_ptr<ui::View>& view,
                                                                              bool animated) {
    if (!view) return false;
    // The offer is taken once, here. A later pick is checked against this list and not against the
    // registered applications of that moment.
    auto offered = ReceivingApplications::shared()->applicationsOpeningURL(url_);
    if (offered.empty()) return false;
    offered_ = std::move(offered);
    menuRect_ = rect;
    menuAnimated_ = animated;
    menuVisible_ = true;
    return true;
}

void DocumentInteractionController::dismissMenuAnimated(bool animated) {
    (void)animated;
    menuVisible_ = false;
    offered_.clear();
}

bool DocumentInteractionController::chooseApplication(const ns::String& identifier) {
    if (!menuVisible_ || std::find(offered_.begin(), offered_.end(), identifier) == offered_.end()) return false;
    // The menu is down before the delegate hears anything, so isMenuVisible() already answers
    // false inside its calls and a second pick from there is refused.
    dismissMenuAnimated(true);
    // The queued block holds this pointer, which keeps the controller alive until the later turn
    // even if the app drops it.
    auto self = std::static_pointer_cast<DocumentInteractionController>(shared_from_this());
    if (auto d = delegate()) d->documentInteractionController_willBeginSendingToApplication(*this, identifier);
    // Looked up anew for each call, since the delegate is held weakly and the previous call may
    // have replaced or released it.
    if (auto d = delegate()) d->documentInteractionControllerDidDismissOpenInMenu(*this);
    // The receiving application takes the file after the menu has gone.
    ns::RunLoop::main().enqueueBlock([self, identifier] {
        if (auto d = self->delegate()) d->documentInteractionController_didEndSendingToApplication(*self, identifier);
    });
    return true;
}

bool DocumentInteractionController::closeMenu() {
    if (!menuVisible_) return false;
    dismissMenuAnimated(true);
    if (auto d = delegate()) d->documentInteractionControllerDidDismissOpenInMenu(*this);
    return true;
}

}  // namespace svc
