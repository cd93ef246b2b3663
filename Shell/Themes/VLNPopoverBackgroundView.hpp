// The background of the app's tablet popovers: no frame of its own (the
// platform draws the content's corners and shadow), only the arrow, an image
// in the current theme's arrow colour, rotated to the popover's direction and
// placed along its edge. A theme change rebuilds the arrow.
#pragma once

#include "Platform/UI/View.hpp"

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

class VLNPopoverBackgroundView : public ui::View {
public:
    // Builds the arrow and observes theme changes for as long as the view lives.
    static std::shared_ptr<VLNPopoverBackgroundView> initWithFrame(const ui::Rect& frame);
    explicit VLNPopoverBackgroundView(const ui::Rect& frame) : ui::View(frame) {}
    ~VLNPopoverBackgroundView() override;

    static double arrowBase() { return 30; }
    static double arrowHeight() { return 15; }
    static ui::EdgeInsets contentViewInsets() { return {0, 0, 0, 0}; }
    static bool wantsDefaultContentAppearance() { return true; }

    ns::UInteger arrowDirection() const { return pArrowDirection_; }
    // Rotates the arrow: up by pi, left by pi/2, right by -pi/2, others not.
    void setArrowDirection(ns::UInteger direction);
    double arrowOffset() const { return pArrowOffset_; }
    void setArrowOffset(double offset);

    const std::shared_ptr<ui::ImageView>& pArrowImageView() const { return pArrowImageView_; }
    // The arrow image view's rotation in radians (the image is drawn pointing down).
    double arrowRotation() const { return arrowRotation_; }

    void layoutSubviews() override;
    void onThemeDidChangeNotification(const ns::Notification& notification);

private:
    void buildArrow();

    ns::UInteger pArrowDirection_ = 0;
    double pArrowOffset_ = 0;
    std::shared_ptr<ui::ImageView> pArrowImageView_;
    double arrowRotation_ = 0;
};
