// The launch order, the one-time data initialisation, URL routing and the
// activation events of the app. Steps owned by subsystems above the shell
// come in through the hooks; the app lock sees each activation once through
// VLNLockActivation.
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNShareHostRegistration.hpp"
#include "Shell/App/VLNCrashHandlers.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Shell/Lock/VLNLockActivation.hpp"
#include "Shell/Root/VLNRootAccessoryServices.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Services/VLNSystemSearchController.hpp"
#include "Shell/Services/VLNExtensionController.hpp"
#include "Shell/Services/VLNQuickActionController.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

// Does nothing when the folder is there. Intermediate folders are not created, so Documents must
// already exist; a failure is only logged and the launch goes on.
void VLNAppDelegate::initialiseRepositoryDirectory() {
    const ns::String folder = applicationDocumentsDirectory().stringByAppendingPathComponent(cVLNRepositoryFolderName);
    auto& files = ns::FileManager::defaultManager();
    if (files.fileExistsAtPath(folder)) return;
    ns::ErrorPtr error;
    if (!files.createDirectoryAtPath_withIntermediateDirectories_error(folder, false, &error)) {
        if (error)
            ns::Log("Error while creating Repository directory: %@", error->localizedDescription());
        else
            ns::Log("Unknown error while creating Repository directory");
    }
}

// Prepares folder, data, settings, storage library, themes and quick actions in this fixed order.
// The guard matters beyond speed: a second run would count the same launch twice in the retention
// counters.
void VLNAppDelegate::initializeDataIfNeeded() {
    if (pDataInitialized_) return;
    step("initialiseRepositoryDirectory");
    initialiseRepositoryDirectory();
    step("prepareData");
    // Comes after the Repository folder has been created, so the hook can count on that attempt,
    // but before the default settings are registered.
    if (pHooks.prepareData) pHooks.prepareData();
    step("initializeNSUserDefaults");
    initializeNSUserDefaults();
    step("initializeDockra");
    initializeDockra();
    step("initializeThemes");
    // An observer already in place means the themes were set up earlier, so they are not
    // initialised again.
    if (!pThemeSettingsObserver_) initializeThemes();
    step("initializeQuickActionController");
    initializeQuickActionController();
    // Set last, so a hook that called back into this method would start the whole sequence again.
    pDataInitialized_ = true;
}

// The handlers go in first so that they cover the rest of the launch. The data comes before the
// lock, dictionary and search steps, which therefore start with the settings registered and the
// storage library initialised.
bool VLNAppDelegate::application_didFinishLaunchingWithOptions(ui::Application& application, const ns::Dictionary& options) {
    (void)application;
    (void)options;
    pBackgroundTaskWaiting_ = ui::cInvalidBackgroundTask;
    step("crashHandlers");
    if (pInstallCrashHandlers) VLNCrashHandlers::install();
    step("analytics");
    VLNAnalytics::sharedInstance().synchronousCheckIfAnalyticsAreEnabled();
    initializeDataIfNeeded();
    step("reachability");
    startReachability();
    // A controller set beforehand is kept. Otherwise the window's root is taken, and the cast
    // leaves null if it is of another class, so the steps below may be handed a null controller.
    if (!pRootViewController_ && pWindow_)
        pRootViewController_ = std::dynamic_pointer_cast<VLNRootViewController>(pWindow_->rootViewController());
    pTextViewIsTakingBreath_ = false;
    step("lock");
    VLNLockActivation::shared().applicationDidFinishLaunching();
    step("dictionary");
    if (pHooks.startDictionary) pHooks.startDictionary(pRootViewController_);
    step("share");
    VLNShareHostRegistration::registerWithRootViewController(pRootViewController_);
    step("extensions");
    // Must be in place before the quick actions step, which takes a weak pointer to it; one that
    // was set beforehand is kept.
    if (!pExtensionController) pExtensionController = std::make_shared<VLNExtensionController>();
    step("finishLaunching");
    if (pHooks.finishLaunching) pHooks.finishLaunching();
    VLNSystemSearchController::registerWithSettings();
    VLNSystemSearchController::getInstance()->applicationDidFinishLaunching();
    step("quickActions");
    if (pQuickActionController_) {
        pQuickActionController_->setRootViewController(pRootViewController_);
        // A shared text waiting in the app group takes precedence over a quick action.
        std::weak_ptr<VLNExtensionController> extensions = pExtensionController;
        // The weak pointer keeps this hook from holding the extension controller alive; once that
        // is gone the answer is false. The hook stays tied to the controller of this moment, so
        // replacing pExtensionController later would need a new hook.
        pQuickActionController_->pHooks.hasIncomingShareItems = [extensions] {
            auto controller = extensions.lock();
            return controller && controller->hasIncomingData();
        };
    }
    return true;
}

// Offers the URL to each handler in turn and stops at the first that claims it: storage library,
// callback hook, the app's own callback routing, then handed-over files. An unset hook is passed
// over, and only the file route sees the options.
bool VLNAppDelegate::application_openURL_options(ui::Application& application, const ns::URLPtr& url, const ns::Dictionary& options) {
    if (!url) return false;
    if (pHooks.storageLibraryOpenURL && pHooks.storageLibraryOpenURL(url)) return true;
    if (pHooks.callbackOpenURL && pHooks.callbackOpenURL(url)) return true;
    if (routeCallbackURL(application, url)) return true;
    return routeHandedOverFileURL(url, options);
}

void VLNAppDelegate::applicationDidBecomeActive(ui::Application& application) {
    (void)application;
    // The lock hears of the change before anything else, here and in the two methods below.
    VLNLockActivation::shared().applicationDidBecomeActive();
    // The storage library finishes sign-ins that went out to another app and came back.
    if (auto dockra = DXDockra::sharedKit()) dockra->handleDidBecomeActive(ns::Id());
    VLNSystemSearchController::getInstance()->applicationDidBecomeActive();
    if (pRootViewController_) pRootViewController_->collectWidgets();
}

void VLNAppDelegate::applicationWillResignActive(ui::Application& application) {
    (void)application;
    VLNLockActivation::shared().applicationWillResignActive();
    VLNSystemSearchController::getInstance()->applicationWillResignActive();
    // The keyboard's open panel closes; the accessory bar registered how.
    VLNRootAccessoryServices::shared().appGoesToBackground();
    // Saves at once, since the app may soon be suspended. A failed save gets one more try on a
    // later turn of the main queue; the block holds the context until then, and the second result
    // is not checked.
    if (auto context = pManagedObjectContext_) {
        if (!NSManagedObjectContext_NYXAdditions::save(context))
            ns::dispatchMain([context] { NSManagedObjectContext_NYXAdditions::save(context); });
    }
    if (pRootViewController_) pRootViewController_->enablePageViewController();
    // Widget data also waits for the controller to be initialised, which the page view call above
    // does not require.
    if (pRootViewController_ && pRootViewController_->pIsInitialized) pRootViewController_->updateZeredezWidgetData();
}

// The upload task starts last, after the lock has been told and the old closed documents have been
// dealt with.
void VLNAppDelegate::applicationDidEnterBackground(ui::Application& application) {
    VLNLockActivation::shared().applicationDidEnterBackground();
    if (pRootViewController_) pRootViewController_->deleteOldClosedDocuments();
    startBackgroundContentsUploadTaskWithApplication(application);
}
