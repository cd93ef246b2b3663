// The navigation controller around a storage's browser sign-in page, as the
// storages see it (DXSignInScreen). Headless: presenting and dismissing mark
// the screen shown or gone; an animated dismissal ends after the platform's
// transition time, and only then calls its completion, so a caller learns
// of a cancel only once the screen is gone.
#pragma once

#include "Dockra/Providers/DXSignInScreen.hpp"
#include "Platform/UI/NavigationController.hpp"

class DXSignInNavigationController : public ui::NavigationController, public DXSignInScreen {
public:
    void present() override { shown_ = true; }
    void dismissAnimated_completion(bool animated, ns::Block<void()> completion) override;
    bool isShown() const override { return shown_; }

    ns::String className() const override { return u"DXSignInNavigationController"; }

private:
    bool shown_ = false;
};
