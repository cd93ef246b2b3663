// The overlay shown while a long series of changes runs: it covers its
// superview with a dimmed background and a centred label, fades in when
// shown and out when hidden, and takes itself off the superview once hidden.
//
// Example:
//   auto overlay = VLNProgressOverlay::showOverlayAddedTo(view, u"Replacing…");
//   overlay->hideAfterDelay(0.25);   // gone from `view` 0.25 s (+ the fade) later
#pragma once

#include "Platform/UI/View.hpp"

// The label header and the text stack name their alignments alike; one
// translation unit cannot see both.
namespace ui {
class Label;
}

class VLNProgressOverlay : public ui::View {
public:
    // The fade of showing and hiding.
    static constexpr double cFadeDuration = 0.2;
    // The dimmed background's grey and alpha.
    static constexpr double cDimWhite = 0.0;
    static constexpr double cDimAlpha = 0.4;

    explicit VLNProgressOverlay(const ui::Rect& frame);
    ns::String className() const override { return u"VLNProgressOverlay"; }
    // Added over the whole of `superview` and faded in.
    static std::shared_ptr<VLNProgressOverlay> showOverlayAddedTo(const ui::ViewPtr& superview, const ns::String& message);
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    // Fades out after `delay` seconds, then leaves its superview.
    void hideAfterDelay(double delay);

private:
    std::shared_ptr<ui::Label> label_;
};
