// One app run over the home folder: the assembled app, launched, driven, and
// sent to the background.
#include "App/AppRun.hpp"

#include "App/AppAssembly.hpp"
#include "App/AppStart.hpp"
#include "App/CloudStorages.hpp"
#include "App/LocalItems.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileLock.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/MissingTexts.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/UI/AlertController.hpp"
#include "Platform/UI/AlertView.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/BackgroundTasks.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

namespace velmora {

namespace {

// The background task gets this long on the run loop's clock before it expires.
constexpr double cBackgroundGrace = 30.0;
// The longest an opened file's import may take before the open counts as failed.
constexpr double cConversionWait = 120.0;
// The longest the app may take to settle, or a store to answer, before the
// command goes on without it.
constexpr double cAnswerWait = 120.0;

std::string storageName(const std::optional<ns::String>& type) {
    if (!type) return "";
    std::string name = type->UTF8String();
    const std::string prefix = "DXStorageType";
    if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

void AppSession::settle() {
    auto& loop = ns::RunLoop::main();
    // A page change has settled when the pager is done and the root takes
    // touches again (0.1 s after the change ends, at most 2 s after it began).
    auto settled = [&] {
        if (root->pPageViewController && root->pPageViewController->pendingUpdates() != 0) return false;
        return !root->isViewLoaded() || root->view()->isUserInteractionEnabled();
    };
    for (int round = 0; round < 4; ++round) {
        loop.runUntil(settled, cAnswerWait);
        loop.runUntilIdle();
    }
}

std::optional<std::string> runAppSession(const std::string& credentialsPath, const std::function<int(AppSession&)>& command,
                                         int& status, AppRunManner manner) {
    // One run per home: the lock is the process's until the run ends.
    ns::FileLock lock(ns::Sandbox::libraryPath().stringByAppendingPathComponent(u"velmora.lock"),
                      manner.busyHome == AppRunManner::BusyHome::Wait ? ns::FileLock::Busy::Wait : ns::FileLock::Busy::Refuse);
    if (!lock.held()) return "another app run is using this home (Library/velmora.lock)";
    if (auto problem = prepareAppRun(credentialsPath)) return problem;

    AppSession app;
    app.delegate = sharedAppDelegate();
    app.root = std::make_shared<VLNRootViewController>();
    assembleApp(app.delegate, app.root, std::make_shared<ui::Window>());
    app.delegate->pHooks.storageLibraryOptions = [endpoints = app.delegate->pHooks.storageLibraryOptions, caFile = manner.caFile,
                                                  chosen = manner.storageOptions](ns::Dictionary& options, const sec::ServiceSettings& settings) {
        // The run's own choices first: the settings' endpoints fill in only what they leave out.
        for (const auto& [key, value] : chosen) options.setObject_forKey(value, key);
        if (endpoints) endpoints(options, settings);
        addCertificateAuthorities(options, caFile);
    };
    if (!manner.onlineDictionaryAddress.empty()) useOnlineDictionaryAt(manner.onlineDictionaryAddress);
    if (!manner.startPageAddress.empty()) useStartPageServerAt(manner.startPageAddress);
    // Whichever way the run ends (a store that cannot be opened included),
    // the shared bar and menu go with it, before the process's exit.
    struct Disassembly {
        ~Disassembly() { disassembleApp(); }
    } disassembly;

    auto& application = ui::Application::sharedApplication();
    application.setDelegate(app.delegate);
    application.launchWithOptions();
    auto& loop = ns::RunLoop::main();
    loop.runUntil([&] { return application.applicationState() == ui::ApplicationState::Active; }, 60.0);
    if (!app.root->pIsInitialized) {
        // The store could not be opened: the try-again alert is up and the file stays as it is.
        const std::string reason = app.delegate->pStoreFailure();
        return reason.empty() ? "the document store cannot be opened" : reason;
    }
    app.settle();

    // The lock is in force from the start when it is due, before its screen
    // is up: nothing behind it runs, and leaving below keeps it locked.
    std::optional<std::string> refusal;
    if (manner.whileLocked == AppRunManner::WhileLocked::Refuse && VLNLockScreenController::getInstance()->isLocked()) {
        refusal = cLockedRefusal;
        status = 1;
    } else {
        status = command(app);
    }

    app.settle();
    if (manner.ending == AppRunManner::Ending::EntersBackground) {
        application.resignActive();
        application.enterBackground();
        loop.runUntil([&] { return application.applicationState() == ui::ApplicationState::Background; }, 60.0);
        auto& tasks = ui::BackgroundTasks::shared();
        if (!loop.runUntil([&] { return tasks.runningCount() == 0; }, cBackgroundGrace)) tasks.expireAll();
    }
    if (auto context = app.delegate->managedObjectContext()) {
        ns::ErrorPtr error;
        // What the store refused to the end is lost with the run: never an ending that looks like success.
        if (!NSManagedObjectContext_NYXAdditions::save(context, &error) && context->hasChanges() && !refusal)
            return unsavedRunMessage(error);
    }
    return refusal;
}

std::string unsavedRunMessage(const ns::ErrorPtr& error) {
    return "the changes of this run could not be saved (" +
           (error ? error->localizedDescription().UTF8String() : std::string("unknown error")) +
           "): the document store keeps what its last successful save wrote";
}

std::optional<std::string> refusalWhileLockIsDue() {
    startSettings();
    if (VLNLockScreenController::getInstance()->lockIsDue()) return std::string(cLockedRefusal);
    return std::nullopt;
}

namespace {

// The pages shown in the page view (the blank page not counted).
ns::Integer countPages(AppSession& app) {
    ns::Integer pages = 0;
    for (const auto& each : VLNPage::fetchAllFromManagedObjectContext(app.delegate->managedObjectContext()).value_or(std::vector<VLNPagePtr>{}))
        if (!each->pIsEmptyPage()) ++pages;
    return pages;
}

}  // namespace

PageReport describeCurrentPage(AppSession& app) {
    PageReport report;
    auto page = app.root->currentPage();
    report.pages = countPages(app);
    report.index = page ? page->pIndex().value_or(0) : 0;
    auto shown = app.root->pCurrentDocumentViewController();
    report.kind = shown ? VLNPageControllerFactory::kindOf(*shown) : "empty";
    auto document = page ? page->pDocument() : nullptr;
    if (document) {
        report.name = document->pDisplayName().UTF8String();
        auto remote = document->pRemoteDocument();
        auto file = remote ? remote->pRemoteFile() : nullptr;
        if (file) {
            report.storage = storageName(file->pStorageType());
            report.path = file->pPath().value_or(ns::String()).UTF8String();
        }
    }
    if (auto text = std::dynamic_pointer_cast<VLNTextDocumentViewController>(shown); text && text->pTextView) {
        // Read in place: a long text is not copied as UTF-16 only to be made UTF-8.
        report.text = text->pTextView->attributedText().string().UTF8String();
        report.styled = text->pTextView->isStyledText();
        report.hasText = !report.text.empty();
    }
    return report;
}

std::vector<std::string> alertsOnScreen() {
    std::vector<std::string> lines;
    for (const auto& shown : ui::Application::sharedApplication().shownAlerts()) {
        if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(shown)) {
            std::string line = alert->title().value_or(ns::String()).UTF8String();
            if (auto message = alert->message()) line += ": " + message->UTF8String();
            lines.push_back(ns::noteKeysShownIn(line));
        } else if (auto controller = std::dynamic_pointer_cast<ui::AlertController>(shown)) {
            std::string line = controller->title().UTF8String();
            if (auto message = controller->message()) line += ": " + message->UTF8String();
            lines.push_back(ns::noteKeysShownIn(line));
        }
    }
    return lines;
}

std::optional<ns::String> pathInsideStorage(const std::string& path) {
    if (!path.empty() && path[0] == '/') return std::nullopt;
    if (path.find('\0') != std::string::npos) return std::nullopt;
    std::vector<ns::String> parts;
    for (const auto& part : ns::String(path).precomposedStringWithCanonicalMapping().componentsSeparatedByString(u"/")) {
        if (part.isEmpty() || part == u".") continue;
        if (part != u"..") {
            parts.push_back(part);
            continue;
        }
        if (parts.empty()) return std::nullopt;
        parts.pop_back();
    }
    ns::String normalised;
    for (const auto& part : parts) normalised = normalised.isEmpty() ? part : normalised.stringByAppendingString(u"/").stringByAppendingString(part);
    return normalised;
}

ns::Integer offeredOpenMode(const std::string& path) {
    const ns::String extension = ns::String(path).pathExtension();
    if (VLNRootViewController::canEditFileWithExtension(extension)) return VLNOpenFileModeEditOriginalFile;
    if (VLNRootViewController::canImportFileWithExtension(extension)) return VLNOpenFileModeImport;
    return VLNOpenFileModePreview;
}

std::optional<std::string> openInApp(AppSession& app, const std::string& path, ns::Integer mode) {
    // Paths leading out of Documents are refused before anything is read;
    // "." and ".." are resolved, so a/../x.txt is the file x.txt.
    auto normalised = pathInsideStorage(path);
    if (!normalised) return "open: the path leads out of Documents: " + path;
    const ns::String relative = relativePath(normalised->UTF8String());
    const ns::String full = ns::Sandbox::documentsPath().stringByAppendingPathComponent(relative);
    bool folder = false;
    if (relative.isEmpty() || !ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(full, &folder) || folder)
        return "open: no such file: " + path;
    if ((mode == VLNOpenFileModeEditOriginalFile || mode == VLNOpenFileModeCopy) && offeredOpenMode(path) != VLNOpenFileModeEditOriginalFile)
        return "open: " + path + " is not editable text: import or preview it";

    auto& loop = ns::RunLoop::main();
    DXFilePtr file;
    bool answered = false;
    fileAt(relative)->loadInfoWithCompletion([&](const DXFilePtr& fresh, const ns::ErrorPtr&) {
        file = fresh;
        answered = true;
    });
    loop.runUntil([&] { return answered; }, cAnswerWait);
    if (!file) {
        app.root->showCouldNotOpenFileAlert();
        return "open: the file cannot be read: " + path;
    }
    // The panel's download question: a file shown on a page already comes without its bytes.
    if (app.root->pageShowingFile(file)) {
        app.root->handleOpenFile(file, std::nullopt, mode, 0);
        app.settle();
        return std::nullopt;
    }
    std::optional<ns::Data> bytes;
    answered = false;
    file->downloadContentsWithSuccessBlock_andFailureBlock(
        [&](const ns::Data& data) {
            bytes = data;
            answered = true;
        },
        [&](const ns::ErrorPtr&) { answered = true; });
    loop.runUntil([&] { return answered; }, cAnswerWait);
    if (!bytes) {
        // The file went away between the choice and the read: no page, no document.
        app.root->showCouldNotOpenFileAlert();
        return "open: the file cannot be read: " + path;
    }
    // Counted without the page's text: the wait below asks again and again.
    const auto pagesBefore = countPages(app);
    const auto alertsBefore = ui::Application::sharedApplication().shownAlerts().size();
    app.root->handleOpenFile(file, bytes, mode, 0);
    // The import runs on a worker (a DOCX takes a while): the page comes when
    // it ends, or the "file not readable" alert does.
    auto landed = [&] {
        return countPages(app) != pagesBefore || app.root->pageShowingFile(file) ||
               ui::Application::sharedApplication().shownAlerts().size() > alertsBefore;
    };
    loop.runUntil(landed, cConversionWait);
    app.settle();
    if (countPages(app) == pagesBefore && !app.root->pageShowingFile(file)) return "open: the file could not be opened: " + path;
    return std::nullopt;
}

}  // namespace velmora
