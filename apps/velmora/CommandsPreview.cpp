// "velmora preview FILE [--json]": shows FILE (a file of the home's
// Documents, else a path, copied into a temporary folder of Documents for
// the run) on a preview page, as the app shows a document it cannot edit:
// on a temporary page of the home's document store, linked to the local
// storage, in a window of the headless UI, with the loads run to rest. Prints
// the kind the page chose (pdf, note, epub, local, media, image, failed), the
// loaded address, the number of frames and, when the page could not show the
// document, the info panel's lines. Nothing is saved in the store; a book's
// unpacked folder and the temporary copy are removed before the command ends.
#include "apps/velmora/DocumentStore.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/LocalItems.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Formats/EPUB/VLNEpubPreviewReader.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/UI/Window.hpp"
#include "Platform/Web/WebViewDriver.hpp"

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
};

// The preview page is the page on screen for the whole run.
class PreviewPageServices : public VLNPageServices {
public:
    VLNDocumentViewController* current = nullptr;
    VLNDocumentViewController* getCurrentDocumentViewController() override { return current; }
};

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
    std::string path = options.file;
    const ns::String inDocuments = ns::Sandbox::documentsPath().stringByAppendingPathComponent(ns::String(options.file));
    if (ns::FileManager::defaultManager().fileExistsAtPath(inDocuments)) path = inDocuments.UTF8String();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return fail("cannot read " + path);

    // The page's delays (border removal, retries) run on a virtual clock.
    auto clock = std::make_shared<ns::VirtualClock>();
    clock->setElapsed(ns::Clock::current().monotonicNow());
    ns::Clock::setCurrent(clock);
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
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto page = VLNWebKitDocumentViewController::controllerForDocument(document, stored, nullptr, run.context);
    services->current = page.get();
    window->addSubview(page->view());
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    auto web = page->pageWebView();
    wk::WebViewDriver::finishPendingLoads(*web);
    ns::RunLoop::main().advanceBy(1.0);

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
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    // The root removes a book's unpacked folder when its page closes.
    if (page->pBook) ns::FileManager::defaultManager().removeItemAtPath_error(page->pBook->pLocationFolder, nullptr);
    VLNPageServicesRegistry::setShared(nullptr);

    if (options.asJSON) {
        nlohmann::json out = {{"kind", kind}, {"url", url}, {"frames", frames}, {"failed", page->pFailedToPreviewDocument}};
        out["info"] = page->pFailedToPreviewDocument ? infoLines : nlohmann::json(nullptr);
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
    auto* preview = app.add_subcommand("preview", "Show a document on the read-only preview page and report how it loaded");
    preview->add_option("FILE", options.file, "The document: a file of Documents, else a path")->required();
    preview->add_flag("--json", options.asJSON, "Print {kind, url, frames, failed, info} as JSON");
    preview->callback([&context] { context.action = [] { return previewCommand(options); }; });
}

CommandGroup group("preview", registerPreviewCommands);

}  // namespace

}  // namespace velmora
