/*
 * Builds the title row in two steps: the nib's awakeFromNib creates the icon, label and indicator,
 * and the factory method then fills them in and applies the appearance. The indicator starts
 * spinning there and runs until it is hidden.
 */
#include "Dockra/UI/DXFolderTitleView.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Platform/UI/Storyboard.hpp"

DXFolderTitleView::DXFolderTitleView() : ui::View(ui::Rect{{0, 0}, {320, 50}}) {}

void DXFolderTitleView::awakeFromNib() {
    auto image = std::make_shared<ui::ImageView>(ui::Rect{{8, 10}, {30, 30}});
    auto title = std::make_shared<ui::Label>(ui::Rect{{46, 0}, {230, 50}});
    auto indicator = std::make_shared<ui::ActivityIndicatorView>();
    addSubview(image);
    addSubview(title);
    addSubview(indicator);
    // The members are weak because the view owns its subviews, so they must be added before the
    // local pointers go.
    pImageView_ = image;
    pTitleLabel_ = title;
    pActivityIndicator_ = indicator;
}

std::shared_ptr<DXFolderTitleView> DXFolderTitleView::viewWithTitle_andImage(const std::optional<ns::String>& title,
                                                                             const std::optional<ns::String>& imageName) {
    DXBrowserInterfaces::registerInterfaces();
    auto view = std::dynamic_pointer_cast<DXFolderTitleView>(ui::Nib::loadNibNamed_owner(u"DXFolderTitleView", nullptr));
    // A nib that is missing or holds another type gives nullptr, which callers must expect.
    if (!view) return nullptr;
    view->pTitleLabel()->setText(title);
    view->pImageView()->setImageName(imageName);
    const auto& appearance = *DXDockra::sharedKit()->pApperance();
    if (appearance.pTableViewHeaderViewBackgroundColor) view->setBackgroundColor(appearance.pTableViewHeaderViewBackgroundColor);
    if (appearance.pTableViewHeaderViewTextColor) view->pTitleLabel()->setTextColor(appearance.pTableViewHeaderViewTextColor);
    // The style is only recorded here for readers of the view.
    view->pActivityIndicatorStyle_ = appearance.pFolderTitleViewActivityIndicatorViewStyle;
    view->pActivityIndicator()->startAnimating();
    return view;
}

void DXFolderTitleView::hideActivityIndicator() {
    auto indicator = pActivityIndicator();
    indicator->stopAnimating();
    indicator->setHidden(true);
}
