// "velmora preview FILE [--json]": shows FILE (a file of the home's
// Documents, else a path, copied into a temporary folder of Documents for
// the run) on a preview page in an app run, as the open panel hands the app
// a file to preview: on a page of the home's document store linked to the
// local storage, shown by the root, with the loads run to rest. Prints
// the kind the page chose (pdf, note, epub, local, media, image, failed), the
// loaded address, the number of frames and, when the page could not show the
// document, the info panel's lines. Nothing is saved in the store; a book's
// unpacked folder, the temporary copy and the page (when the run made it)
// are removed before the command ends.
//
// "--steps S" works the page after it loaded (tap-link, jump-back, rotate,
// scroll and the other verbs of the step language); "--json" then also
// reports the scroll offset, the zoom, the jump-back history and where links
// went (the in-app browser, other apps). "velmora preview --start
// [--language DE] [--server URL]" shows the start page of the program's
// resources and reports whether the server's online copy replaced it; with
// no server reachable it stays on the built-in page and still exits 0. It is
// the app's own start page (the first page), so it needs one the user has
// not closed. Links to the web open in the root's browser sheet ("browser").
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"

#include "App/LocalItems.hpp"

#include "Editor/Pages/VLNPreviewSteps.hpp"
#include "Editor/Pages/VLNStartPageDocumentViewController.hpp"
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/OpenURLService.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/Web/WebViewDriver.hpp"
#include "apps/velmora/StepFiles.hpp"

#include <nlohmann/json.hpp>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>

namespace velmora {

namespace {

struct PreviewOptions {
    std::string file;
    bool asJSON = false;
    std::string steps;
    bool start = false;
    std::string language;
    std::string server;
};

// The page's loads, delayed steps and the start page's probe, run to rest.
void settle(VLNWebKitDocumentViewController& page) {
    for (int round = 0; round < 3; ++round) {
        if (auto web = page.pageWebView()) wk::WebViewDriver::finishPendingLoads(*web);
        ns::RunLoop::main().runUntil([] { return false; }, 1.0);
    }
}

// Reads the steps and adds the page's verbs first; nil after the message.
std::optional<ui::testing::StepScript> readPreviewSteps(const std::string& source,
                                                         const std::shared_ptr<VLNWebKitDocumentViewControllerPtr>& shown,
                                                         std::string* problem) {
    if (source.empty()) return ui::testing::StepScript();
    auto steps = readSteps(source, problem);
    if (!steps) return std::nullopt;
    // The verb table outlives the command: it must not keep the page alive
    // into the program's end.
    std::weak_ptr<VLNWebKitDocumentViewControllerPtr> holder = shown;
    VLNPreviewSteps::registerStepVerbs([holder]() -> VLNWebKitDocumentViewControllerPtr {
        auto page = holder.lock();
        return page ? *page : nullptr;
    });
    ns::ErrorPtr error;
    auto script = ui::testing::StepScript::read(*steps, &error);
    if (!script) *problem = error->localizedDescription().UTF8String();
    return script;
}

// Runs the steps on the page; the message of the first failing step.
std::optional<std::string> runPreviewSteps(const ui::testing::StepScript& script, VLNWebKitDocumentViewController& page) {
    ui::testing::Driver driver;
    ui::testing::StepSession session(driver);
    ns::ErrorPtr error;
    if (!script.runInSession(session, &error)) return error->localizedDescription().UTF8String();
    settle(page);
    return std::nullopt;
}

// Where the page stands and where its links went.
nlohmann::json navigationJSON(VLNWebKitDocumentViewController& page, const VLNRootViewController& root) {
    nlohmann::json out = nlohmann::json::object();
    auto web = page.pageWebView();
    auto scroll = web ? web->scrollView() : nullptr;
    out["offset"] = {{"x", scroll ? scroll->contentOffset().x : 0}, {"y", scroll ? scroll->contentOffset().y : 0}};
    out["zoom"] = scroll ? scroll->zoomScale() : 1.0;
    out["history"] = nlohmann::json::array();
    for (float y : page.pScrollHistory) out["history"].push_back(y);
    // The root's browser sheet covers the page: one address at most.
    out["browser"] = nlohmann::json::array();
    if (root.pSafariURL) out["browser"].push_back(root.pSafariURL->absoluteString().UTF8String());
    out["opened"] = nlohmann::json::array();
    for (const auto& opened : ui::OpenURLService::shared().openedURLs()) out["opened"].push_back(opened.UTF8String());
    return out;
}

void usePreviewClock() {
    // The page's delays (border removal, retries, the restore) run on a virtual clock.
    auto clock = std::make_shared<ns::VirtualClock>();
    clock->setElapsed(ns::Clock::current().monotonicNow());
    ns::Clock::setCurrent(clock);
}

// The app's start page, brought on screen, worked by the steps and reported.
int startPageInApp(AppSession& app, const PreviewOptions& options, const std::shared_ptr<VLNWebKitDocumentViewControllerPtr>& shown,
                   const ui::testing::StepScript& script) {
    if (!app.root->pStartPageEnabled) return fail("the start page is closed in this home");
    app.root->manuallyScrollToPageWithIndex(0, ui::PageDirection::Reverse, false);
    app.settle();
    auto page = std::dynamic_pointer_cast<VLNStartPageDocumentViewController>(app.root->pCurrentDocumentViewController());
    if (!page) return fail("the start page is not shown");
    *shown = page;
    settle(*page);
    if (auto failed = runPreviewSteps(script, *page)) return fail(*failed);
    auto web = page->pageWebView();
    const std::string url = web && web->request() && web->request()->URL() ? web->request()->URL()->absoluteString().UTF8String() : "";
    const std::string file = web && web->request() && web->request()->URL() ? web->request()->URL()->lastPathComponent().UTF8String() : "";
    auto label = page->pPathLabel.lock();
    const std::string title = label ? label->text().value_or(u"").UTF8String() : "";
    nlohmann::json out = navigationJSON(*page, *app.root);
    out["kind"] = page->pFailedToPreviewDocument ? "failed" : "start";
    out["online"] = page->pShowsOnlineVersion;
    out["page"] = file;
    out["url"] = url;
    out["label"] = title;
    if (options.asJSON) {
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    std::cout << "kind: " << out["kind"].get<std::string>() << "\npage: " << file << "\nonline: " << (page->pShowsOnlineVersion ? "true" : "false")
              << "\nlabel: " << title << "\n";
    return 0;
}

int startPageCommand(const PreviewOptions& options, const std::string& credentials) {
    if (!options.language.empty()) {
        if (options.language.size() > 8 || options.language.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos)
            return fail("--language needs a language code such as DE or EN");
        ns::Bundle::setPreferredLanguages({ns::String(options.language).lowercaseString()});
    }
    if (!options.server.empty()) {
        auto url = ns::URL::URLWithString(ns::String(options.server));
        const ns::String scheme = url && url->scheme() ? url->scheme()->lowercaseString() : ns::String();
        if (!url || (scheme != u"http" && scheme != u"https") || !url->host()) return fail("--server needs an http or https address");
    }
    auto shown = std::make_shared<VLNWebKitDocumentViewControllerPtr>();
    std::string problem;
    auto script = readPreviewSteps(options.steps, shown, &problem);
    if (!script) return fail(problem);
    usePreviewClock();
    AppRunManner manner;
    manner.busyHome = AppRunManner::BusyHome::Wait;
    manner.ending = AppRunManner::Ending::StaysInForeground;
    manner.startPageAddress = options.server;
    return runApp(credentials, [&](AppSession& app) { return startPageInApp(app, options, shown, *script); }, manner);
}

std::string kindOf(const VLNWebKitDocumentViewController& page, const VLNDocument& document) {
    if (page.pFailedToPreviewDocument) return "failed";
    if (page.pIsPDF) return "pdf";
    if (page.pIsEPUB) return "epub";
    if (page.pIsMultimediaFile) return "media";
    const ns::String extension = document.pRelativePath().value_or(u"").pathExtension().lowercaseString();
    const auto& images = VLNWebKitDocumentViewController::imageExtensions();
    if (page.pIsOtherLocalRes && std::find(images.begin(), images.end(), extension) != images.end()) return "image";
    if (page.pIsOtherLocalRes) return "local";
    return "note";
}

// A file from elsewhere is previewed from a copy in Documents, as an
// imported file would be; the copy goes whatever way the run ends.
struct PreviewCopy {
    std::optional<ns::String> folder;
    ~PreviewCopy() {
        if (folder) ns::FileManager::defaultManager().removeItemAtPath_error(*folder, nullptr);
    }
};

// PATH relative to Documents, copying it there first when it lies elsewhere; nil after the message.
std::optional<ns::String> inDocuments(const std::string& path, PreviewCopy& copy) {
    if (auto relative = pathInDocuments(path)) return relative;
    const ns::String name = ns::String(path).lastPathComponent();
    std::string folder = std::string(ns::Sandbox::documentsPath().UTF8String()) + "/.velmora-preview-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        fail("no temporary folder in Documents");
        return std::nullopt;
    }
    copy.folder = ns::String(folder);
    if (!ns::FileManager::defaultManager().copyItemAtPath_toPath_error(ns::String(path), copy.folder->stringByAppendingPathComponent(name), nullptr)) {
        fail("cannot read " + path);
        return std::nullopt;
    }
    return relativePath(folder.substr(std::string(ns::Sandbox::documentsPath().UTF8String()).size() + 1) + "/" + name.UTF8String());
}

std::vector<VLNPagePtr> storedPages(AppSession& app) {
    return VLNPage::fetchAllFromManagedObjectContext(app.delegate->managedObjectContext()).value_or(std::vector<VLNPagePtr>{});
}

// The page the run made for the preview leaves the store with its document,
// once the page shown before it is back on screen; a page that showed the
// file before the run stays.
void closePreviewPage(AppSession& app, VLNWebKitDocumentViewController& page, const VLNPagePtr& stored, const std::vector<VLNPagePtr>& before,
                      const VLNPagePtr& previous) {
    page.beginAppearanceTransition(false, false);
    page.endAppearanceTransition();
    // The root removes a book's unpacked folder when its page closes.
    if (page.pBook) ns::FileManager::defaultManager().removeItemAtPath_error(page.pBook->pLocationFolder, nullptr);
    if (!stored || std::find(before.begin(), before.end(), stored) != before.end()) return;
    if (previous && !previous->isDeleted())
        app.root->showPage(previous, previous->pDocument(), ui::PageDirection::Reverse, false, nullptr);
    else
        app.root->showBlankPageWithDirection(ui::PageDirection::Reverse, false);
    app.settle();
    app.root->clearPageViewControllerCacheForPage(stored);
    app.root->deletePageEntity_andKeepDocumentIfPossible(stored, false);
    app.root->reloadPageViewController();
    app.settle();
}

int previewInApp(AppSession& app, const PreviewOptions& options, const std::string& path,
                 const std::shared_ptr<VLNWebKitDocumentViewControllerPtr>& previewed, const ui::testing::StepScript& script) {
    PreviewCopy copy;
    auto relative = inDocuments(path, copy);
    if (!relative) return 1;
    const auto before = storedPages(app);
    const auto previous = app.root->currentPage();
    if (auto problem = openInApp(app, relative->UTF8String(), VLNOpenFileModePreview)) return fail(*problem);
    auto stored = app.root->currentPage();
    auto document = stored ? stored->pDocument() : nullptr;
    auto page = std::dynamic_pointer_cast<VLNWebKitDocumentViewController>(app.root->pCurrentDocumentViewController());
    if (!page || !document) return fail("the file did not open on a preview page: " + path);
    *previewed = page;
    settle(*page);
    auto web = page->pageWebView();
    std::optional<std::string> stepFailure = runPreviewSteps(script, *page);

    const std::string kind = kindOf(*page, *document);
    auto shown = web->document();
    const std::string url = web->request() && web->request()->URL() ? web->request()->URL()->absoluteString().UTF8String() : "";
    const std::size_t frames = shown ? shown->frames().size() : 0;
    nlohmann::json infoLines = nlohmann::json::object();
    if (page->pFailedToPreviewDocument) {
        auto& info = *page->pDocumentInfoViewController;
        auto text = [](const auto& weak) {
            auto label = weak.lock();
            return label ? label->text().value_or(u"").UTF8String() : std::string();
        };
        infoLines = {{"title", text(info.pTitleLabel)},          {"storage", text(info.pStorageNameLabel)},
                     {"path", text(info.pPathLabel)},            {"created", text(info.pCreationDateLabel)},
                     {"modified", text(info.pModificationDateLabel)}, {"size", text(info.pSizeLabel)}};
    }
    nlohmann::json navigation = navigationJSON(*page, *app.root);
    const bool failed = page->pFailedToPreviewDocument;
    closePreviewPage(app, *page, stored, before, previous);
    if (stepFailure) return fail(*stepFailure);

    if (options.asJSON) {
        nlohmann::json out = {{"kind", kind}, {"url", url}, {"frames", frames}, {"failed", failed}};
        out["info"] = failed ? infoLines : nlohmann::json(nullptr);
        out.update(navigation);
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    std::cout << "kind: " << kind << "\nurl: " << url << "\nframes: " << frames << "\n";
    if (failed)
        for (const char* key : {"title", "storage", "path", "created", "modified", "size"})
            std::cout << key << ": " << infoLines[key].get<std::string>() << "\n";
    return 0;
}

int previewCommand(const PreviewOptions& options, const std::string& credentials) {
    if (options.start) return startPageCommand(options, credentials);
    if (options.file.empty()) return fail("preview needs a FILE or --start");
    std::string path = options.file;
    const ns::String inDocumentsPath = ns::Sandbox::documentsPath().stringByAppendingPathComponent(ns::String(options.file));
    if (ns::FileManager::defaultManager().fileExistsAtPath(inDocumentsPath)) path = inDocumentsPath.UTF8String();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return fail("cannot read " + path);

    auto previewed = std::make_shared<VLNWebKitDocumentViewControllerPtr>();
    std::string problem;
    auto script = readPreviewSteps(options.steps, previewed, &problem);
    if (!script) return fail(problem);
    usePreviewClock();
    // The preview ends as an app quit in the foreground: it changes no document.
    AppRunManner manner;
    manner.busyHome = AppRunManner::BusyHome::Wait;
    manner.ending = AppRunManner::Ending::StaysInForeground;
    return runApp(credentials, [&](AppSession& app) { return previewInApp(app, options, path, previewed, *script); }, manner);
}

void registerPreviewCommands(CLI::App& app, HostContext& context) {
    static PreviewOptions options;
    auto* preview = app.add_subcommand("preview", "Show a document (or the start page) on the read-only preview page and report how it loaded");
    preview->add_option("FILE", options.file, "The document: a file of Documents, else a path");
    preview->add_flag("--json", options.asJSON,
                      "Print {kind, url, frames, failed, info, offset, zoom, history, browser, opened} as JSON "
                      "(the start page: {kind, page, online, label, url, offset, zoom, history, browser, opened})");
    preview->add_option("--steps", options.steps, "File of steps (tap-link, jump-back, rotate, scroll, wait …), or - for stdin");
    preview->add_flag("--start", options.start, "Show the start page instead of a document");
    preview->add_option("--language", options.language, "The interface language of the start page (DE, EN …)");
    preview->add_option("--server", options.server, "The start page server's base address (default: the build setting)");
    preview->callback([&context] { context.action = [&context] { return previewCommand(options, context.credentials); }; });
}

CommandGroup previewCommandsGroup("preview", registerPreviewCommands);

}  // namespace

}  // namespace velmora
