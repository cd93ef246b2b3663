// What the settings of the app shell ask of the dictionary, the app lock and
// system search. The dictionary lives above the shell and the lock and the
// search controller are built apart from the settings, so the shell owns
// these small interfaces and each of those registers its implementation at
// start; tests register fakes. Until one is registered a stand-in answers:
// the dictionary stand-in keeps the language keys of the user defaults
// consistent on its own, the lock has no passcode, system search is
// available and does nothing.
//
// Example (the dictionary at start):
//   VLNShellServices::setDictionary(std::make_shared<VLNDictionarySettingsServices>());
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <optional>

class VLNSettingsController;
namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

// VLNDictionary and VLNDictionaryPredictionMenu, as far as the settings use them.
class VLNSettingsDictionaryServices {
public:
    virtual ~VLNSettingsDictionaryServices() = default;
    // VLNDictionary::getBestSupportedLanguage: the stand-in takes the user's
    // first preferred language that is a dictionary language ("de-DE" ->
    // "de_DE", "de" -> the first "de_" language), else "en_US".
    virtual ns::String getBestSupportedLanguage() const;
    // VLNDictionary::retrieveCurrentLanguage: the stored current language, or the best one.
    virtual ns::String retrieveCurrentLanguage();
    // VLNDictionary::setLanguage: with nil, re-checks the current language
    // against the switched-on languages: keeps it while it is on, else takes
    // the first one that is on, else switches the best supported one on again.
    virtual void setLanguage(const std::optional<ns::String>& language);
    // VLNDictionary::countActiveLanguages: how many language keys read YES.
    virtual int countActiveLanguages() const;
    // VLNDictionaryPredictionMenu::supportsPredictionMenu.
    virtual bool supportsPredictionMenu() const { return true; }
};

// VLNLockScreenController, as far as the settings use it.
class VLNSettingsLockServices {
public:
    virtual ~VLNSettingsLockServices() = default;
    // A passcode is set.
    virtual bool isActivated() const { return false; }
    // Starts setting up (YES) or removing (NO) the passcode; the lock calls
    // refreshHiddenObjects: on the controller once the passcode changed.
    virtual void activate_withSettingsController(bool flag, const std::shared_ptr<VLNSettingsController>& controller) {
        (void)flag;
        (void)controller;
    }
    // Asks for the passcode, then pushes the pane; the stand-in pushes at once.
    virtual void enterPasscodeForSettings_with(const std::shared_ptr<ui::ViewController>& pane,
                                               const std::shared_ptr<ui::NavigationController>& navigation);
};

// VLNSystemSearchController, as far as the settings use it.
class VLNSettingsSystemSearchServices {
public:
    virtual ~VLNSettingsSystemSearchServices() = default;
    virtual bool isAvailable() const { return true; }
    // "VLN_Settings_Spotlight" changed: index or remove the open documents.
    virtual void activationChanged() {}
    // The passcode was switched on or off.
    virtual void passcodeLockChanged(bool flag) { (void)flag; }
};

namespace VLNShellServices {

// Never null: the registered implementation or the stand-in.
VLNSettingsDictionaryServices& dictionary();
VLNSettingsLockServices& lock();
VLNSettingsSystemSearchServices& systemSearch();

// Null restores the stand-in.
void setDictionary(std::shared_ptr<VLNSettingsDictionaryServices> services);
void setLock(std::shared_ptr<VLNSettingsLockServices> services);
void setSystemSearch(std::shared_ptr<VLNSettingsSystemSearchServices> services);

}  // namespace VLNShellServices
