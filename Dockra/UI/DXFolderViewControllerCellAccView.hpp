// The accessory of a folder browser row: the favourite star (its selected
// state shows a set star) and the disclosure image. A tap on the star calls
// the callback with the accessory view; without a callback it does nothing.
#pragma once

#include "Platform/UI/Button.hpp"
#include "Platform/UI/ImageView.hpp"

class DXFolderViewControllerCellAccView final : public ui::View {
public:
    DXFolderViewControllerCellAccView();
    // A new accessory view from its nib "DXFolderViewControllerCellAccView".
    static std::shared_ptr<DXFolderViewControllerCellAccView> view();
    // The nib's contents: the star and the disclosure image.
    void awakeFromNib();

    std::shared_ptr<ui::Button> pFavouriteButton() const { return pFavouriteButton_.lock(); }
    std::shared_ptr<ui::ImageView> pDisclosureIndicatorImageView() const { return pDisclosureIndicatorImageView_.lock(); }

    using Callback = ns::Block<void(DXFolderViewControllerCellAccView& view)>;
    // Replaces the callback; the star's tap is wired once.
    void setCallback(Callback callback);
    const Callback& pCallback() const { return pCallback_; }

    ns::String className() const override { return u"DXFolderViewControllerCellAccView"; }

private:
    std::weak_ptr<ui::Button> pFavouriteButton_;
    std::weak_ptr<ui::ImageView> pDisclosureIndicatorImageView_;
    Callback pCallback_;
    bool wired_ = false;
};
