// The image picker with a completion: dismissal first, then the one call.
#include "Toolkit/Pickers/NYXImagePickerController.hpp"

#include "Toolkit/Pickers/NYXCompletionFlow.hpp"

namespace {

// Points the picker's delegate at whatever it is handed. The shared flow takes it as a parameter
// both when presenting and when finishing, since the setter's name differs between the pickers and
// composers.
auto linkPickerDelegate = [](NYXImagePickerController& self, std::shared_ptr<NYXImagePickerController> delegate) {
    self.setDelegate(delegate);
};

}  // namespace

void NYXImagePickerController::presentOnViewController_animated_withCompletion(const ui::ViewControllerPtr& controller,
                                                                               bool animated, Completion completion) {
    NYXCompletionFlow::present(*this, controller, animated, std::move(completion), linkPickerDelegate);
}

void NYXImagePickerController::imagePickerController_didFinishPickingMediaWithInfo(svc::ImagePickerController& picker,
                                                                                   const ns::Dictionary& info) {
    (void)picker;
    // The information is copied into a filled optional, which is how the completion tells a pick
    // from a cancel.
    NYXCompletionFlow::dismissThenComplete(*this, linkPickerDelegate, std::optional<ns::Dictionary>(info));
}

void NYXImagePickerController::imagePickerControllerDidCancel(svc::ImagePickerController& picker) {
    (void)picker;
    // Cancelling passes an optional with no value, not an empty dictionary.
    NYXCompletionFlow::dismissThenComplete(*this, linkPickerDelegate, std::optional<ns::Dictionary>());
}
