/*
 * Fills the platform's storyboard and nib registry with factories that build the browser's screens
 * and views in code, and hands the storages the functions that show their login and sign-in
 * screens. Control later comes back the other way: a storage names a storyboard, and the presenter
 * here looks it up, lets the storage prepare the form and puts it on screen. Those lookups go by
 * name, so registration has to run before them. It is guarded to run once, and the main
 * storyboard's accessor triggers it itself.
 */
#include "Dockra/UI/DXBrowserInterfaces.hpp"

#include "Dockra/UI/DXButton.hpp"
#include "Dockra/UI/DXFolderTitleView.hpp"
#include "Dockra/UI/DXFolderViewController.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"
#include "Dockra/UI/DXServerLoginForms.hpp"
#include "Dockra/Providers/Box/DXBoxStorage.hpp"
#include "Dockra/Providers/DXServerAccountStorage.hpp"
#include "Dockra/Providers/DXServerLoginForm.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorage.hpp"
#include "Dockra/UI/BoxAuthorizationNavigationController.hpp"
#include "Dockra/UI/DXGoogleDriveAuthViewController.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/Window.hpp"

namespace DXBrowserInterfaces {

namespace {

// Nothing is unarchived for a view made this way, so awakeFromNib is called by hand and the set-up
// a view does there still runs.
template <class View> std::shared_ptr<ui::View> awoken() {
    auto view = std::make_shared<View>();
    view->awakeFromNib();
    return view;
}

// The storyboard's login form, the root of its navigation controller,
// prepared by the storage and presented over the key window's front-most
// screen; nil when there is no form or no window.
std::shared_ptr<ui::ViewController> presentLoginForm(const char16_t* storyboardName,
                                                     const ns::Block<void(DXServerLoginForm&)>& prepare) {
    auto storyboard = ui::Storyboard::storyboardWithName(storyboardName);
    auto initial = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    std::shared_ptr<ui::ViewController> screen = initial;
    // The form is wrapped in a navigation controller: for "DXWebDAV" the initial controller is the
    // wrapper and its top screen the DXWebDAVLoginViewController. An initial controller of another
    // kind is tried as the form itself.
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(initial)) screen = navigation->topViewController();
    auto form = std::dynamic_pointer_cast<DXServerLoginForm>(screen);
    auto window = ui::Application::sharedApplication().keyWindow();
    auto presenter = window ? window->rootViewController() : nullptr;
    // Tested before prepare runs, so a nil answer means that the storage's block was not called
    // and nothing was shown.
    if (!form || !presenter) return nullptr;
    while (presenter->presentedViewController()) presenter = presenter->presentedViewController();
    prepare(*form);
    // The wrapper is presented, so the form keeps its navigation bar, but the form's own screen is
    // what the caller gets back.
    presenter->presentViewController_animated_completion(initial, true, nullptr);
    return screen;
}

}  // namespace

void registerInterfaces() {
    // A function-local static runs its initializer once, even when threads race to the first call.
    // Code run inside it must not call registerInterfaces or mainStoryboard: re-entering the
    // initialization is undefined behaviour.
    static const bool registered = [] {
        ui::Storyboard::registerScene(u"DXMain", u"DXFolderViewController", [] { return std::make_shared<DXFolderViewController>(); });
        // The login forms, each the root of its own navigation controller.
        ui::Storyboard::registerScene(
            u"DXWebDAV", u"DXWebDAVNavigation",
            [] { return ui::NavigationController::initWithRootViewController(std::make_shared<DXWebDAVLoginViewController>()); },
            ui::Storyboard::Initial::Yes);
        // The Initial flag matters here, because presentLoginForm asks for the initial controller
        // and never names a scene.
        ui::Storyboard::registerScene(
            u"DXOwnCloud", u"DXOwnCloudNavigation",
            [] { return ui::NavigationController::initWithRootViewController(std::make_shared<DXOwnCloudLoginViewController>()); },
            ui::Storyboard::Initial::Yes);
        ui::Nib::registerNib(u"DXFolderViewControllerCell", [](const ns::ObjectPtr&) { return std::make_shared<DXFolderViewControllerCell>(); });
        ui::Nib::registerNib(u"DXFolderViewControllerCellAccView", [](const ns::ObjectPtr&) { return awoken<DXFolderViewControllerCellAccView>(); });
        ui::Nib::registerNib(u"DXFolderTitleView", [](const ns::ObjectPtr&) { return awoken<DXFolderTitleView>(); });
        // The favourites list's star: on while the favourite stays, off once marked for removal.
        ui::Nib::registerNib(u"DXFavouriteButton", [](const ns::ObjectPtr&) {
            // The favourites list casts this view to DXButton and stores the row's favourite in
            // it, so a plain button would not do.
            auto star = std::make_shared<DXButton>();
            star->setImageNamed_forState(ns::String(u"FM_star_on"), ui::ControlStateSelected);
            star->setImageNamed_forState(ns::String(u"FM_star_off"), ui::ControlStateNormal);
            return star;
        });
        // Two functions: the first tells whether a storyboard of that name is registered without
        // building its form, the second shows it.
        DXServerAccountStorage::setLoginFormPresenter(
            {[](const char16_t* storyboardName) { return ui::Storyboard::storyboardWithName(storyboardName) != nullptr; },
             presentLoginForm});
        // The browser-page sign-ins of Box and Drive are shown in these screens.
        DXBoxStorage::setSignInScreenMaker(BoxAuthorizationNavigationController::makeSignInScreen);
        DXGoogleDriveStorage::setSignInScreenMaker(DXGoogleDriveAuthViewController::makeSignInScreen);
        return true;
    }();
    (void)registered;
}

std::shared_ptr<ui::Storyboard> mainStoryboard() {
    // Registering here lets a caller ask for the storyboard without any set-up of its own.
    registerInterfaces();
    return ui::Storyboard::storyboardWithName(u"DXMain");
}

}  // namespace DXBrowserInterfaces
