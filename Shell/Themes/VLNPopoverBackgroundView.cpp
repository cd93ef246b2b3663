// The popover arrow: built from the theme, rotated and placed by direction.
#include "Shell/Themes/VLNPopoverBackgroundView.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Shell/Themes/VLNThemeImages.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

#include <numbers>

// Creates the popover's arrow view and keeps it in step with the theme. The platform calls the
// factory given by installIn, which builds the arrow from the current theme and then observes
// theme changes. Direction and offset arrive through the setters, which store them in the base
// class, and layoutSubviews reads them back to place the arrow. A theme change replaces the image
// view and asks for a new layout.
std::shared_ptr<VLNPopoverBackgroundView> VLNPopoverBackgroundView::initWithFrame(const ui::Rect& frame) {
    auto view = std::make_shared<VLNPopoverBackgroundView>(frame);
    view->buildArrow();
    // Registration needs the shared pointer to the view, which does not exist yet inside the
    // constructor; hence this separate factory step.
    ns::NotificationCenter::defaultCenter().addObserver_selector_name_object(
        view, &VLNPopoverBackgroundView::onThemeDidChangeNotification, u"onThemeDidChangeNotification:",
        VLNThemeManagerDidChangeThemeNotification);
    return view;
}

void VLNPopoverBackgroundView::installIn(ui::PopoverController& popover) {
    popover.setPopoverBackgroundViewClass(
        [](const ui::Rect& frame) -> std::shared_ptr<ui::PopoverBackgroundView> { return initWithFrame(frame); });
}

VLNPopoverBackgroundView::~VLNPopoverBackgroundView() {
    ns::NotificationCenter::defaultCenter().removeObserver_name_object(this, VLNThemeManagerDidChangeThemeNotification);
}

void VLNPopoverBackgroundView::buildArrow() {
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    auto name = theme ? theme->pPopoveBackgroundViewArrowImageName() : std::nullopt;
    // A name is present just when there is a theme, so the theme can be dereferenced here without
    // another check.
    if (name) {
        pArrowImageView_ = VLNThemeImages::imageViewWithImageNamed_tintColor(*name, theme->pPopoverBackgroundViewArrowTintColor());
    } else {
        pArrowImageView_ = std::make_shared<ui::ImageView>();
    }
    // Without its image the arrow keeps the size the layout assumes.
    if (!pArrowImageView_->image()) pArrowImageView_->setFrame({{0, 0}, {arrowBase(), arrowHeight()}});
    addSubview(pArrowImageView_);
}

void VLNPopoverBackgroundView::setArrowDirection(ns::UInteger direction) {
    ui::PopoverBackgroundView::setArrowDirection(direction);
    // The image points down, so pi turns it up, and pi / 2, clockwise on screen, turns it left.
    switch (direction) {
    case VLNPopoverArrowDirectionUp: arrowRotation_ = std::numbers::pi; break;
    case VLNPopoverArrowDirectionLeft: arrowRotation_ = std::numbers::pi / 2; break;
    case VLNPopoverArrowDirectionRight: arrowRotation_ = -std::numbers::pi / 2; break;
    default: arrowRotation_ = 0; break;
    }
}

void VLNPopoverBackgroundView::setArrowOffset(double offset) {
    ui::PopoverBackgroundView::setArrowOffset(offset);
    setNeedsLayout();
}

void VLNPopoverBackgroundView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (!pArrowImageView_) return;
    double width = bounds().size.width;
    double height = bounds().size.height;
    double base = arrowBase();
    double arrow = arrowHeight();
    double offset = arrowOffset();
    auto frame = pArrowImageView_->frame();
    // The offset counts from the middle of the edge. With width 320, offset 20 and base 30, x is
    // 20 + 160 - 15 = 165, which centres the arrow at 180.
    switch (arrowDirection()) {
    case VLNPopoverArrowDirectionUp: frame.origin = {offset + width / 2 - base / 2, 0}; break;
    case VLNPopoverArrowDirectionDown: frame.origin = {offset + width / 2 - base / 2, height - arrow}; break;
    case VLNPopoverArrowDirectionLeft: frame.origin = {0, height / 2 - base / 2 + offset}; break;
    case VLNPopoverArrowDirectionRight: frame.origin = {width - arrow, height / 2 - base / 2 + offset}; break;
    // With no single known direction the arrow stays where it was.
    default: return;
    }
    pArrowImageView_->setFrame(frame);
}

void VLNPopoverBackgroundView::onThemeDidChangeNotification(const ns::Notification& notification) {
    (void)notification;
    // The old arrow must leave first: buildArrow overwrites the pointer, and the old view would
    // stay on screen beside the new one.
    if (pArrowImageView_) pArrowImageView_->removeFromSuperview();
    buildArrow();
    setArrowDirection(arrowDirection());
    setNeedsLayout();
    setNeedsDisplay();
}
