// The background of the app's tablet popovers: no frame of its own (the
// platform draws the content's corners and shadow), only the arrow, an image
// in the current theme's arrow colour, rotated to the popover's direction and
// placed along its edge. A theme change rebuilds the arrow. The root screen
// gives it to each popover it shows on a tablet (installIn).
#pragma once

#include "Platform/UI/PopoverController.hpp"

namespace ns {
class Notification;
}
namespace ui {
class ImageView;
}

// The platform's popover arrow directions.
enum : ns::UInteger {
    VLNPopoverArrowDirectionUp = 1,
    VLNPopoverArrowDirectionDown = 2,
    VLNPopoverArrowDirectionLeft = 4,
    VLNPopoverArrowDirectionRight = 8,
};

class VLNPopoverBackgroundView : public ui::PopoverBackgroundView {
public:
    // Builds the arrow and observes theme changes for as long as the view lives.
    static std::shared_ptr<VLNPopoverBackgroundView> initWithFrame(const ui::Rect& frame);
    explicit VLNPopoverBackgroundView(const ui::Rect& frame) : ui::PopoverBackgroundView(frame) {}
    // Makes this class the popover's background class.
    static void installIn(ui::PopoverController& popover);
    ~VLNPopoverBackgroundView() override;

    static double arrowBase() { return 30; }
    static double arrowHeight() { return 15; }
    static ui::EdgeInsets contentViewInsets() { return {0, 0, 0, 0}; }
    static bool wantsDefaultContentAppearance() { return true; }

    // Rotates the arrow: up by pi, left by pi/2, right by -pi/2, others not.
    void setArrowDirection(ns::UInteger direction) override;
    void setArrowOffset(double offset) override;

    const std::shared_ptr<ui::ImageView>& pArrowImageView() const { return pArrowImageView_; }
    // The arrow image view's rotation in radians (the image is drawn pointing down).
    double arrowRotation() const { return arrowRotation_; }

    void layoutSubviews() override;
    void onThemeDidChangeNotification(const ns::Notification& notification);

private:
    void buildArrow();

    std::shared_ptr<ui::ImageView> pArrowImageView_;
    double arrowRotation_ = 0;
};
