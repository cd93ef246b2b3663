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

#include "Platform/UI/BackgroundTasks.hpp"
#include "Platform/UI/UserActivity.hpp"
#include "Platform/UI/ShortcutItems.hpp"
#include "Toolkit/NYXReachability.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cd {
class ManagedObjectContext;
class ManagedObjectModel;
class PersistentStoreCoordinator;
}
class VLNRootViewController;
class VLNRemoteDocument;
class VLNExtensionController;
class VLNQuickActionController;

// The start steps that belong to subsystems above the shell or to later
// work (the dictionary, system search, quick actions, the share hand-off,
// widgets, URL takers). The host fills them in at start; an empty one is
// skipped, and a URL taker that is missing answers NO.
struct VLNAppDelegateHooks {
    // The user-files and store-files movers with the storage library's
    // store options: data initialisation steps 1 to 3 and 8.
    std::function<void()> prepareData;
    // The dictionary once the root exists (VLNDictionary::getInstance, setPRootViewController).
    std::function<void(const std::shared_ptr<VLNRootViewController>&)> startDictionary;
    // Launch steps of system search, quick actions and the share hand-off.
    std::function<void()> finishLaunching;
    // The host's own storage library options (a compatible server for a
    // service's new sign-ins, the authorities a run's server storages are
    // told to trust), added to the start options before the service's own
    // defaults; given the run's service settings.
    std::function<void(ns::Dictionary&, const sec::ServiceSettings&)> storageLibraryOptions;
    // URL routing takers, asked in order until one answers YES.
    std::function<bool(const ns::URLPtr&)> storageLibraryOpenURL;
    std::function<bool(const ns::URLPtr&)> callbackOpenURL;
};

class VLNAppDelegate : public ui::ApplicationDelegate,
                       public ui::ApplicationUserActivityContinuing,
                       public ui::ShortcutItemDelegate {
public:
    VLNAppDelegate() = default;
    ~VLNAppDelegate() override;

    // The app's window; the start-up sets it.
    std::shared_ptr<ui::Window> window() const override { return pWindow_; }
    void setWindow(std::shared_ptr<ui::Window> window) { pWindow_ = std::move(window); }
    // ---- the document store's stack (VLNAppDelegate+Store.cpp), built on first use
    // The context over the store "VelmoraPindle.sqlite" (in Documents/Repository
    // once the store files were moved, else in Documents). Nil while the model
    // or the store cannot be opened: a context without a store is never handed
    // out, and each call tries again. The file on disk is left untouched.
    std::shared_ptr<cd::ManagedObjectContext> managedObjectContext();
    std::shared_ptr<const cd::ManagedObjectModel> managedObjectModel();
    // The store's file path the stack opens now.
    static ns::String storeFilePath();
    // Why the last try to open the store failed (empty after a success).
    const std::string& pStoreFailure() const { return pStoreFailure_; }
    // Tests hand in a context of their own.
    void setManagedObjectContext(std::shared_ptr<cd::ManagedObjectContext> context) {
        pManagedObjectContext_ = std::move(context);
    }
    static ns::String applicationDocumentsDirectory();

    // ---- launch and life cycle (VLNAppDelegate+Launch.cpp)
    VLNAppDelegateHooks pHooks;
    // The launch installs the crash handlers (VLNCrashHandlers); test
    // processes that launch a delegate in-process leave them out.
    bool pInstallCrashHandlers = true;
    std::shared_ptr<VLNRootViewController> pRootViewController() const { return pRootViewController_; }
    void setPRootViewController(std::shared_ptr<VLNRootViewController> root) { pRootViewController_ = std::move(root); }
    bool application_didFinishLaunchingWithOptions(ui::Application& application, const ns::Dictionary& options) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationWillResignActive(ui::Application& application) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    // Continued activities go to system search (VLNAppDelegate+Search.cpp).
    bool application_continueUserActivity_restorationHandler(ui::Application& application, const ui::UserActivityPtr& activity,
                                                             const RestorationHandler& restorationHandler) override;
    bool application_openURL_options(ui::Application& application, const ns::URLPtr& url, const ns::Dictionary& options) override;
    // The one-time data initialisation; later calls return at once.
    void initializeDataIfNeeded();
    void initialiseRepositoryDirectory();
    bool pDataInitialized() const { return pDataInitialized_; }
    bool pTextViewIsTakingBreath() const { return pTextViewIsTakingBreath_; }
    void setPTextViewIsTakingBreath(bool flag) { pTextViewIsTakingBreath_ = flag; }
    bool pEnableHomeScreenQuickActions() const { return true; }
    bool pEnableEPUB() const { return true; }
    // The consumer of the share extension's queue, made at launch (nil before).
    std::shared_ptr<VLNExtensionController> pExtensionController;
    // ---- internet reachability (VLNAppDelegate+Reachability.cpp)
    // Points the shared reachability watch at the host and port of
    // pReachabilityHostAndPort, then starts it (once per process); its
    // first answer comes later, on the main thread.
    void startReachability();
    // "host:port" the watch probes: the run's override when one is set, else
    // the setting VLN_Settings_ReachabilityHost when it holds such a pair,
    // else the built-in public host.
    NYXReachability::HostAndPort pReachabilityHostAndPort() const;
    // The command-line host's choice for this process (nil: none), checked by the host.
    void setPReachabilityHostOverride(std::optional<NYXReachability::HostAndPort> hostAndPort) {
        pReachabilityHostOverride_ = std::move(hostAndPort);
    }
    // The names of the launch steps as they ran, for tests and the log.
    const std::vector<std::string>& pLaunchSteps() const { return pLaunchSteps_; }

    // ---- background upload (VLNAppDelegate+Upload.cpp)
    // Uploads every dirty document (the current one first) in one background
    // task, ended when the last finishes or when the task expires.
    void startBackgroundContentsUploadTaskWithApplication(ui::Application& application);
    ui::BackgroundTaskIdentifier pBackgroundTaskWaiting() const { return pBackgroundTaskWaiting_; }
    // The documents still waiting for their upload.
    std::size_t pendingUploadCount() const { return pUploads_.size(); }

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
    // Hands the shared storage library the app's editable and importable file
    // extensions (what the open panel offers to edit or to import); also for
    // commands that use the library without starting the app.
    static void handFileExtensionListsToDockra();
    // The lines of the bundle resource "ZV_Ext_ED.txt"; empty when it is missing.
    static ns::Array loadEditableFileExtensionList();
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

    // ---- URLs and shortcut items from other apps (VLNAppDelegate+Routing.cpp)
    // The quick-action controller, made by the data initialisation; nil before.
    std::shared_ptr<VLNQuickActionController> pQuickActionController() const { return pQuickActionController_; }
    void initializeQuickActionController();
    void application_performActionForShortcutItem_completionHandler(ui::Application& application,
                                                                    const ui::ApplicationShortcutItem& item,
                                                                    ns::Block<void(bool)> completion) override;
    // The x-callback actions' turn in the URL routing: YES when they take the URL.
    bool routeCallbackURL(ui::Application& application, const ns::URLPtr& url);
    // The last turn: only file URLs reach the root's opening of handed-over files.
    bool routeHandedOverFileURL(const ns::URLPtr& url, const ns::Dictionary& options);

private:
    void finishUpload(const std::shared_ptr<VLNRemoteDocument>& remote);
    void expireUploads();
    void step(const char* name) { pLaunchSteps_.emplace_back(name); }

    std::shared_ptr<VLNRootViewController> pRootViewController_;
    std::shared_ptr<const cd::ManagedObjectModel> pManagedObjectModel_;
    std::string pStoreFailure_;
    bool pDataInitialized_ = false;
    bool pTextViewIsTakingBreath_ = false;
    std::vector<std::string> pLaunchSteps_;
    ui::BackgroundTaskIdentifier pBackgroundTaskWaiting_ = ui::cInvalidBackgroundTask;
    std::vector<std::shared_ptr<VLNRemoteDocument>> pUploads_;
    VLNLocalStorageFilesMover pLocalStorageFilesMover_;
    sec::ServiceSettings pServiceSettings_;
    std::shared_ptr<ui::Window> pWindow_;
    std::shared_ptr<cd::ManagedObjectContext> pManagedObjectContext_;
    bool pUseCurrentSettingsColorThemeInProgress_ = false;
    ns::ObjectPtr pThemeSettingsObserver_;
    std::shared_ptr<VLNQuickActionController> pQuickActionController_;
    std::optional<NYXReachability::HostAndPort> pReachabilityHostOverride_;
};
