#include "Dockra/UI/DXBrowserInterfaces.hpp"

#include "Dockra/UI/DXButton.hpp"
#include "Dockra/UI/DXFolderTitleView.hpp"
#include "Dockra/UI/DXFolderViewController.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"
#include "Dockra/UI/DXServerLoginForms.hpp"
#include "Platform/UI/NavigationController.hpp"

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
        // The login forms, each the root of its own navigation controller.
        ui::Storyboard::registerScene(
            u"DXWebDAV", u"DXWebDAVNavigation",
            [] { return ui::NavigationController::initWithRootViewController(std::make_shared<DXWebDAVLoginViewController>()); },
            ui::Storyboard::Initial::Yes);
        ui::Storyboard::registerScene(
            u"DXOwnCloud", u"DXOwnCloudNavigation",
            [] { return ui::NavigationController::initWithRootViewController(std::make_shared<DXOwnCloudLoginViewController>()); },
            ui::Storyboard::Initial::Yes);
        ui::Nib::registerNib(u"DXFolderViewControllerCell", [](const ns::ObjectPtr&) { return std::make_shared<DXFolderViewControllerCell>(); });
        ui::Nib::registerNib(u"DXFolderViewControllerCellAccView", [](const ns::ObjectPtr&) { return awoken<DXFolderViewControllerCellAccView>(); });
        ui::Nib::registerNib(u"DXFolderTitleView", [](const ns::ObjectPtr&) { return awoken<DXFolderTitleView>(); });
        // The favourites list's star: on while the favourite stays, off once marked for removal.
        ui::Nib::registerNib(u"DXFavouriteButton", [](const ns::ObjectPtr&) {
            auto star = std::make_shared<DXButton>();
            star->setImageNamed_forState(ns::String(u"FM_star_on"), ui::ControlStateSelected);
            star->setImageNamed_forState(ns::String(u"FM_star_off"), ui::ControlStateNormal);
            return star;
        });
        return true;
    }();
    (void)registered;
}

std::shared_ptr<ui::Storyboard> mainStoryboard() {
    registerInterfaces();
    return ui::Storyboard::storyboardWithName(u"DXMain");
}

}  // namespace DXBrowserInterfaces
