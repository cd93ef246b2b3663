// The Drive sign-in screen: the Cancel item and the centred page.
#include "Dockra/UI/DXGoogleDriveAuthViewController.hpp"

#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/Toolbar.hpp"

std::shared_ptr<DXSignInScreen> DXGoogleDriveAuthViewController::makeSignInScreen(const std::shared_ptr<DXGoogleDriveSignIn>& signIn,
                                                                                  ns::Block<void(const ns::ObjectPtr& sender)> cancel) {
    auto controller = std::make_shared<DXGoogleDriveAuthViewController>(signIn);
    controller->setCancelAction(std::move(cancel));
    // The item finds its action by this name on the controller, so it must match the name
    // setCancelAction registers.
    controller->navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithBarButtonSystemItem_target_action(
        ui::BarButtonSystemItem::Cancel, controller, ns::String(u"onAuthorizationCancelButtonTap:")));
    auto navigation = std::make_shared<DXSignInNavigationController>();
    navigation->setViewControllers_animated({controller}, false);
    return navigation;
}

// Registers under a fixed name, so the Cancel item can be built before or after; it carries only
// the name.
void DXGoogleDriveAuthViewController::setCancelAction(ns::Block<void(const ns::ObjectPtr& sender)> action) {
    registerAction(u"onAuthorizationCancelButtonTap:", std::move(action));
}

std::pair<double, double> DXGoogleDriveAuthViewController::centeredContentOffset(double contentWidth, double contentHeight, double viewWidth,
                                                                                 double viewHeight) {
    // Half the surplus on each axis: content 1000 wide in a view 600 wide gives 200. Content
    // smaller than the view gives a negative offset, 400 in 600 giving -100, which moves it
    // inwards to the middle.
    return {(contentWidth - viewWidth) * 0.5, (contentHeight - viewHeight) * 0.5};
}
