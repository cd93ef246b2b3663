// "velmora preview FILE [--json]": shows FILE (a file of the home's
// Documents, else a path, copied into a temporary folder of Documents for
// the run) on a preview page, as the app shows a document it cannot edit:
// on a temporary page of the home's document store, linked to the local
// storage, in a window of the headless UI, with the loads run to rest. Prints
// the kind the page chose (pdf, note, epub, local, media, image, failed), the
// loaded address, the number of frames and, when the page could not show the
// document, the info panel's lines. Nothing is saved in the store; a book's
// unpacked folder and the temporary copy are removed before the command ends.
//
// "--steps S" works the page after it loaded (tap-link, jump-back, rotate,
// scroll and the other verbs of the step language); "--json" then also
// reports the scroll offset, the zoom, the jump-back history and where links
// went (the in-app browser, other apps). "velmora preview --start
// [--language DE] [--server URL]" shows the start page of the program's
// resources and reports whether the server's online copy replaced it; with
// no server reachable it stays on the built-in page and still exits 0.
#include "App/DocumentStore.hpp"
#include "apps/velmora/Host.hpp"
#include "App/LocalItems.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Pages/VLNPreviewSteps.hpp"
#include "Editor/Pages/VLNStartPageDocumentViewController.hpp"
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Formats/EPUB/VLNEpubPreviewReader.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/OpenURLService.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/Window.hpp"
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

// The preview page is the page on screen for the whole run; the addresses
// shown in the in-app browser are kept for the report.
class PreviewPageServices : public VLNPageServices {
public:
    VLNDocumentViewController* current = nullptr;
    std::vector<std::string> browser;
    VLNDocumentViewController* getCurrentDocumentViewController() override { return current; }
    void showSafariControllerWithURL_alternativeURL_reopenKeyboard(const ns::URLPtr& url, const ns::URLPtr&, bool) override {
        if (url) browser.push_back(url->absoluteString().UTF8String());
    }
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
nlohmann::json navigationJSON(VLNWebKitDocumentViewController& page, const PreviewPageServices& services) {
    nlohmann::json out = nlohmann::json::object();
    auto web = page.pageWebView();
    auto scroll = web ? web->scrollView() : nullptr;
    out["offset"] = {{"x", scroll ? scroll->contentOffset().x : 0}, {"y", scroll ? scroll->contentOffset().y : 0}};
    out["zoom"] = scroll ? scroll->zoomScale() : 1.0;
    out["history"] = nlohmann::json::array();
    for (float y : page.pScrollHistory) out["history"].push_back(y);
    out["browser"] = services.browser;
    out["opened"] = nlohmann::json::array();
    for (const auto& opened : ui::OpenURLService::shared().openedURLs()) out["opened"].push_back(opened.UTF8String());
    return out;
}

// Shows the page in a window of its own, as the page on screen.
void showPage(const VLNWebKitDocumentViewControllerPtr& page, PreviewPageServices& services) {
    static std::shared_ptr<ui::Window> window;
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    services.current = page.get();
    window->addSubview(page->view());
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    settle(*page);
}

void usePreviewClock() {
    // The page's delays (border removal, retries, the restore) run on a virtual clock.
    auto clock = std::make_shared<ns::VirtualClock>();
    clock->setElapsed(ns::Clock::current().monotonicNow());
    ns::Clock::setCurrent(clock);
}

int startPageCommand(const PreviewOptions& options) {
    if (!options.language.empty()) {
        if (options.language.size() > 8 || options.language.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos)
            return fail("--language needs a language code such as DE or EN");
        ns::Bundle::setPreferredLanguages({ns::String(options.language).lowercaseString()});
    }
    if (!options.server.empty()) {
        auto url = ns::URL::URLWithString(ns::String(options.server));
        const ns::String scheme = url && url->scheme() ? url->scheme()->lowercaseString() : ns::String();
        if (!url || (scheme != u"http" && scheme != u"https") || !url->host()) return fail("--server needs an http or https address");
        VLNStartPageDocumentViewController::setStartPageServerBaseAddress(ns::String(options.server));
    }
    auto shown = std::make_shared<VLNWebKitDocumentViewControllerPtr>();
    std::string problem;
    auto script = readPreviewSteps(options.steps, shown, &problem);
    if (!script) return fail(problem);
    usePreviewClock();
    initializeDataIfNeeded();
    auto services = std::make_shared<PreviewPageServices>();
    VLNPageServicesRegistry::setShared(services);
    auto page = VLNStartPageDocumentViewController::controllerForDocument(nullptr, nullptr, nullptr, nullptr);
    *shown = page;
    showPage(page, *services);
    if (auto failed = runPreviewSteps(*script, *page)) {
        VLNPageServicesRegistry::setShared(nullptr);
        return fail(*failed);
    }
    auto web = page->pageWebView();
    const std::string url = web && web->request() && web->request()->URL() ? web->request()->URL()->absoluteString().UTF8String() : "";
    const std::string file = web && web->request() && web->request()->URL() ? web->request()->URL()->lastPathComponent().UTF8String() : "";
    auto label = page->pPathLabel.lock();
    const std::string title = label ? label->text().value_or(u"").UTF8String() : "";
    nlohmann::json out = navigationJSON(*page, *services);
    VLNPageServicesRegistry::setShared(nullptr);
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

// Cleans up what the run made, whatever way it ends.
struct PreviewRun {
    cd::ContextPtr context;
    std::optional<ns::String> copyFolder;
    ~PreviewRun() {
        if (context) context->rollback();
        if (copyFolder) ns::FileManager::defaultManager().removeItemAtPath_error(*copyFolder, nullptr);
    }
};

int previewCommand(const PreviewOptions& options) {
    if (options.start) return startPageCommand(options);
    if (options.file.empty()) return fail("preview needs a FILE or --start");
    std::string path = options.file;
    const ns::String inDocuments = ns::Sandbox::documentsPath().stringByAppendingPathComponent(ns::String(options.file));
    if (ns::FileManager::defaultManager().fileExistsAtPath(inDocuments)) path = inDocuments.UTF8String();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return fail("cannot read " + path);

    auto previewed = std::make_shared<VLNWebKitDocumentViewControllerPtr>();
    std::string problem;
    auto script = readPreviewSteps(options.steps, previewed, &problem);
    if (!script) return fail(problem);
    usePreviewClock();
    VLNEpubPreviewReader::registerAsReader();

    PreviewRun run;
    std::string failure;
    initializeDataIfNeeded();
    run.context = openDocumentStore(&failure);
    if (!run.context) return fail(failure);
    auto relative = pathInDocuments(path);
    const ns::String name = ns::String(path).lastPathComponent();
    if (!relative) {
        // A file elsewhere is previewed from a copy in Documents, as an imported file would be.
        std::string folder = std::string(ns::Sandbox::documentsPath().UTF8String()) + "/.velmora-preview-XXXXXX";
        if (!::mkdtemp(folder.data())) return fail("no temporary folder in Documents");
        run.copyFolder = ns::String(folder);
        if (!ns::FileManager::defaultManager().copyItemAtPath_toPath_error(ns::String(path), run.copyFolder->stringByAppendingPathComponent(name), nullptr))
            return fail("cannot read " + path);
        relative = relativePath(folder.substr(std::string(ns::Sandbox::documentsPath().UTF8String()).size() + 1) + "/" + name.UTF8String());
    }
    DXFilePtr file;
    bool answered = false;
    fileAt(*relative)->loadInfoWithCompletion([&](const DXFilePtr& fresh, const ns::ErrorPtr&) {
        file = fresh;
        answered = true;
    });
    ns::RunLoop::main().runUntil([&] { return answered; }, 600.0);
    if (!file) return fail("cannot read " + path);

    auto document = VLNDocument::insertIntoManagedObjectContext(run.context);
    auto remote = VLNRemoteDocument::insertIntoManagedObjectContext(run.context);
    remote->setPRemoteFile(file);
    remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
    remote->setPRemoteStatusCheckDate(ns::Date::now());
    document->setPRemoteDocument(remote);
    document->setPRelativePath(*relative);
    document->setPName(name);
    auto stored = VLNPage::insertNextPageIntoManagedObjectContext(run.context);
    stored->setPDocument(document);

    auto services = std::make_shared<PreviewPageServices>();
    VLNPageServicesRegistry::setShared(services);
    auto page = VLNWebKitDocumentViewController::controllerForDocument(document, stored, nullptr, run.context);
    *previewed = page;
    showPage(page, *services);
    auto web = page->pageWebView();
    std::optional<std::string> stepFailure = runPreviewSteps(*script, *page);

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
    nlohmann::json navigation = navigationJSON(*page, *services);
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    // The root removes a book's unpacked folder when its page closes.
    if (page->pBook) ns::FileManager::defaultManager().removeItemAtPath_error(page->pBook->pLocationFolder, nullptr);
    VLNPageServicesRegistry::setShared(nullptr);
    if (stepFailure) return fail(*stepFailure);

    if (options.asJSON) {
        nlohmann::json out = {{"kind", kind}, {"url", url}, {"frames", frames}, {"failed", page->pFailedToPreviewDocument}};
        out["info"] = page->pFailedToPreviewDocument ? infoLines : nlohmann::json(nullptr);
        out.update(navigation);
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    std::cout << "kind: " << kind << "\nurl: " << url << "\nframes: " << frames << "\n";
    if (page->pFailedToPreviewDocument)
        for (const char* key : {"title", "storage", "path", "created", "modified", "size"})
            std::cout << key << ": " << infoLines[key].get<std::string>() << "\n";
    return 0;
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
    preview->callback([&context] { context.action = [] { return previewCommand(options); }; });
}

CommandGroup previewCommandsGroup("preview", registerPreviewCommands);

}  // namespace

}  // namespace velmora
