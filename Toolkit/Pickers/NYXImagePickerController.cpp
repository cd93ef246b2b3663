// The image picker with a completion: dismissal first, then the one call.
#include "Toolkit/Pickers/NYXImagePickerController.hpp"

void NYXImagePickerController::presentOnViewController_animated_withCompletion(const ui::ViewControllerPtr& controller,
                                                                               bool animated, Completion completion) {
    auto self = std::static_pointer_cast<NYXImagePickerController>(shared_from_this());
    pCompletion = std::move(completion);
    setDelegate(self);
    pAnimate = animated;
    if (controller) controller->presentViewController_animated_completion(self, animated, nullptr);
}

void NYXImagePickerController::imagePickerController_didFinishPickingMediaWithInfo(svc::ImagePickerController& picker,
                                                                                   const ns::Dictionary& info) {
    (void)picker;
    dismissAndComplete(info);
}

void NYXImagePickerController::imagePickerControllerDidCancel(svc::ImagePickerController& picker) {
    (void)picker;
    dismissAndComplete(std::nullopt);
}

void NYXImagePickerController::dismissAndComplete(std::optional<ns::Dictionary> info) {
    auto self = std::static_pointer_cast<NYXImagePickerController>(shared_from_this());
    dismissViewControllerAnimated_completion(pAnimate, [self, info = std::move(info)] {
        ns::callOnceAndClear(self->pCompletion, *self, info);
        self->setDelegate(nullptr);
    });
}
