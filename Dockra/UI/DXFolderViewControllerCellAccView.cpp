/*
 * Builds the star and disclosure image of a row and forwards star taps to one replaceable
 * callback. The subviews are made in awakeFromNib, so setCallback can wire the tap only after that
 * has run.
 */
#include "Dockra/UI/DXFolderViewControllerCellAccView.hpp"

#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Platform/UI/Storyboard.hpp"

DXFolderViewControllerCellAccView::DXFolderViewControllerCellAccView() : ui::View(ui::Rect{{0, 0}, {60, 44}}) {}

void DXFolderViewControllerCellAccView::awakeFromNib() {
    auto star = ui::Button::buttonWithType(ui::ButtonType::Custom);
    star->setImageNamed_forState(ns::String(u"FM_star_empty"), ui::ControlStateNormal);
    star->setImageNamed_forState(ns::String(u"FM_star_full"), ui::ControlStateSelected);
    star->setAccessibilityIdentifier(ns::String(u"DXFavouriteButton"));
    auto disclosure = std::make_shared<ui::ImageView>(ui::Rect{{40, 12}, {20, 20}});
    disclosure->setImageName(ns::String(u"FM_folder_Acc"));
    addSubview(star);
    addSubview(disclosure);
    // Both members are weak, so the view hierarchy owns the subviews; they must be added before
    // these locals go out of scope.
    pFavouriteButton_ = star;
    pDisclosureIndicatorImageView_ = disclosure;
}

std::shared_ptr<DXFolderViewControllerCellAccView> DXFolderViewControllerCellAccView::view() {
    DXBrowserInterfaces::registerInterfaces();
    return std::dynamic_pointer_cast<DXFolderViewControllerCellAccView>(
        ui::Nib::loadNibNamed_owner(u"DXFolderViewControllerCellAccView", nullptr));
}

void DXFolderViewControllerCellAccView::setCallback(Callback callback) {
    pCallback_ = std::move(callback);
    auto star = pFavouriteButton();
    // Without a star the callback is kept but wired_ stays false, so a later call can still wire
    // the tap.
    if (wired_ || !star) return;
    wired_ = true;
    // The star's handler holds the view weakly, since a strong capture would make a cycle through
    // its own subview.
    std::weak_ptr<ns::Object> weak = shared_from_this();
    star->addHandler_forControlEvents([weak](ui::Control&) {
        auto self = std::dynamic_pointer_cast<DXFolderViewControllerCellAccView>(weak.lock());
        if (self && self->pCallback_) {
            auto current = self->pCallback_;  // the callback may replace itself
            current(*self);
        }
    }, ui::ControlEventTouchUpInside);
}
