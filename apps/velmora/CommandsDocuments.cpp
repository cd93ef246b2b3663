// "velmora doc backups": the files of Documents/"Auto-Backups" and the
// document owning each; files no document claims are shown as orphans.
#include "App/DocumentStore.hpp"
#include "apps/velmora/Host.hpp"

#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"

#include <iostream>
#include <map>
#include <memory>

namespace velmora {

namespace {

// Matches the files in the backup folder with the documents that claim them and prints the result.
// listBackups first indexes the store's documents by relative path, then looks each file up in
// that index and collects one row per file. Both output forms are made from these rows, so they
// agree on owners and orphans. The store has to open first; otherwise the command ends with the
// reason.
struct DocumentArguments {
    bool json = false;
};

int listBackups(const DocumentArguments& args) {
    std::string failure;
    auto context = openDocumentStore(&failure);
    if (!context) return fail(failure);
    std::map<ns::String, VLNDocumentPtr> owners;
    // Documents without a relative path are left out, and if two share a path the later one wins.
    // A fetch without a result leaves the index empty, so each file counts as an orphan.
    for (const auto& document : VLNDocument::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNDocumentPtr>{}))
        if (auto relative = document->pRelativePath()) owners[*relative] = document;
    const auto names =
        ns::FileManager::defaultManager().contentsOfDirectoryAtPath_error(VLNDocument::backupFolderPath(), nullptr).value_or(std::vector<ns::String>{});
    ns::Array rows;
    for (const ns::String& name : names) {
        // The lookup is an exact match, so the name needs the same folder prefix that the
        // documents' relative paths carry.
        const ns::String relative = cVLNDocumentBackupFolderName.stringByAppendingPathComponent(name);
        ns::Dictionary row{{"path", ns::Id(relative)}};
        auto owner = owners.find(relative);
        if (owner == owners.end()) {
            row.setObject_forKey(ns::Id(true), "orphan");
        } else {
            auto page = owner->second->pPage();
            row.setObject_forKey(ns::Id(false), "orphan");
            row.setObject_forKey(ns::Id(owner->second->pDisplayName()), "document");
            // A document without a page gets a nil value, printed as closed below; a page without
            // an index counts as 0.
            row.setObject_forKey(page ? ns::Id(page->pIndex().value_or(0)) : ns::Id(), "page");
        }
        rows.push_back(ns::Id(row));
    }
    if (args.json) {
        std::cout << ns::JSONTextFromPropertyList(ns::Id(rows), true).value_or("[]") << "\n";
        return 0;
    }
    for (const ns::Id& row : rows) {
        const ns::Dictionary& fields = *row.dictionary();
        std::cout << shownName(fields.objectForKey("path").description().UTF8String()) << "\t";
        if (fields.objectForKey("orphan").boolValue()) {
            std::cout << "orphan\n";
            // Orphan rows have no document or page entry, so the line must end here.
            continue;
        }
        const ns::Id page = fields.objectForKey("page");
        std::cout << shownName(fields.objectForKey("document").description().UTF8String()) << "\t"
                  << (page.isNil() ? std::string("closed") : "page " + page.description().UTF8String()) << "\n";
    }
    return 0;
}

void registerDocumentCommands(CLI::App& app, HostContext& context) {
    auto args = std::make_shared<DocumentArguments>();
    auto* doc = app.add_subcommand("doc", "Documents of the document store");
    doc->require_subcommand(1);
    auto* backups = doc->add_subcommand("backups", "List the backup copies in Auto-Backups and the document owning each");
    backups->add_flag("--json", args->json, "Print JSON");
    backups->callback([&context, args] { context.action = [args] { return listBackups(*args); }; });
}

CommandGroup documentCommandsGroup("doc", registerDocumentCommands);

}  // namespace

}  // namespace velmora
