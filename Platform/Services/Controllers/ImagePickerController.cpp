// The headless image picker: the user's pick or cancel, told to the delegate.
#include "Platform/Services/Controllers/ImagePickerController.hpp"

namespace svc {

bool ImagePickerController::pickMediaWithInfo(const ns::Dictionary& info) {
    if (!isOnScreen()) return false;
    if (auto d = delegate()) d->imagePickerController_didFinishPickingMediaWithInfo(*this, info);
    return true;
}

bool ImagePickerController::cancel() {
    if (!isOnScreen()) return false;
    if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
    return true;
}

}  // namespace svc
