// "velmora sync [--json]": one app run that writes every storage-bound page
// back: a page with unsaved text ends its editing as the user would (the
// file is checked, then uploaded, or left alone when it changed or went
// away); a page without asks its storage whether the file is still as it
// was. One line a page: "N: NAME uploaded|unchanged|modified-remotely|
// deleted|failed: MESSAGE"; alerts the app raises are answered Cancel, so
// nothing is overwritten. Exit 0, 2 when a file changed or went away, 1 on
// failures.
//
// "velmora saveas PAGE PATH [--storage local|icloud] [--overwrite] [--json]":
// Save As of that page's document through the root screen; the app's save
// panel is walked to PATH by steps (refused when it leads out of the
// storage; the panel's overwrite question is answered Cancel without
// --overwrite). Prints "PAGE -> storage:/PATH".
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/SavePanelAnswer.hpp"
#include "App/LocalItems.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Services/UbiquityContainer.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

// How long a check or an upload may take before the page counts as failed.
constexpr double cAnswerSeconds = 120.0;
// The deleted-file alert comes this much after the check.
constexpr double cAlertWait = 2.0;

std::string storageName(const std::optional<ns::String>& type) {
    if (type == DXStorageTypeLocal) return "local";
    if (type == DXStorageTypeICloud) return "icloud";
    auto name = type ? DXDockra::sharedKit()->shortNameForStorageType(*type) : std::nullopt;
    return name ? name->lowercaseString().UTF8String() : "storage";
}

std::string locationOf(const DXFile& file) {
    std::string path = file.pHumanRedablePath().value_or(file.pName().value_or(ns::String())).UTF8String();
    if (!path.empty() && path[0] == '/') path.erase(0, 1);
    return storageName(file.pStorageType()) + ":/" + path;
}

// Every alert on screen answered with its cancel button.
void cancelAlerts() {
    for (const auto& shown : NYXAlertView::visibleAlertViews())
        if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) alert->dismissWithClickedButtonIndex_animated(0, false);
}

struct SyncRow {
    ns::Integer page = 0;
    std::string name, path, result, error;
};

// Watches one remote document's check and upload.
class RemoteWatch {
public:
    explicit RemoteWatch(const VLNRemoteDocumentPtr& remote) {
        auto& center = ns::NotificationCenter::defaultCenter();
        checked_ = center.addObserverForName_object_usingBlock(VLNRemoteDocumentFinishedRemoteStatusCheckNotification, ns::Id(remote),
                                                               [this](const ns::Notification&) { checks_ = true; });
        uploaded_ = center.addObserverForName_object_usingBlock(VLNRemoteDocumentFinishedContentsUploadNotification, ns::Id(remote),
                                                                [this](const ns::Notification& n) {
                                                                    uploads_ = true;
                                                                    uploadError_ = n.userInfo().objectForKey(VLNRemoteDocumentNotificationKeyError).objectAs<ns::Error>();
                                                                });
    }
    ~RemoteWatch() {
        ns::NotificationCenter::defaultCenter().removeObserver(checked_);
        ns::NotificationCenter::defaultCenter().removeObserver(uploaded_);
    }
    bool checks_ = false;
    bool uploads_ = false;
    ns::ErrorPtr uploadError_;

private:
    ns::ObjectPtr checked_, uploaded_;
};

SyncRow syncPage(AppSession& app, const VLNPagePtr& page, const VLNRemoteDocumentPtr& remote) {
    auto& loop = ns::RunLoop::main();
    auto document = page->pDocument();
    SyncRow row{page->pIndex().value_or(0), document->pDisplayName().UTF8String(), "", "", ""};
    if (auto file = remote->pRemoteFile()) row.path = locationOf(*file);
    const bool dirty = remote->pDirty();
    // The storage is asked now, whatever an earlier check found a moment ago.
    remote->setPRemoteStatusCheckDate(std::nullopt);
    RemoteWatch watch(remote);
    if (dirty) {
        app.root->manuallyScrollToPage(page, false);
        app.settle();
        auto text = app.root->pCurrentTextDocumentViewController();
        if (!text || text->pPage != page) return {row.page, row.name, row.path, "failed", "the page shows no editable text"};
        text->finishEditing();
    } else {
        remote->checkRemoteStatusWithCompletion(nullptr);
    }
    loop.runUntil([&] { return watch.checks_; }, cAnswerSeconds);
    const ns::Integer status = remote->pRemoteStatus();
    if (!watch.checks_) {
        row.result = "failed", row.error = "the storage did not answer";
    } else if (status == VLNRemoteDocumentStatusModified) {
        row.result = "modified-remotely";
    } else if (status == VLNRemoteDocumentStatusDeleted) {
        row.result = "deleted";
        if (dirty) loop.runUntil([] { return !NYXAlertView::visibleAlertViews().empty(); }, cAlertWait);
    } else if (status != VLNRemoteDocumentStatusNotModified) {
        auto error = document->pLastError();
        row.result = "failed", row.error = error ? error->localizedDescription().UTF8String() : "the file's state is unknown";
    } else if (!dirty) {
        row.result = "unchanged";
    } else {
        loop.runUntil([&] { return watch.uploads_; }, cAnswerSeconds);
        if (watch.uploads_ && !watch.uploadError_)
            row.result = "uploaded";
        else
            row.result = "failed", row.error = watch.uploadError_ ? watch.uploadError_->localizedDescription().UTF8String() : "the upload did not end";
    }
    cancelAlerts();
    app.settle();
    return row;
}

int sync(AppSession& app, bool json) {
    std::vector<SyncRow> rows;
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(app.delegate->managedObjectContext()).value_or(std::vector<VLNPagePtr>{})) {
        auto document = page->pDocument();
        auto remote = document ? document->pRemoteDocument() : nullptr;
        if (!remote || page->pIsEmptyPage()) continue;
        rows.push_back(syncPage(app, page, remote));
    }
    int status = 0;
    nlohmann::json out = nlohmann::json::array();
    for (const auto& row : rows) {
        if (row.result == "failed") status = 1;
        if ((row.result == "deleted" || row.result == "modified-remotely") && status == 0) status = 2;
        if (json) {
            out.push_back({{"page", row.page}, {"name", row.name}, {"path", row.path}, {"result", row.result}, {"error", row.error}});
            continue;
        }
        std::cout << row.page << ": " << shownName(row.name) << " " << row.result;
        if (!row.error.empty()) std::cout << ": " << shownName(row.error);
        std::cout << "\n";
    }
    if (json) std::cout << out.dump(2) << "\n";
    return status;
}

struct SaveAsOptions {
    ns::Integer page = 0;
    std::string path;
    std::string storage = "local";
    bool overwrite = false;
    bool json = false;
};

int saveAs(AppSession& app, const SaveAsOptions& options) {
    VLNPagePtr page;
    for (const auto& each : VLNPage::fetchAllFromManagedObjectContext(app.delegate->managedObjectContext()).value_or(std::vector<VLNPagePtr>{}))
        if (!each->pIsEmptyPage() && each->pIndex() == options.page) page = each;
    auto document = page ? page->pDocument() : nullptr;
    if (!document) return fail("saveas: no page " + std::to_string(options.page));
    const bool cloud = options.storage == "icloud";
    auto inside = pathInsideStorage(options.path);
    if (!inside || inside->isEmpty()) return fail("saveas: the path leads out of the storage: " + options.path);
    if (cloud && inside->containsString(u"/")) return fail("saveas: the iCloud storage has no folders: " + options.path);
    if (cloud && !svc::UbiquityContainer::documentsURL()) return fail("saveas: no iCloud account is signed in (velmora icloud signin)");
    const ns::String parent = inside->stringByDeletingLastPathComponent();
    if (!cloud && !parent.isEmpty() && !isFolder(parent)) return fail("saveas: no such folder: " + parent.UTF8String());

    // The page is shown and its editing ends (its text goes into the store) before the panel comes up.
    app.root->manuallyScrollToPage(page, false);
    app.settle();
    if (auto text = app.root->pCurrentTextDocumentViewController(); text && text->pPage == page) text->finishEditingAndNotifyCallback(false);
    const ns::String source = document->pSourceFileName().value_or(document->pDisplayName());
    const ns::String extension = source.pathExtension();
    struct Answer {
        DXFilePtr file;
        bool given = false;
    };
    auto answer = std::make_shared<Answer>();
    app.root->saveDocument_withName_extension_completion(document, source.stringByDeletingPathExtension(),
                                                         extension.isEmpty() ? std::nullopt : std::optional<ns::String>(extension),
                                                         [answer](const DXFilePtr& file) {
                                                             answer->file = file;
                                                             answer->given = true;
                                                         });
    // The user walks the app's save panel to the folder and types the name.
    SavedThroughPanel written;
    auto problem = answerSavePanel(app, {cloud ? DXStorageTypeICloud : DXStorageTypeLocal, parent, inside->lastPathComponent(), options.overwrite},
                                   written);
    ns::RunLoop::main().runUntil([&] { return answer->given; }, cAnswerSeconds);
    const DXFilePtr saved = answer->file;
    if (!saved) return fail("saveas: " + problem.value_or("nothing was saved"));
    // An untitled page takes only the new names from the root; this command
    // keeps the page open, so it binds the page to the file as well: later
    // edits, sync and close --save then reach the file written here.
    if (!document->isDeleted() && !document->pRemoteDocument()) {
        app.root->createRemoteDocumentWithFile_forDocument(saved->copy(), document);
        document->setPSourceFileName(saved->pName());
        if (!NSManagedObjectContext_NYXAdditions::save(app.delegate->managedObjectContext()))
            return fail("saveas: the file was written but the page could not be bound to it");
    }
    if (auto shown = app.root->pCurrentDocumentViewController()) shown->updatePathLabel();
    if (options.json) {
        std::cout << nlohmann::json{{"page", options.page}, {"name", saved->pName().value_or(ns::String()).UTF8String()},
                                    {"path", locationOf(*saved)}}
                         .dump(2)
                  << "\n";
        return 0;
    }
    std::cout << options.page << " -> " << locationOf(*saved) << "\n";
    return 0;
}

void registerSavingCommands(CLI::App& app, HostContext& context) {
    static bool syncJson = false;
    auto* syncCommand = app.add_subcommand("sync", "Run the app once and write every storage-bound page back to its file");
    syncCommand->add_flag("--json", syncJson, "Print the pages' results as JSON");
    static std::string syncCaFile;
    syncCommand->add_option("--cacert", syncCaFile, "Server storages: trust the certificate authorities of this PEM file instead of the system's")
        ->check(CLI::ExistingFile);
    syncCommand->callback([&context] {
        context.action = [&context] {
            AppRunManner manner;
            manner.caFile = syncCaFile;
            return runApp(context.credentials, [](AppSession& session) { return sync(session, syncJson); }, manner);
        };
    });

    static SaveAsOptions options;
    auto* saveas = app.add_subcommand("saveas", "Save a page's document as a new file and bind the page to it");
    saveas->add_option("PAGE", options.page, "The page's index (as launch lists it)")->required();
    saveas->add_option("PATH", options.path, "The new file's path in the storage (the document's extension is added when missing)")->required();
    saveas->add_option("--storage", options.storage, "local (Documents) or icloud (the cloud container)")
        ->check(CLI::IsMember({"local", "icloud"}));
    saveas->add_flag("--overwrite", options.overwrite, "Replace an existing file of that name");
    saveas->add_flag("--json", options.json, "Print the result as JSON");
    saveas->callback([&context] {
        context.action = [&context] { return runApp(context.credentials, [](AppSession& session) { return saveAs(session, options); }); };
    });
}

CommandGroup savingCommandsGroup("sync", registerSavingCommands);

}  // namespace

}  // namespace velmora
