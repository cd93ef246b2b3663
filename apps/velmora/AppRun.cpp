// The app run of the host: the real app over the home folder.
#include "apps/velmora/AppRun.hpp"

#include "apps/velmora/AppStart.hpp"
#include "apps/velmora/DocumentStore.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/LibraryPanels.hpp"
#include "apps/velmora/LocalItems.hpp"

#include "Accessory/Bar/VLNAccessoryRootServices.hpp"
#include "Dictionary/External/VLNDictionaryExternalLookups.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Formats/EPUB/VLNEpubPreviewReader.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/UI/AlertController.hpp"
#include "Platform/UI/AlertView.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/BackgroundTasks.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/App/VLNShellServices.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"
#include "Shell/Root/VLNRootPageServices.hpp"
#include "Shell/Services/VLNRecommendationController.hpp"
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Shell/Root/VLNRootTextDropServices.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <iostream>

namespace velmora {

namespace {

// The background task gets this long on the run loop's clock before it expires.
constexpr double cBackgroundGrace = 30.0;

// The settings' questions about languages, answered by the dictionary.
class DictionarySettings final : public VLNSettingsDictionaryServices {
public:
    ns::String getBestSupportedLanguage() const override { return VLNDictionary::getInstance()->getBestSupportedLanguage(); }
    // Has the dictionary retrieve the language first, so the settings get the result of that
    // retrieval and not an earlier value.
    ns::String retrieveCurrentLanguage() override {
        auto dictionary = VLNDictionary::getInstance();
        dictionary->retrieveCurrentLanguage();
        return dictionary->getCurrentLanguage();
    }
    void setLanguage(const std::optional<ns::String>& language) override { VLNDictionary::getInstance()->setLanguage(language); }
    int countActiveLanguages() const override { return static_cast<int>(VLNDictionary::getInstance()->countActiveLanguages()); }
};

// flock on Library/velmora.lock for the run; -1 when another run holds it.
class HomeLock {
public:
    HomeLock() {
        const std::string path = ns::Sandbox::libraryPath().stringByAppendingPathComponent(u"velmora.lock").UTF8String();
        // O_CLOEXEC keeps the descriptor out of programs started during the run; an inherited copy
        // would hold the lock after this one is closed.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // LOCK_NB makes flock fail at once when another run has the lock, so the caller can report
        // it instead of waiting.
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            // Marks the lock as not held and keeps the destructor from closing the same descriptor
            // again.
            fd_ = -1;
        }
    }
    ~HomeLock() {
        // Closing the descriptor releases the lock. The file itself stays for the next run.
        if (fd_ >= 0) ::close(fd_);
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// "DXStorageTypeLocal" loses its 13-letter prefix and becomes "local"; a name without the prefix
// is just lowercased. Nil gives an empty string, which printPage takes as no storage.
std::string storageName(const std::optional<ns::String>& type) {
    if (!type) return "";
    std::string name = type->UTF8String();
    const std::string prefix = "DXStorageType";
    if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
    // tolower is undefined for negative values, so each char goes through unsigned char first.
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

// Waits for the page controller's updates to finish, then lets the run loop go idle. Work done
// while going idle can start new updates, hence four rounds.
void AppSession::settle() {
    auto& loop = ns::RunLoop::main();
    for (int round = 0; round < 4; ++round) {
        // A root without a page controller counts as settled. The limit of 120 seconds keeps a
        // stuck update from blocking the run for good.
        loop.runUntil([&] { return !root->pPageViewController || root->pPageViewController->pendingUpdates() == 0; }, 120.0);
        loop.runUntilIdle();
    }
}

// Takes the home, wires the app's parts together, launches, runs the command, then leaves through
// the background and saves. The lock is the first local and so the last destroyed: it covers the
// final save too.
int runApp(const std::string& credentialsPath, const std::function<int(AppSession&)>& command) {
    HomeLock lock;
    if (!lock.held()) return fail("another app run is using this home (Library/velmora.lock)");
    // Comes after the lock, so a home in use by another run is not prepared a second time.
    if (auto problem = prepareAppRun(credentialsPath)) return fail(*problem);
    // The root's Open, its quick actions and Save As show the library's panels.
    registerLibraryPanels();

    AppSession app;
    app.delegate = sharedAppDelegate();
    app.root = std::make_shared<VLNRootViewController>();
    auto window = std::make_shared<ui::Window>();
    app.delegate->setWindow(window);
    app.delegate->setPRootViewController(app.root);
    // The hooks are filled in before launchWithOptions below, so they are in place when the
    // delegate wants them.
    app.delegate->pHooks.prepareData = [] { initializeDataIfNeeded(); };
    app.delegate->pHooks.startDictionary = [](const std::shared_ptr<VLNRootViewController>&) {
        auto dictionary = VLNDictionary::getInstance();
        dictionary->retrieveCurrentLanguage();
        VLNDictionary::registerServices();
        VLNShellServices::setDictionary(std::make_shared<DictionarySettings>());
    };
    // The window and root are captured by value, so the hook keeps both alive for as long as the
    // delegate holds it.
    app.delegate->pHooks.finishLaunching = [window, root = app.root] {
        // The window shows the root as the main storyboard would.
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    };
    VLNLockScreenController::getInstance()->setMainViewContoller(app.root);
    // The pages' Save As and the page on screen are the root's.
    VLNPageServicesRegistry::setShared(std::make_shared<VLNRootPageServices>(app.root));
    // The root's key commands reach the accessory bar's search row first.
    VLNAccessoryRootServices::registerWithRootScreen();
    // Online lookups open in the root's Safari view (the keyboard comes back after it).
    VLNDictionaryExternalLookups::setBrowser([weak = std::weak_ptr<VLNRootViewController>(app.root)](const ns::String& address) {
        // The browser callback holds the root weakly; a lookup made after the root is gone does
        // nothing.
        auto root = weak.lock();
        if (root) root->showSafariControllerWithURL_alternativeURL_reopenKeyboard(ns::URL::URLWithString(address), nullptr, true);
    });
    // Drops over the editor close and reopen the page's keyboard and stop page swiping.
    VLNTextDropServicesRegistry::setShared(std::make_shared<VLNRootTextDropServices>(app.root));
    VLNLockScreenController::registerWithSettings();
    // The review prompt's feedback mail first closes the accessory bar's panel.
    VLNRecommendationController::getInstance()->pCloseKeyboardPopover = [] { VLNAccessoryViewController::getInstance()->closeKeyboardPopover(); };
    // The converters and the reader are registered before the launch, so that they are known by
    // the time stored pages are brought up.
    VLNTextConverter::registerArchiveClass();
    VLNTextConverter::registerAsFactory();
    VLNEpubPreviewReader::registerAsReader();

    auto& application = ui::Application::sharedApplication();
    application.setDelegate(app.delegate);
    application.launchWithOptions();
    auto& loop = ns::RunLoop::main();
    // The launch needs the run loop turning to go on. Whether it worked is read from
    // pIsInitialized next, not from the result of this wait.
    loop.runUntil([&] { return application.applicationState() == ui::ApplicationState::Active; }, 60.0);
    if (!app.root->pIsInitialized) {
        // The store could not be opened: the try-again alert is up and the file stays as it is.
        const std::string reason = app.delegate->pStoreFailure();
        // This return skips the command, the background steps and the save, so nothing is written
        // to the store from here.
        return fail(reason.empty() ? "the document store cannot be opened" : reason);
    }
    // Lets the pages finish loading, so the command starts on a settled screen.
    app.settle();

    int status = command(app);

    // Page updates the command has started are waited for before the app is sent to the
    // background.
    app.settle();
    // Active to inactive to background is the order in which the platform takes an app off the
    // screen.
    application.resignActive();
    application.enterBackground();
    loop.runUntil([&] { return application.applicationState() == ui::ApplicationState::Background; }, 60.0);
    auto& tasks = ui::BackgroundTasks::shared();
    // runUntil answers false when the grace period ends with tasks still running; those are then
    // expired, so the run can finish.
    if (!loop.runUntil([&] { return tasks.runningCount() == 0; }, cBackgroundGrace)) tasks.expireAll();
    // Saved last, so that changes made by the background tasks are included.
    if (auto context = app.delegate->managedObjectContext()) NSManagedObjectContext_NYXAdditions::save(context);
    return status;
}

// Collects what printPage shows. Without a current page the index is 0, and name, storage and path
// stay empty.
PageReport describeCurrentPage(AppSession& app) {
    PageReport report;
    auto page = app.root->currentPage();
    auto context = app.delegate->managedObjectContext();
    // Empty pages are left out of the count, just as printPageList leaves them out. A failed fetch
    // counts as no pages.
    for (const auto& each : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{}))
        if (!each->pIsEmptyPage()) ++report.pages;
    report.index = page ? page->pIndex().value_or(0) : 0;
    auto shown = app.root->pCurrentDocumentViewController();
    // Taken from the controller on screen, while kindOfPage works the kind out from the stored
    // page and so serves pages that are not shown.
    report.kind = shown ? VLNPageControllerFactory::kindOf(*shown) : "empty";
    auto document = page ? page->pDocument() : nullptr;
    if (document) {
        report.name = document->pDisplayName().UTF8String();
        auto remote = document->pRemoteDocument();
        // A document need not have a remote document, nor that one a file; storage and path are
        // filled in when the whole chain is there.
        auto file = remote ? remote->pRemoteFile() : nullptr;
        if (file) {
            report.storage = storageName(file->pStorageType());
            report.path = file->pPath().value_or(ns::String()).UTF8String();
        }
    }
    // Just a text page with its text view in place gives text; for other kinds hasText stays
    // false.
    if (auto text = std::dynamic_pointer_cast<VLNTextDocumentViewController>(shown); text && text->pTextView) {
        report.text = text->pTextView->getPlainText().UTF8String();
        report.styled = text->pTextView->isStyledText();
        // An empty text counts as no text. printPage relies on this when it reads the last
        // character.
        report.hasText = !report.text.empty();
    }
    return report;
}

void printPage(const PageReport& report) {
    std::cout << "page " << report.index << " of " << report.pages << ": " << report.name << " (" << report.kind;
    if (!report.storage.empty()) std::cout << ", " << report.storage << ":/" << report.path;
    std::cout << ")\n---\n";
    if (report.hasText) {
        std::cout << report.text;
        // Ends the output with a line break without doubling one the text already has. back()
        // needs a text that is not empty, which hasText ensures.
        if (report.text.back() != '\n') std::cout << "\n";
    } else {
        std::cout << "(no text)\n";
    }
}

namespace {

// The kind of page controller the root would make for the page.
std::string kindOfPage(AppSession& app, const VLNPagePtr& page) {
    if (page->pIsEmptyPage()) return "empty";
    // The first page is the start page just while that is enabled; otherwise it is judged by its
    // document like the others.
    if (page->pIsFirstPage() && app.root->pStartPageEnabled) return "start";
    auto document = page->pDocument();
    auto converter = document ? document->pTextConverter() : nullptr;
    // A page without a document or converter comes out as "preview".
    return converter && converter->pContentType() == VLNContentTypeStyledText ? "text" : "preview";
}

}  // namespace

void printPageList(AppSession& app) {
    auto current = app.root->currentPage();
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(app.delegate->managedObjectContext()).value_or(std::vector<VLNPagePtr>{})) {
        // The numbers printed are the pages' own indexes, so leaving out an empty page does not
        // renumber the others.
        if (page->pIsEmptyPage()) continue;
        auto document = page->pDocument();
        std::cout << (page == current ? "* " : "  ") << page->pIndex().value_or(0) << ": "
                  << (document ? document->pDisplayName().UTF8String() : std::string()) << " (" << kindOfPage(app, page) << ")\n";
    }
}

// Gives one line per alert, "title: message" or the title alone. Alerts of both the older view and
// the newer controller kind are read; anything else on the list is passed over.
std::vector<std::string> alertsOnScreen() {
    std::vector<std::string> lines;
    for (const auto& shown : ui::Application::sharedApplication().shownAlerts()) {
        if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(shown)) {
            std::string line = alert->title().value_or(ns::String()).UTF8String();
            if (auto message = alert->message()) line += ": " + message->UTF8String();
            lines.push_back(line);
        } else if (auto controller = std::dynamic_pointer_cast<ui::AlertController>(shown)) {
            std::string line = controller->title().UTF8String();
            if (auto message = controller->message()) line += ": " + message->UTF8String();
            lines.push_back(line);
        }
    }
    return lines;
}

// Resolves the path by its text alone, without looking at the disk. "notes/./b//../c.txt" keeps
// notes, skips "." and the empty part, adds b, drops it at ".." and ends as "notes/c.txt". Nil
// means the path is refused.
std::optional<ns::String> pathInsideStorage(const std::string& path) {
    if (!path.empty() && path[0] == '/') return std::nullopt;
    // Functions taking C strings stop at a NUL, so they would see a shorter path than the one
    // checked here.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    std::vector<ns::String> parts;
    // Composed first, so an accented letter typed as a base letter plus a mark matches the
    // single-character form.
    for (const auto& part : ns::String(path).precomposedStringWithCanonicalMapping().componentsSeparatedByString(u"/")) {
        if (part.isEmpty() || part == u".") continue;
        if (part != u"..") {
            parts.push_back(part);
            continue;
        }
        // Checked at each step, not on the end result: "a/../../a/x.txt" climbs out at the second
        // ".." and is refused, although it would come back in.
        if (parts.empty()) return std::nullopt;
        parts.pop_back();
    }
    // "", "." and "a/.." all give an empty string, which stands for the top folder and is not a
    // refusal.
    ns::String normalised;
    for (const auto& part : parts) normalised = normalised.isEmpty() ? part : normalised.stringByAppendingString(u"/").stringByAppendingString(part);
    return normalised;
}

// Nil means the file is on a page; otherwise the text is the error to print. The mode is passed on
// to the root unchanged.
std::optional<std::string> openInApp(AppSession& app, const std::string& path, ns::Integer mode) {
    // Paths leading out of Documents are refused before anything is read;
    // "." and ".." are resolved, so a/../x.txt is the file x.txt.
    auto normalised = pathInsideStorage(path);
    if (!normalised) return "open: the path leads out of Documents: " + path;
    const ns::String relative = relativePath(normalised->UTF8String());
    const ns::String full = ns::Sandbox::documentsPath().stringByAppendingPathComponent(relative);
    bool folder = false;
    // An empty path is Documents itself. It and other folders get the same answer as a missing
    // file.
    if (relative.isEmpty() || !ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(full, &folder) || folder)
        return "open: no such file: " + path;

    auto& loop = ns::RunLoop::main();
    DXFilePtr file;
    bool answered = false;
    // Failure answers too, with no file, so the wait below watches answered and the file is
    // checked afterwards.
    fileAt(relative)->loadInfoWithCompletion([&](const DXFilePtr& fresh, const ns::ErrorPtr&) {
        file = fresh;
        answered = true;
    });
    loop.runUntil([&] { return answered; }, 120.0);
    if (!file) {
        app.root->showCouldNotOpenFileAlert();
        return "open: the file cannot be read: " + path;
    }
    // The panel's download question: a file shown on a page already comes without its bytes.
    if (app.root->pageShowingFile(file)) {
        // No bytes are passed, as the page already has the file; the download below is skipped.
        app.root->handleOpenFile(file, std::nullopt, mode, 0);
        app.settle();
        return std::nullopt;
    }
    std::optional<ns::Data> bytes;
    // Still true from the info request; without the reset the wait for the download would end at
    // once.
    answered = false;
    file->downloadContentsWithSuccessBlock_andFailureBlock(
        [&](const ns::Data& data) {
            // An optional tells an empty file, which has data of length zero, from a download that
            // gave nothing.
            bytes = data;
            answered = true;
        },
        [&](const ns::ErrorPtr&) { answered = true; });
    loop.runUntil([&] { return answered; }, 120.0);
    if (!bytes) {
        // The file went away between the choice and the read: no page, no document.
        app.root->showCouldNotOpenFileAlert();
        return "open: the file cannot be read: " + path;
    }
    const auto pagesBefore = describeCurrentPage(app).pages;
    app.root->handleOpenFile(file, bytes, mode, 0);
    app.settle();
    // Either sign is enough: a changed page count or a page showing the file. With 3 pages before
    // and after and none showing it, the open has failed.
    if (describeCurrentPage(app).pages == pagesBefore && !app.root->pageShowingFile(file)) return "open: the file could not be opened: " + path;
    return std::nullopt;
}

}  // namespace velmora
