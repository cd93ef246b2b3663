// The single registry of theme records by integer ID. Switching to a
// registered ID makes it current, puts it on the appearance proxies and the
// storage library, re-inserts the window's views so they pick the proxies up
// and posts VLNThemeManagerDidChangeThemeNotification; switching to the
// current ID again does all of it again.
//
// Example:
//   auto manager = VLNThemeManager::sharedManager();
//   manager->registerTheme_withID(VLNSepiaTheme::theme(), VLNThemeIDSepia);
//   manager->useThemeWithID(VLNThemeIDSepia);   // YES; observers re-colour
#pragma once

#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Shell/Themes/VLNTheme.hpp"

#include <map>
#include <memory>
#include <optional>

// The built-in themes' IDs, fixed by their registration at start.
enum VLNThemeID : ns::Integer {
    VLNThemeIDDefault = 0,
    VLNThemeIDDark = 1,
    VLNThemeIDSepia = 2,
    VLNThemeIDBlueberry = 3,
    VLNThemeIDGreenParrot = 4,
};

// VLNThemeManagerDidChangeThemeNotification (default centre, object nil, no
// user info; posted after every successful switch) is declared with the
// editor's text view, the lowest of its observers.

class VLNThemeManager : public ns::Object {
public:
    static std::shared_ptr<VLNThemeManager> sharedManager();

    // Stores the record under the ID, replacing an earlier one.
    void registerTheme_withID(const VLNThemePtr& theme, ns::Integer themeID);
    // NO (and a log line) when no record has the ID; nothing changes then.
    bool useThemeWithID(ns::Integer themeID);
    // The record of the current ID, or nil before the first switch.
    VLNThemePtr currentTheme() const;
    // The ID the record is registered under; 0 when it is not registered.
    ns::Integer getThemeID(const VLNTheme* theme) const;

    // The two last steps of a switch: the window's direct subviews removed
    // and added back, then the change notification.
    void reloadAppearance();
    void postThemeDidChangeNotification();

    std::optional<ns::Integer> pCurrentThemeID() const { return pCurrentThemeID_; }
    const std::map<ns::Integer, VLNThemePtr>& pRegisteredThemes() const { return pRegisteredThemes_; }

private:
    std::map<ns::Integer, VLNThemePtr> pRegisteredThemes_;
    std::optional<ns::Integer> pCurrentThemeID_;
};
