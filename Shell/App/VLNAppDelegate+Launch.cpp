// The launch order, the one-time data initialisation, URL routing and the
// activation events of the app. Steps owned by subsystems above the shell
// come in through the hooks; the app lock sees each activation once through
// VLNLockActivation.
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNShareHostRegistration.hpp"
#include "Shell/App/VLNCrashHandlers.hpp"

#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Shell/Lock/VLNLockActivation.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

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

void VLNAppDelegate::initializeDataIfNeeded() {
    if (pDataInitialized_) return;
    step("initialiseRepositoryDirectory");
    initialiseRepositoryDirectory();
    step("prepareData");
    if (pHooks.prepareData) pHooks.prepareData();
    step("initializeNSUserDefaults");
    initializeNSUserDefaults();
    step("initializeDockra");
    initializeDockra();
    step("initializeThemes");
    if (!pThemeSettingsObserver_) initializeThemes();
    pDataInitialized_ = true;
}

bool VLNAppDelegate::application_didFinishLaunchingWithOptions(ui::Application& application, const ns::Dictionary& options) {
    (void)application;
    (void)options;
    pBackgroundTaskWaiting_ = ui::cInvalidBackgroundTask;
    step("crashHandlers");
    if (pInstallCrashHandlers) VLNCrashHandlers::install();
    step("analytics");
    VLNAnalytics::sharedInstance().synchronousCheckIfAnalyticsAreEnabled();
    initializeDataIfNeeded();
    if (!pRootViewController_ && pWindow_)
        pRootViewController_ = std::dynamic_pointer_cast<VLNRootViewController>(pWindow_->rootViewController());
    pTextViewIsTakingBreath_ = false;
    step("lock");
    VLNLockActivation::shared().applicationDidFinishLaunching();
    step("dictionary");
    if (pHooks.startDictionary) pHooks.startDictionary(pRootViewController_);
    step("share");
    VLNShareHostRegistration::registerWithRootViewController(pRootViewController_);
    step("finishLaunching");
    if (pHooks.finishLaunching) pHooks.finishLaunching();
    return true;
}

bool VLNAppDelegate::application_openURL_options(ui::Application& application, const ns::URLPtr& url, const ns::Dictionary& options) {
    (void)application;
    (void)options;
    if (!url) return false;
    if (pHooks.storageLibraryOpenURL && pHooks.storageLibraryOpenURL(url)) return true;
    if (pHooks.callbackOpenURL && pHooks.callbackOpenURL(url)) return true;
    return pRootViewController_ && pRootViewController_->openURL_fromApp_withAnnotation(url, ns::String(), ns::Id());
}

void VLNAppDelegate::applicationDidBecomeActive(ui::Application& application) {
    (void)application;
    VLNLockActivation::shared().applicationDidBecomeActive();
}

void VLNAppDelegate::applicationWillResignActive(ui::Application& application) {
    (void)application;
    VLNLockActivation::shared().applicationWillResignActive();
    if (auto context = pManagedObjectContext_) {
        if (!NSManagedObjectContext_NYXAdditions::save(context))
            ns::dispatchMain([context] { NSManagedObjectContext_NYXAdditions::save(context); });
    }
    if (pRootViewController_) pRootViewController_->enablePageViewController();
}

void VLNAppDelegate::applicationDidEnterBackground(ui::Application& application) {
    VLNLockActivation::shared().applicationDidEnterBackground();
    if (pRootViewController_) pRootViewController_->deleteOldClosedDocuments();
    startBackgroundContentsUploadTaskWithApplication(application);
}
