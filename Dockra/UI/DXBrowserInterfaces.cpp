#include "Dockra/UI/DXBrowserInterfaces.hpp"

#include "Dockra/UI/DXFolderTitleView.hpp"
#include "Dockra/UI/DXFolderViewController.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"

namespace DXBrowserInterfaces {

namespace {

template <class View> std::shared_ptr<ui::View> awoken() {
    auto view = std::make_shared<View>();
    view->awakeFromNib();
    return view;
}

}  // namespace

void registerInterfaces() {
    static const bool registered = [] {
        ui::Storyboard::registerScene(u"DXMain", u"DXFolderViewController", [] { return std::make_shared<DXFolderViewController>(); });
        ui::Nib::registerNib(u"DXFolderViewControllerCell", [](const ns::ObjectPtr&) { return std::make_shared<DXFolderViewControllerCell>(); });
        ui::Nib::registerNib(u"DXFolderViewControllerCellAccView", [](const ns::ObjectPtr&) { return awoken<DXFolderViewControllerCellAccView>(); });
        ui::Nib::registerNib(u"DXFolderTitleView", [](const ns::ObjectPtr&) { return awoken<DXFolderTitleView>(); });
        return true;
    }();
    (void)registered;
}

std::shared_ptr<ui::Storyboard> mainStoryboard() {
    registerInterfaces();
    return ui::Storyboard::storyboardWithName(u"DXMain");
}

}  // namespace DXBrowserInterfaces
