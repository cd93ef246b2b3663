// The application delegate: the launch steps of the app shell. This file
// holds what the start registers and configures: the registered settings
// with the launch bookkeeping (VLNAppDelegate+Defaults.cpp) and the storage
// library's options (VLNAppDelegate+Dockra.cpp), and the colour themes with
// the rule that picks one (VLNAppDelegate+Themes.cpp).
//
// Example (the data initialisation of a start):
//   auto app = std::make_shared<VLNAppDelegate>();
//   app->setPServiceSettings(credentials);   // client ids and secrets, read at run time
//   app->initializeNSUserDefaults();
//   app->initializeDockra();
#pragma once

#include "Editor/Store/VLNLocalStorageFilesMover.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Security/ServiceSettings.hpp"
#include "Platform/UI/Application.hpp"

#include <memory>

namespace cd {
class ManagedObjectContext;
}

class VLNAppDelegate : public ui::ApplicationDelegate {
public:
    VLNAppDelegate() = default;
    ~VLNAppDelegate() override;

    // The app's window; the start-up sets it.
    std::shared_ptr<ui::Window> window() const override { return pWindow_; }
    void setWindow(std::shared_ptr<ui::Window> window) { pWindow_ = std::move(window); }
    // The document store's context (nil until the start-up hands it over).
    std::shared_ptr<cd::ManagedObjectContext> managedObjectContext() const { return pManagedObjectContext_; }
    void setManagedObjectContext(std::shared_ptr<cd::ManagedObjectContext> context) {
        pManagedObjectContext_ = std::move(context);
    }

    // ---- build switches (all YES)
    bool pEnableFileCopyAndMove() const { return true; }
    bool pEnableOwnCloudStorage() const { return true; }
    bool pEnableWebDAVStorage() const { return true; }

    VLNLocalStorageFilesMover& pLocalStorageFilesMover() { return pLocalStorageFilesMover_; }
    // The service credentials handed to the storage library (none unless set).
    const sec::ServiceSettings& pServiceSettings() const { return pServiceSettings_; }
    void setPServiceSettings(sec::ServiceSettings settings) { pServiceSettings_ = std::move(settings); }

    // Registers the default of every user setting (never written, so a
    // user's value always wins), restores the dictionary's language and keeps
    // the first-start mark, the launch counters and the build dates.
    void initializeNSUserDefaults();
    // The registration dictionary of the settings for a best supported language.
    static ns::Dictionary registeredDefaultsForLanguage(const ns::String& bestSupportedLanguage);
    // Registers the defaults alone, for tools that read or change settings
    // without starting the app (no launch is counted).
    static void registerSettingsDefaults();

    // Creates the shared storage library with the app's options, then hands
    // it the editable and importable file extensions.
    void initializeDockra();
    // The options dictionary initializeDockra hands over (credentials, storages, folders).
    ns::Dictionary dockraOptions();
    // The lines of the bundle resource "ZV_Ext_ED.txt"; empty when it is missing.
    ns::Array loadEditableFileExtensionList();
    // The file's lines, split at every newline character, kept as they are
    // (a CR LF pair leaves an empty entry); empty (and a log line) when unreadable.
    static ns::Array loadExtensionsListFromFilePath(const ns::String& path);

    // Registers the five built-in themes under their IDs, picks one with
    // useCurrentSettingsColorTheme and picks again whenever a colour-theme
    // setting changes ("kAppSettingChanged" for a key beginning
    // "VLN_Settings_ColorTheme" or "VLN_Settings_DarkTheme"). Once per start.
    void initializeThemes();
    // The colour-theme rule: the dark-mode theme while the system appearance
    // is dark and one is set (not 0), else the light one; switches unless it
    // is already current and forces the window's style to match (dark only
    // for the dark theme). Callers: the start, the settings, the return to
    // the foreground and the root controller's change of interface style.
    void useCurrentSettingsColorTheme();
    // Back in the foreground the appearance may have changed: pick again.
    void applicationWillEnterForeground(ui::Application& application) override;
    bool pUseCurrentSettingsColorThemeInProgress() const { return pUseCurrentSettingsColorThemeInProgress_; }

private:
    VLNLocalStorageFilesMover pLocalStorageFilesMover_;
    sec::ServiceSettings pServiceSettings_;
    std::shared_ptr<ui::Window> pWindow_;
    std::shared_ptr<cd::ManagedObjectContext> pManagedObjectContext_;
    bool pUseCurrentSettingsColorThemeInProgress_ = false;
    ns::ObjectPtr pThemeSettingsObserver_;
};
