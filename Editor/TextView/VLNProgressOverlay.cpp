/*
 * Lays a dimming view with a message label over another view and fades it in and out. An overlay
 * starts in showOverlayAddedTo, which puts the label in place, and ends through hideAfterDelay,
 * whose blocks hold it until the fade-out has finished.
 */
#include "Editor/TextView/VLNProgressOverlay.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/Label.hpp"

VLNProgressOverlay::VLNProgressOverlay(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::colorWithWhite_alpha(cDimWhite, cDimAlpha));
    // The size is taken from the frame once, in the overlay's own coordinates; the label becomes a
    // subview only in showOverlayAddedTo.
    label_ = std::make_shared<ui::Label>(ui::MakeRect(0, 0, frame.size.width, frame.size.height));
    label_->setTextAlignment(ui::TextAlignmentCenter);
    label_->setNumberOfLines(0);
    label_->setTextColor(ui::Color::whiteColor());
}

std::shared_ptr<VLNProgressOverlay> VLNProgressOverlay::showOverlayAddedTo(const ui::ViewPtr& superview,
                                                                           const ns::String& message) {
    auto overlay = std::make_shared<VLNProgressOverlay>(superview->bounds());
    overlay->addSubview(overlay->label_);
    overlay->label_->setText(message);
    // Transparent before it joins the superview, so the fade has 0 to start from.
    overlay->setAlpha(0);
    superview->addSubview(overlay);
    ui::View::animateWithDuration_animations(cFadeDuration, [overlay] { overlay->setAlpha(1); });
    return overlay;
}

void VLNProgressOverlay::hideAfterDelay(double delay) {
    auto overlay = std::static_pointer_cast<VLNProgressOverlay>(shared_from_this());
    ns::RunLoop::main().performAfterDelay(overlay, u"hide", ns::Id(), delay, [overlay] {
        ui::View::animateWithDuration_animations_completion(
            cFadeDuration, [overlay] { overlay->setAlpha(0); }, [overlay](bool) { overlay->removeFromSuperview(); });
    });
}
