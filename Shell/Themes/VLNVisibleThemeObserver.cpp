// Observing theme changes while a screen is visible.
#include "Shell/Themes/VLNVisibleThemeObserver.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

// Holds at most one registration, with token_ as the started flag. A second start keeps the first
// block, while stop clears the token, so repeated stops do nothing and a later start registers
// again.
void VLNVisibleThemeObserver::start(ns::Block<void()> onChange) {
    if (token_) return;
    token_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNThemeManagerDidChangeThemeNotification, {}, [onChange](const ns::Notification&) {
            if (onChange) onChange();
        });
}

void VLNVisibleThemeObserver::stop() {
    if (token_) ns::NotificationCenter::defaultCenter().removeObserver(token_);
    token_.reset();
}
