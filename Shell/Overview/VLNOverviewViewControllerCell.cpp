// The overview's page cell, built in code where a storyboard would lay it out.
#include "Shell/Overview/VLNOverviewViewControllerCell.hpp"

namespace {

// The cell's layout (left to the screen's designer): a 150 x 200 frame with
// the labels below the thumbnail and the close button in its corner.
constexpr double cWidth = 150, cHeight = 200, cLabelHeight = 20;

}  // namespace

VLNOverviewViewControllerCell::VLNOverviewViewControllerCell() {
    setFrame(ui::MakeRect(0, 0, cWidth, cHeight));
    pShadowImageView = std::make_shared<ui::ImageView>(ui::MakeRect(3, 3, cWidth, cHeight - 2 * cLabelHeight));
    pShadowImageView->setImageName(ns::String(u"OverviewShadow"));
    pContainerView = std::make_shared<ui::View>(ui::MakeRect(0, 0, cWidth, cHeight - 2 * cLabelHeight));
    pImageView = std::make_shared<ui::ImageView>(pContainerView->bounds());
    pDefaultPreviewView = std::make_shared<ui::View>(pContainerView->bounds());
    pActivityIndicatorView = std::make_shared<ui::ActivityIndicatorView>();
    pCloseButton = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    pCloseButton->setFrame(ui::MakeRect(0, 0, 30, 30));
    pTextLabel = std::make_shared<ui::Label>();
    pTextLabel->setFrame(ui::MakeRect(0, cHeight - 2 * cLabelHeight, cWidth, cLabelHeight));
    pDetailTextLabel = std::make_shared<ui::Label>();
    pDetailTextLabel->setFrame(ui::MakeRect(0, cHeight - cLabelHeight, cWidth, cLabelHeight));
    pContainerView->addSubview(pImageView);
    pContainerView->addSubview(pDefaultPreviewView);
    pContainerView->addSubview(pActivityIndicatorView);
    pShadowHorizontalConstraint = ui::LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
        pShadowImageView, ui::LayoutAttribute::Left, ui::LayoutRelation::Equal, pContainerView, ui::LayoutAttribute::Left, 1, 3);
    pShadowVerticalConstraint = ui::LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
        pShadowImageView, ui::LayoutAttribute::Top, ui::LayoutRelation::Equal, pContainerView, ui::LayoutAttribute::Top, 1, 3);
    pCloseButton->addHandler_forControlEvents(
        [this](ui::Control&) { onCloseButtonTap(nullptr); }, ui::ControlEventTouchUpInside);  // the button lives in the cell
}

std::shared_ptr<VLNOverviewViewControllerCell> VLNOverviewViewControllerCell::make() {
    auto cell = std::make_shared<VLNOverviewViewControllerCell>();
    // A view takes subviews only once it is owned.
    for (const ui::ViewPtr& view :
         std::initializer_list<ui::ViewPtr>{cell->pShadowImageView, cell->pContainerView, cell->pCloseButton, cell->pTextLabel, cell->pDetailTextLabel})
        cell->addSubview(view);
    return cell;
}

void VLNOverviewViewControllerCell::onCloseButtonTap(const ns::ObjectPtr&) {
    if (pCallback) pCallback(*this);
}

void VLNOverviewViewControllerCell::setShadowOffsetX_andY(double x, double y) {
    pShadowHorizontalConstraint->setConstant(x);
    pShadowVerticalConstraint->setConstant(y);
}
