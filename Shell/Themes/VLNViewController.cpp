// Themed screens: theme, then texts, then accessibility texts.
#include "Shell/Themes/VLNViewController.hpp"

#include "Platform/UI/Application.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

// Runs a screen's one-time set-up once its view exists and looks up shared objects on demand. The
// base class loads first, then the three helpers run in a fixed order, each behind its own null
// check.
void VLNViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (pThemeData) pThemeData->updateUsingCurrentTheme();
    if (pLocalizer) pLocalizer->localize();
    if (pVoiceOverHelper) pVoiceOverHelper->configureVoiceOverViews();
}

ns::Integer VLNViewController::preferredStatusBarStyle() const {
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    return theme ? theme->pStatusBarStyle() : VLNStatusBarStyleDefault;
}

std::shared_ptr<VLNAppDelegate> VLNViewController::pAppDelegate() const {
    // The cast also gives nil for a delegate of another class, and pManagedObjectContext then
    // returns nil as well.
    return std::dynamic_pointer_cast<VLNAppDelegate>(ui::Application::sharedApplication().delegate());
}

std::shared_ptr<cd::ManagedObjectContext> VLNViewController::pManagedObjectContext() const {
    auto delegate = pAppDelegate();
    return delegate ? delegate->managedObjectContext() : nullptr;
}
