// The Drive sign-in screen: a view controller with a Cancel item, the root
// of a navigation controller, drawn around one DXGoogleDriveSignIn (which
// shows the page, exchanges the code and reports the end to the storage).
// The Cancel item's action is the storage's cancel. The Drive storage gets
// the screen through the maker that DXBrowserInterfaces registers
// (makeSignInScreen).
#pragma once

#include "Dockra/Providers/GoogleDrive/DXGoogleDriveSignIn.hpp"
#include "Dockra/UI/DXSignInNavigationController.hpp"

#include <utility>

class DXGoogleDriveAuthViewController final : public ui::ViewController {
public:
    explicit DXGoogleDriveAuthViewController(std::shared_ptr<DXGoogleDriveSignIn> signIn) : signIn_(std::move(signIn)) {}

    // The navigation controller around a new screen for the sign-in, its Cancel item doing `cancel` (the Drive storage's maker).
    static std::shared_ptr<DXSignInScreen> makeSignInScreen(const std::shared_ptr<DXGoogleDriveSignIn>& signIn,
                                                            ns::Block<void(const ns::ObjectPtr& sender)> cancel);

    // The hook that would take the screen off its stack does nothing: the storage dismisses the whole navigation.
    void popView() {}
    // On a large screen the page is centred: the offset that centres content of this size in the view.
    static std::pair<double, double> centeredContentOffset(double contentWidth, double contentHeight, double viewWidth, double viewHeight);
    // Forwards the Cancel item's action.
    void setCancelAction(ns::Block<void(const ns::ObjectPtr& sender)> action);

    const std::shared_ptr<DXGoogleDriveSignIn>& signIn() const { return signIn_; }
    ns::String className() const override { return u"DXGoogleDriveAuthViewController"; }

private:
    std::shared_ptr<DXGoogleDriveSignIn> signIn_;
};
