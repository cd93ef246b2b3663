// The popover's state and its tap-outside dismissal.
#include "Platform/UI/PopoverPresentationController.hpp"

#include "Platform/UI/Toolbar.hpp"

namespace ui {

ViewControllerPtr PopoverPresentationController::presentingViewController() const {
    // Asked of the presented controller each time rather than stored, so it follows the current
    // presentation.
    auto presented = presentedViewController();
    return presented ? presented->presentingViewController() : nullptr;
}

void PopoverPresentationController::prepareForPresentation() {
    if (auto delegate = this->delegate()) delegate->prepareForPopoverPresentation(*this);
}

bool PopoverPresentationController::performTapOutside() {
    auto presented = presentedViewController();
    auto presenter = presentingViewController();
    // A tap during the opening or closing animation is ignored, so a dismissal already under way
    // is not started twice.
    if (!presented || !presenter || presented->isBeingPresented() || presented->isBeingDismissed()) return false;
    // What the popover presents itself covers it: there is no outside to tap.
    if (presented->presentedViewController()) return false;
    if (presented->isModalInPopover()) return false;
    if (auto delegate = this->delegate(); delegate && !delegate->popoverPresentationControllerShouldDismissPopover(*this))
        return false;
    auto self = std::static_pointer_cast<PopoverPresentationController>(shared_from_this());
    // The completion holds this object strongly, so it outlives the dismissal, and looks the
    // delegate up only then.
    presenter->dismissViewControllerAnimated_completion(true, [self] {
        if (auto delegate = self->delegate()) delegate->popoverPresentationControllerDidDismissPopover(*self);
    });
    // True means that the dismissal was started; the delegate hears of its end separately.
    return true;
}

}  // namespace ui
