// The continue entry of the app delegate: every continued activity (a search
// result, the app-description activity, a tapped widget) is routed by system search.
#include "Shell/App/VLNAppDelegate.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/Services/VLNSystemSearchController.hpp"

bool VLNAppDelegate::application_continueUserActivity_restorationHandler(ui::Application& application,
                                                                         const ui::UserActivityPtr& activity,
                                                                         const RestorationHandler& restorationHandler) {
    (void)application;
    (void)restorationHandler;
    const bool handled = VLNSystemSearchController::getInstance()->applicationContinueUserActivity(activity);
    ns::Log("application:continueUserActivity is handled: %@", ns::String(handled ? u"YES" : u"NO"));
    return handled;
}
