// The image picker that reports through one completion: it is its own
// delegate, dismisses itself and then calls the completion once with the
// media information, or nil when the user cancelled.
#pragma once

#include "Platform/Services/Controllers/ImagePickerController.hpp"

#include <optional>

class NYXImagePickerController : public svc::ImagePickerController, public svc::ImagePickerControllerDelegate {
public:
    using Completion = ns::Block<void(NYXImagePickerController& picker, const std::optional<ns::Dictionary>& info)>;

    Completion pCompletion;
    bool pAnimate = false;

    void presentOnViewController_animated_withCompletion(const ui::ViewControllerPtr& controller, bool animated,
                                                         Completion completion);

    void imagePickerController_didFinishPickingMediaWithInfo(svc::ImagePickerController& picker,
                                                             const ns::Dictionary& info) override;
    void imagePickerControllerDidCancel(svc::ImagePickerController& picker) override;

    ns::String className() const override { return u"NYXImagePickerController"; }
};
