// "velmora recents …" and "velmora favourites …": the storage library's own
// store of recent and favourite items, for files and folders of the local
// storage (paths relative to Documents) and, with --storage, of a cloud
// account (display paths from the account's root, as "velmora storage" takes them).
#include "App/CloudStorages.hpp"
#include "App/DocumentStore.hpp"
#include "apps/velmora/Host.hpp"
#include "App/LocalItems.hpp"
#include "apps/velmora/RemoteStorage.hpp"
#include "apps/velmora/StorageTypeNames.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXLibraryItems.hpp"
#include "Dockra/Core/DXLocalStorage.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <iostream>
#include <memory>

namespace velmora {

namespace {

struct LibraryArguments {
    std::string path;
    std::string storage = "local";  // local, or the account of a cloud storage
    std::string caFile;
    bool json = false;
};

bool isLocal(const LibraryArguments& args) { return args.storage == "local"; }

// The display path as stored: one leading "/", none at the end.
ns::String displayPathOf(const std::string& path) { return ns::String("/").stringByAppendingString(relativePath(path)); }

// The facade with its store open; nil (after an error line) when the store cannot be opened.
DXDockraPtr startLibrary() {
    initializeDataIfNeeded();  // the library store lives where the app's start put it
    auto kit = DXDockra::sharedKit();
    if (!kit->pCoreDataInitialized()) {
        fail("the library store \"Dockra.sqlite\" cannot be opened");
        return nullptr;
    }
    return kit;
}

bool saved(const DXDockraPtr& kit) {
    if (NSManagedObjectContext_NYXAdditions::save(kit->pManagedObjectContext())) return true;
    fail("the library store could not be saved");
    return false;
}

// The item at a path of Documents, which must exist: a folder or a file.
// A path that leaves Documents ("../../etc", a link out of it) is refused
// with the storage's own error, as every item operation refuses it.
ns::Id existingLocalItem(const std::string& path, int& status) {
    const ns::String relative = relativePath(path);
    ns::ErrorPtr outside;
    auto absolute = DXLocalStorageRequest::absolutePath(relative, &outside);
    if (!absolute) {
        status = fail(outside->localizedDescription().UTF8String());
        return {};
    }
    if (relative.isEmpty() || !ns::FileManager::defaultManager().fileExistsAtPath(*absolute)) return {};
    return isFolder(relative) ? ns::Id(folderAt(relative)) : ns::Id(fileAt(relative));
}

// The item the arguments name, which must exist; nil (after the error line) when it does not.
ns::Id existingItem(const LibraryArguments& args, int& status) {
    status = 0;
    if (isLocal(args)) {
        if (!startLibrary()) status = 1;
        return status ? ns::Id() : existingLocalItem(args.path, status);
    }
    ns::Id item;
    status = findRemoteItem(args.storage, args.caFile, args.path, item);
    return item;
}

void print(const ns::Array& rows, bool json) {
    if (json) {
        std::cout << ns::JSONTextFromPropertyList(ns::Id(rows), true).value_or("[]") << "\n";
        return;
    }
    for (const ns::Id& row : rows) {
        const ns::Dictionary& fields = *row.dictionary();
        // Items of a cloud storage are named by storage and display path.
        const auto storage = fields.objectForKey("storage").stringValue().value_or("local");
        const bool local = storage == ns::String("local");
        if (!local) std::cout << storage.UTF8String() << ":";
        std::cout << shownName(fields.objectForKey(local ? "path" : "displayPath").stringValue().value_or("").UTF8String())
                  << (fields.objectForKey("type").stringValue() == ns::String("folder") ? "/" : "") << "\n";
    }
}

// One row of a stored item; entries whose item cannot be read are listed as such.
ns::Dictionary row(const ns::Id& item) {
    if (auto stored = item.objectAs<DXItem>()) {
        ns::Dictionary fields = describe(item);
        fields.removeObjectForKey("size");
        fields.setObject_forKey(ns::Id(ns::String(nameOfType(stored->pStorageType().value_or(DXStorageTypeLocal)))), "storage");
        return fields;
    }
    return ns::Dictionary{{"type", ns::Id("unreadable")}};
}

int listRecents(const LibraryArguments& args) {
    auto kit = startLibrary();
    if (!kit) return 1;
    ns::Array rows;
    for (const auto& entry : kit->fetchRecentItems()) {
        ns::Dictionary fields = row(entry->pItem());
        if (auto date = entry->pDate()) fields.setObject_forKey(ns::Id(date->description()), "date");
        rows.push_back(ns::Id(fields));
    }
    print(rows, args.json);
    return 0;
}

int addRecent(const LibraryArguments& args) {
    int status = 0;
    ns::Id item = existingItem(args, status);
    if (status) return status;
    auto kit = startLibrary();
    if (!kit) return 1;
    auto file = item.objectAs<DXFile>();
    if (!file) return fail((item.isNil() ? "no such file: " : "not a file: ") + args.path);
    kit->addRecentItem(file);
    // The entry is found in memory even when its save failed: unsaved
    // changes left behind are the failure.
    if (kit->pManagedObjectContext()->hasChanges()) return fail("the library store could not be saved");
    return kit->fetchRecentItemsForFile(file).empty() ? fail("the file could not be recorded") : 0;
}

int clearRecents(const LibraryArguments&) {
    auto kit = startLibrary();
    if (!kit) return 1;
    for (const auto& entry : kit->fetchRecentItems()) kit->removeRecentItem(entry);
    return saved(kit) ? 0 : 1;
}

int listFavourites(const LibraryArguments& args) {
    auto kit = startLibrary();
    if (!kit) return 1;
    ns::Array rows;
    for (const auto& entry : kit->fetchFavouriteItems()) {
        ns::Dictionary fields = row(entry->pItem());
        fields.setObject_forKey(ns::Id(entry->pIndex().value_or(0)), "index");
        rows.push_back(ns::Id(fields));
    }
    print(rows, args.json);
    return 0;
}

int addFavourite(const LibraryArguments& args) {
    int status = 0;
    ns::Id item = existingItem(args, status);
    if (status) return status;
    auto kit = startLibrary();
    if (!kit) return 1;
    if (item.isNil()) return fail("no such file or folder: " + args.path);
    if (!kit->fetchFavouriteItemsForItem(item).empty()) return 0;  // already a favourite
    return kit->addFavouriteItem(item) ? 0 : fail("the favourite could not be stored");
}

// A favourite of a cloud storage is found by its storage and display path,
// without asking the server: the item may be gone there.
int removeRemoteFavourite(const DXDockraPtr& kit, const LibraryArguments& args) {
    const DXStorageType type = storageTypeOfAccount(args.storage);
    const ns::String wanted = displayPathOf(args.path);
    bool found = false;
    for (const auto& entry : kit->fetchFavouriteItems()) {
        auto stored = entry->pItem().objectAs<DXItem>();
        if (!stored || stored->pStorageType() != type || displayPathOf(stored->pHumanRedablePath().value_or("").UTF8String()) != wanted)
            continue;
        kit->deleteFavouriteItemsWithItem(entry->pItem());
        found = true;
    }
    if (!found) return fail("not a favourite: " + args.storage + ":" + args.path);
    return saved(kit) ? 0 : 1;
}

int removeFavourite(const LibraryArguments& args) {
    auto kit = startLibrary();
    if (!kit) return 1;
    if (!isLocal(args)) return removeRemoteFavourite(kit, args);
    // The item need not exist any more; both kinds of the path are looked for.
    const ns::String relative = relativePath(args.path);
    ns::Id file(fileAt(relative)), folder(folderAt(relative));
    if (kit->fetchFavouriteItemsForItem(file).empty() && kit->fetchFavouriteItemsForItem(folder).empty())
        return fail("not a favourite: " + args.path);
    kit->deleteFavouriteItemsWithItem(file);
    kit->deleteFavouriteItemsWithItem(folder);
    return saved(kit) ? 0 : 1;
}

void addStorageOptions(CLI::App* command, LibraryArguments& args) {
    command->add_option("--storage", args.storage,
                        "local (Documents, the default), or a cloud account: webdav, owncloud, dropbox, gdrive or box "
                        "(PATH is then the display path from the account's root, e.g. /Notes/a.txt)")
        ->check(CLI::IsMember({"local", "webdav", "owncloud", "dropbox", "gdrive", "box"}));
    command->add_option("--cacert", args.caFile, "A PEM file of authorities the cloud storage's server is trusted by");
}

void registerLibraryCommands(CLI::App& app, HostContext& context) {
    auto args = std::make_shared<LibraryArguments>();
    auto bind = [&context, args](CLI::App* command, int (*run)(const LibraryArguments&)) {
        command->callback([&context, args, run] { context.action = [args, run] { return run(*args); }; });
    };
    auto* recents = app.add_subcommand("recents", "List the recently opened files, newest first");
    recents->add_flag("--json", args->json, "Print JSON");
    auto* recentsAdd = recents->add_subcommand("add", "Record a file of Documents (or of --storage) as opened just now");
    recentsAdd->add_option("PATH", args->path, "PATH")->required();
    addStorageOptions(recentsAdd, *args);
    auto* recentsClear = recents->add_subcommand("clear", "Forget every recent file");
    bind(recentsAdd, addRecent);
    bind(recentsClear, clearRecents);
    recents->callback([&context, args, recents] {
        if (recents->get_subcommands().empty()) context.action = [args] { return listRecents(*args); };
    });

    auto* favourites = app.add_subcommand("favourites", "List the favourite files and folders, newest first");
    favourites->add_flag("--json", args->json, "Print JSON");
    auto* add = favourites->add_subcommand("add", "Mark a file or folder of Documents (or of --storage) as a favourite");
    add->add_option("PATH", args->path, "PATH")->required();
    addStorageOptions(add, *args);
    auto* remove = favourites->add_subcommand("remove", "Forget a favourite file or folder");
    remove->add_option("PATH", args->path, "PATH")->required();
    addStorageOptions(remove, *args);
    bind(add, addFavourite);
    bind(remove, removeFavourite);
    favourites->callback([&context, args, favourites] {
        if (favourites->get_subcommands().empty()) context.action = [args] { return listFavourites(*args); };
    });
}

CommandGroup libraryCommandsGroup("library", registerLibraryCommands);

}  // namespace

}  // namespace velmora
