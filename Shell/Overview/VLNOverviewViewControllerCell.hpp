// One page of the overview's grid: its frame (whose border marks the current
// and the selected pages), title, subtitle, thumbnail or placeholder, the
// spinner while the thumbnail loads, a drop shadow and the close button.
#pragma once

#include "Platform/UI/Button.hpp"
#include "Platform/UI/CollectionView.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/LayoutConstraint.hpp"

class VLNOverviewViewControllerCell final : public ui::CollectionViewCell {
public:
    using Callback = ns::Block<void(VLNOverviewViewControllerCell& cell)>;

    VLNOverviewViewControllerCell();
    // A cell with its subviews in place; the grid makes its cells with it.
    static std::shared_ptr<VLNOverviewViewControllerCell> make();

    std::shared_ptr<ui::View> pContainerView;
    std::shared_ptr<ui::Label> pTextLabel;
    std::shared_ptr<ui::Label> pDetailTextLabel;
    std::shared_ptr<ui::ImageView> pImageView;
    std::shared_ptr<ui::Button> pCloseButton;
    std::shared_ptr<ui::View> pDefaultPreviewView;
    std::shared_ptr<ui::ActivityIndicatorView> pActivityIndicatorView;
    std::shared_ptr<ui::ImageView> pShadowImageView;
    ui::LayoutConstraintPtr pShadowHorizontalConstraint;
    ui::LayoutConstraintPtr pShadowVerticalConstraint;

    void setCloseButtonCallback(Callback callback) { pCallback = std::move(callback); }
    // Runs the callback with the cell when one is set; the callback stays for the next tap.
    void onCloseButtonTap(const ns::ObjectPtr& sender);
    void setShadowOffsetX_andY(double x, double y);

    ns::String className() const override { return u"VLNOverviewViewControllerCell"; }

private:
    Callback pCallback;
};

using VLNOverviewViewControllerCellPtr = std::shared_ptr<VLNOverviewViewControllerCell>;
