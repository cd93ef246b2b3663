// Registering and switching themes.
#include "Shell/Themes/VLNThemeManager.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Window.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

// Keeps the registered themes by ID and switches between them. A switch runs in a fixed order:
// store the ID, fill the appearance proxies, put the window's views back in so they pick up the
// values, then notify the observers, who look up the current theme themselves.
std::shared_ptr<VLNThemeManager> VLNThemeManager::sharedManager() { return ns::SharedInstance<VLNThemeManager>::get(); }

void VLNThemeManager::registerTheme_withID(const VLNThemePtr& theme, ns::Integer themeID) {
    // Registering an ID again replaces its theme; if that ID is current, currentTheme returns the
    // new one at once, but nothing is redrawn until the next switch.
    pRegisteredThemes_[themeID] = theme;
}

bool VLNThemeManager::useThemeWithID(ns::Integer themeID) {
    auto found = pRegisteredThemes_.find(themeID);
    // An unknown ID or a null theme ends the switch before anything changes, so the previous theme
    // stays current.
    if (found == pRegisteredThemes_.end() || !found->second) {
        ns::Log(u"Could not find theme with ID '%@'", ns::Id(themeID));
        return false;
    }
    pCurrentThemeID_ = themeID;
    found->second->configureApperance();
    reloadAppearance();
    postThemeDidChangeNotification();
    return true;
}

VLNThemePtr VLNThemeManager::currentTheme() const {
    if (!pCurrentThemeID_) return nullptr;
    auto found = pRegisteredThemes_.find(*pCurrentThemeID_);
    return found == pRegisteredThemes_.end() ? nullptr : found->second;
}

ns::Integer VLNThemeManager::getThemeID(const VLNTheme* theme) const {
    for (const auto& [themeID, registered] : pRegisteredThemes_) {
        if (registered.get() == theme) return themeID;
    }
    // 0 is also a usable ID, so this result does not by itself show that the theme is registered.
    return 0;
}

void VLNThemeManager::reloadAppearance() {
    auto window = UIView_NYXAdditions::applicationWindow();
    if (!window) return;
    // Views take the appearance proxies' values as they enter a window, so
    // taking every view out and putting it back gives them the new theme's.
    auto subviews = window->subviews();
    // The loop walks its own copy of the list while the window's changes. Each view returns on
    // top, so a full pass restores the order: A B C becomes B C A, then C A B, then A B C.
    for (const auto& view : subviews) {
        view->removeFromSuperview();
        window->addSubview(view);
    }
}

void VLNThemeManager::postThemeDidChangeNotification() {
    ns::NotificationCenter::defaultCenter().postNotificationName_object(VLNThemeManagerDidChangeThemeNotification);
}
