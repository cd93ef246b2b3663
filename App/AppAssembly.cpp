// The services of one app run, each answered by the real object.
#include "App/AppAssembly.hpp"

#include "App/AppAccessoryEnvironment.hpp"
#include "App/AppDictionaryRoot.hpp"
#include "App/AppEditorServices.hpp"
#include "App/AppPageServices.hpp"
#include "App/CloudStorages.hpp"
#include "App/DocumentStore.hpp"
#include "App/LibraryPanels.hpp"

#include "Accessory/Bar/VLNAccessoryRootServices.hpp"
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Dictionary/External/VLNDictionaryExternalLookups.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Online/VLNOnlineDictionary.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"
#include "Editor/Pages/VLNImportAlertPresenter.hpp"
#include "Editor/Pages/VLNStartPageDocumentViewController.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNRTFPasteboardCodec.hpp"
#include "Editor/TextRules/VLNTextRules.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Formats/EPUB/VLNEpubPreviewReader.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/OperationQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNShellServices.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Root/VLNRootTextDropServices.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Services/VLNRecommendationController.hpp"

namespace velmora {

namespace {

// The settings' questions about languages, answered by the dictionary.
class DictionarySettings final : public VLNSettingsDictionaryServices {
public:
    ns::String getBestSupportedLanguage() const override { return VLNDictionary::getInstance()->getBestSupportedLanguage(); }
    ns::String retrieveCurrentLanguage() override {
        auto dictionary = VLNDictionary::getInstance();
        dictionary->retrieveCurrentLanguage();
        return dictionary->getCurrentLanguage();
    }
    void setLanguage(const std::optional<ns::String>& language) override { VLNDictionary::getInstance()->setLanguage(language); }
    int countActiveLanguages() const override { return static_cast<int>(VLNDictionary::getInstance()->countActiveLanguages()); }
};

void wireEditor(const std::shared_ptr<VLNRootViewController>& root) {
    VLNEditorServices::setAppShell(std::make_shared<AppEditorServices>());
    // Every paragraph style the app asks for by default is the editor's (tab stops every 38 pt).
    VLNTextRules::installDefaultParagraphStyle();
    VLNPageServicesRegistry::setShared(std::make_shared<AppPageServices>(root));
    // Drops over the editor close and reopen the page's keyboard and stop page swiping.
    VLNTextDropServicesRegistry::setShared(std::make_shared<VLNRootTextDropServices>(root));
    // Copies carry RTF for other apps; their RTF is pasted in the editor's styles.
    VLNRTFPasteboardCodec::registerRTFPasteboardCodec();
}

void wireAccessoryBar(const std::shared_ptr<VLNRootViewController>& root) {
    VLNAccessoryViewController::registerWithEditor();
    VLNAccessoryEnvironment::set(std::make_shared<AppAccessoryEnvironment>(root));
    // The root's key commands reach the bar's search row first.
    VLNAccessoryRootServices::registerWithRootScreen();
    // The review prompt's feedback mail first closes the bar's panel.
    VLNRecommendationController::getInstance()->pCloseKeyboardPopover = [] { VLNAccessoryViewController::getInstance()->closeKeyboardPopover(); };
}

void wireDictionary(const std::shared_ptr<VLNRootViewController>& root) {
    auto dictionary = VLNDictionary::getInstance();
    // The word databases are the resources'; the spell checker's word indexes
    // are built once beside them and mapped by every later start.
    if (!dictionary->wordDatabaseFolder()) dictionary->setWordDatabaseFolder(ns::Bundle::mainBundle()->resourcePath());
    dictionary->retrieveCurrentLanguage();
    VLNDictionary::registerServices();
    // Lookups read the text page on screen.
    dictionary->setPRootViewController(std::make_shared<AppDictionaryRoot>(root));
    VLNShellServices::setDictionary(std::make_shared<DictionarySettings>());
    // Online lookups open in the root's Safari view (the keyboard comes back after it).
    VLNDictionaryExternalLookups::setBrowser([weak = std::weak_ptr<VLNRootViewController>(root)](const ns::String& address) {
        if (auto shown = weak.lock()) shown->showSafariControllerWithURL_alternativeURL_reopenKeyboard(ns::URL::URLWithString(address), nullptr, true);
    });
}

}  // namespace

void assembleApp(const std::shared_ptr<VLNAppDelegate>& delegate, const std::shared_ptr<VLNRootViewController>& root,
                 const std::shared_ptr<ui::Window>& window) {
    // The root's Open, its quick actions and Save As show the library's panels,
    // and every storage the panels list has its provider.
    registerLibraryPanels();
    registerCloudStorageFactories();
    VLNTextConverter::registerArchiveClass();
    VLNTextConverter::registerAsFactory();
    // Imports show their progress, the book's questions and their failures as the app's alerts.
    VLNTextConverter::setImportPresenter(std::make_shared<VLNImportAlertPresenter>());
    VLNEpubPreviewReader::registerAsReader();

    delegate->setWindow(window);
    delegate->setPRootViewController(root);
    delegate->pHooks.prepareData = [] { initializeDataIfNeeded(); };
    delegate->pHooks.startDictionary = [](const std::shared_ptr<VLNRootViewController>& shown) { wireDictionary(shown); };
    // A compatible server for a service's sign-ins comes from the run's settings,
    // and the redirect a sign-in page sends back is the library's to take.
    delegate->pHooks.storageLibraryOptions = [](ns::Dictionary& options, const sec::ServiceSettings& settings) {
        addServiceEndpoints(options, settings);
    };
    delegate->pHooks.storageLibraryOpenURL = [](const ns::URLPtr& url) {
        auto kit = DXDockra::sharedKit();
        return kit && kit->handleOpenUrl(url);
    };
    delegate->pHooks.finishLaunching = [window, root] {
        // The window shows the root as the main storyboard would.
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    };
    VLNLockScreenController::getInstance()->setMainViewContoller(root);
    VLNLockScreenController::registerWithSettings();
    wireEditor(root);
    wireAccessoryBar(root);
}

void useOnlineDictionaryAt(const std::string& address) {
    VLNOnlineDictionary::setHostOverride(ns::String(address));
    VLNOnlineDictionary::getInstance()->setReachabilityCheck([] { return true; });
}

void useStartPageServerAt(const std::string& address) { VLNStartPageDocumentViewController::setStartPageServerBaseAddress(ns::String(address)); }

void disassembleApp() {
    // A lookup still running on its queue when the process ends would use
    // the text libraries' shared tables while the exit frees them. Cancel
    // what has not started and let the running one end, turning the main
    // loop meanwhile: a lookup may hand its result to the main thread.
    auto dictionary = VLNDictionary::getInstance();
    dictionary->cancelAllLookups();
    ns::RunLoop::main().runUntil([&] { return dictionary->pLookupQueue().operations().empty(); }, 10);
    VLNTextConverter::setImportPresenter(nullptr);
    VLNStartPageDocumentViewController::setStartPageServerBaseAddress(std::nullopt);
    VLNOnlineDictionary::setHostOverride(std::nullopt);
    VLNOnlineDictionary::getInstance()->setReachabilityCheck(nullptr);
    VLNDictionary::getInstance()->setPRootViewController(nullptr);
    // The bar and the menu hold on to the last text view; they go before the
    // process ends, while the notification centre they observe still exists.
    VLNDictionaryPredictionMenu::releaseInstance();
    VLNAccessoryViewController::releaseInstance();
}

}  // namespace velmora
