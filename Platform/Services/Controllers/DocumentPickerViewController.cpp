// The headless document picker: the user's pick or cancel, told to the
// delegate after the picker has gone.
#include "Platform/Services/Controllers/DocumentPickerViewController.hpp"

namespace svc {

bool DocumentPickerViewController::dismissThenTell(
    ns::Block<void(DocumentPickerDelegate&, DocumentPickerViewController&)> tell) {
    if (!presentingViewController() || isBeingDismissed()) return false;
    auto self = std::static_pointer_cast<DocumentPickerViewController>(shared_from_this());
    dismissViewControllerAnimated_completion(true, [self, tell] {
        if (auto d = self->delegate()) tell(*d, *self);
    });
    return true;
}

bool DocumentPickerViewController::pickDocumentsAtURLs(const std::vector<ns::URLPtr>& urls) {
    return dismissThenTell([urls](DocumentPickerDelegate& d, DocumentPickerViewController& picker) {
        d.documentPicker_didPickDocumentsAtURLs(picker, urls);
    });
}

bool DocumentPickerViewController::cancel() {
    return dismissThenTell([](DocumentPickerDelegate& d, DocumentPickerViewController& picker) {
        d.documentPickerWasCancelled(picker);
    });
}

}  // namespace svc
