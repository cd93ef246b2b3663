// "velmora storage …": the local storage of the home folder's Documents,
// driven through the storage library's item operations (paths are relative
// to Documents). Errors print the library's code and message.
#include "apps/velmora/AlertAnswerer.hpp"
#include "apps/velmora/AppCommand.hpp"
#include "App/CloudStorages.hpp"
#include "App/DocumentStore.hpp"
#include "apps/velmora/Host.hpp"
#include "App/LocalItems.hpp"
#include "apps/velmora/StorageOutcome.hpp"
#include "apps/velmora/RemoteStorage.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/UI/DXFileController.hpp"
#include "Dockra/Core/DXLocalStorage.hpp"
#include "Dockra/Core/DXNotifications.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Foundation/Services/FileLock.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <iostream>
#include <limits>
#include <map>
#include <memory>

#include <unistd.h>

namespace velmora {

namespace {

// Shared by all the storage subcommands, each reading only some of the fields. The roles of path
// and second change with the command: put has the local file in path and the storage path in
// second, get has them the other way round, and rename has the new name in second.
struct StorageArguments {
    std::string storage = "local";
    std::string path;
    std::string second;  // local file or new name
    std::vector<std::string> paths;  // cp and mv: SRC… then DESTDIR
    std::string conflict = "ask";
    int cancelAt = 0;  // cp and mv into a folder: cancel at this file's busy alert (from 1)
    bool json = false;
    std::string expectVersion;  // cloud put
    std::string caFile;         // cloud
    bool html = false;          // cat of a note: its preview page
};

constexpr double kLocalAnswerSeconds = 120.0;  // how long an operation may take to answer

// The cloud container storage, opened (its container looked up) before use.
int openCloudStorage() {
    // Asks the library for the storage, so the library must have been initialised with this type
    // among its supported storages, as the command callback at the end does.
    DXStoragePtr storage = DXDockra::sharedKit()->storageForType(DXStorageTypeICloud);
    if (!storage) return fail("the iCloud storage is not available");
    // Shared with the completion and not a plain local: an answer that comes after the wait has
    // been given up still finds a live object to write to. The operations below do the same.
    auto outcome = std::make_shared<Outcome>();
    // The error is stored before done is set, so whoever sees done also sees the error. An empty
    // error means success.
    storage->openWithCompletion([outcome](const DXStoragePtr&, const ns::ErrorPtr& error) {
        outcome->error = error;
        outcome->done = true;
    });
    return await(outcome, kLocalAnswerSeconds);
}

// Prints the children of one folder. For the iCloud storage the container is opened first and a
// failure there ends the command, as the root folder is asked for only afterwards.
int list(const StorageArguments& args) {
    const bool cloud = args.storage == "icloud";
    if (cloud) {
        if (int status = openCloudStorage()) return status;
    }
    // The cloud storage is one flat list: its root folder stands for every folder.
    auto folder = cloud ? DXDockra::sharedKit()->rootFolderForStorageType(DXStorageTypeICloud)
                        : folderAt(relativePath(args.path));  // callers keep their items alive until the answer
    return printChildren(folder, kLocalAnswerSeconds, args.json, describe);
}

// The command callback compares its function pointer with this function and with getFile to decide
// whether the home lock is needed, so another reading command would have to be added to that test.
int cat(const StorageArguments& args) {
    return printContents(fileAt(relativePath(args.path)), kLocalAnswerSeconds);
}

// The path names the file in the storage and second the local file to write, the reverse of put.
int getFile(const StorageArguments& args) {
    return downloadContentsToFile(fileAt(relativePath(args.path)), kLocalAnswerSeconds, args.second);
}

// Splits the target into its parent folder and its name: "a/b/c.txt" asks the folder "a/b" to
// create "c.txt" from the local file.
int put(const StorageArguments& args) {
    // Checked before the storage is touched, so an unreadable local file is reported without any
    // item operation having started.
    if (int status = checkReadableLocalFile(args.path)) return status;
    const ns::String target = relativePath(args.second);
    auto outcome = std::make_shared<Outcome>();
    auto folder = folderAt(target.stringByDeletingLastPathComponent());
    folder->createFileWithName_andContentsOfFile_withSuccessBlock_andFailureBlock(
            target.lastPathComponent(), ns::String(args.path), [outcome](const DXFilePtr&) { outcome->done = true; }, failureInto(outcome));
    return await(outcome, kLocalAnswerSeconds);
}

// Only the last path component is created: "a/b" asks the folder "a" for a child named "b".
int makeFolder(const StorageArguments& args) {
    const ns::String target = relativePath(args.path);
    auto outcome = std::make_shared<Outcome>();
    auto folder = folderAt(target.stringByDeletingLastPathComponent());
    folder->createChildFolderWithName_successBlock_andFailureBlock(
            target.lastPathComponent(), [outcome](const DXFolderPtr&) { outcome->done = true; }, failureInto(outcome));
    return await(outcome, kLocalAnswerSeconds);
}

// Tells the library what the browser's own rename or delete would: its
// recents and favourites follow the item.
void announceChange(const ns::String& name, ns::Dictionary info) {
    // The notification has no sender; listeners find the items in the info. Callers post it only
    // after the operation has succeeded, otherwise recents and favourites would follow a change
    // that never took place.
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(name, ns::Id(), info);
}

// Renames within the same parent folder: path names the item and second is just its new name.
// Folders and files take separate branches because they use different notifications and keys.
int renameItem(const StorageArguments& args) {
    const ns::String source = relativePath(args.path);
    auto outcome = std::make_shared<Outcome>();
    auto done = [outcome] { outcome->done = true; };
    // Exactly one of folder and file is set from here on, and the test of folder below stands for
    // the kind of the item. A path that is not a folder is treated as a file.
    auto folder = isFolder(source) ? folderAt(source) : nullptr;
    auto file = folder ? nullptr : fileAt(source);
    // The item is renamed in place: its copy names the old one.
    if (folder) {
        auto before = folder->copy();
        folder->renameTo_withSuccessBlock_andFailureBlock(ns::String(args.second), done, failureInto(outcome));
        // A failed rename returns here, before the notification, so nothing is told about it.
        if (int status = await(outcome, kLocalAnswerSeconds)) return status;
        announceChange(DXDidRenameFolderNotification, {{DXDidRenameFolderNotificationKeyOldFolder, ns::Id(before)},
                                                       {DXDidRenameFolderNotificationKeyNewFolder, ns::Id(folder)}});
        return 0;
    }
    // Taken before the rename, as for a folder: afterwards the file object carries the new name,
    // and the notification needs both.
    auto before = file->copy();
    file->renameTo_withSuccessBlock_andFailureBlock(ns::String(args.second), done, failureInto(outcome));
    if (int status = await(outcome, kLocalAnswerSeconds)) return status;
    announceChange(DXDidRenameFileNotification,
                   {{DXDidRenameFileNotificationKeyOldFile, ns::Id(before)}, {DXDidRenameFileNotificationKeyNewFile, ns::Id(file)}});
    return 0;
}

// One file to a new name; never over an existing file.
int transferToName(const ns::String& source, const ns::String& target, bool moving) {
    // Both the copy and the move report through this one completion, with an empty error for
    // success, so the two differ only in the call made below.
    auto outcome = std::make_shared<Outcome>();
    auto completion = [outcome](const DXFilePtr&, const ns::ErrorPtr& error) {
        outcome->error = error;
        outcome->done = true;
    };
    auto file = fileAt(source);
    // The target holds folder and new name together: "sub/new.txt" goes into "sub" as "new.txt".
    auto folder = folderAt(target.stringByDeletingLastPathComponent());
    if (moving) file->moveToFolder_withName_completion(folder, target.lastPathComponent(), completion);
    else file->copyToFolder_withName_completion(folder, target.lastPathComponent(), completion);
    return await(outcome, kLocalAnswerSeconds);
}

// Files into a folder through the library's batch, as the browser runs it:
// name clashes and failures come as alerts, answered on the terminal or by the rule.
int transferIntoFolder(const std::vector<ns::String>& sources, const ns::String& destination, AlertAnswerer::Rule rule,
                       bool moving, int cancelAt) {
    // All sources are checked before the first is transferred. A folder anywhere among them ends
    // the command with nothing copied or moved.
    std::vector<DXFilePtr> files;
    for (const ns::String& source : sources) {
        if (isFolder(source)) return fail(ns::stringWithFormat("%@ is a folder; only files are copied or moved", source).UTF8String());
        files.push_back(fileAt(source));
    }
    auto folder = folderAt(destination);
    auto outcome = std::make_shared<Outcome>();
    // The destination's present children are fetched and awaited first, because the controller is
    // given them when it is constructed.
    auto children = std::make_shared<ns::Array>();
    folder->listChildrenWithSuccessBlock_andFailureBlock(
        [outcome, children](const ns::Array& items) {
            *children = items;
            // Set only after the items have been stored, so the wait does not end before the list
            // is there.
            outcome->done = true;
        },
        failureInto(outcome));
    if (int status = await(outcome, kLocalAnswerSeconds)) return status;

    // A terminal already shows what is typed, whereas answers from a pipe or a file would be
    // invisible, so they are echoed. A cancelAt of 0 means that no busy alert is to be cancelled.
    // The answerer is created before the batch starts so that it is there for the first alert.
    AlertAnswerer answerer(rule, std::cin, std::cout, isatty(STDIN_FILENO) ? AlertAnswerer::Echo::No : AlertAnswerer::Echo::Yes,
                           cancelAt > 0 ? std::optional<int>(cancelAt) : std::nullopt);
    auto& center = ns::NotificationCenter::defaultCenter();
    // Copy and move post different notifications with different keys. The fitting keys are chosen
    // once here and copied into the observer.
    const ns::String oldKey = moving ? DXDidMoveFileNotificationKeyOldFile : DXDidCopyFileNotificationKeyOldFile;
    const ns::String newKey = moving ? DXDidMoveFileNotificationKeyNewFile : DXDidCopyFileNotificationKeyNewFile;
    // Registered before the batch starts, so the first file is not missed. Each finished file is
    // printed as "old -> new" and flushed at once, which shows the progress while later files are
    // still under way.
    auto done = center.addObserverForName_object_usingBlock(
        moving ? DXDidMoveFileNotification : DXDidCopyFileNotification, {}, [oldKey, newKey](const ns::Notification& n) {
            auto from = n.userInfo().objectForKey(oldKey).objectAs<DXFile>();
            auto to = n.userInfo().objectForKey(newKey).objectAs<DXFile>();
            std::cout << shownName(from->pPath().value_or("").UTF8String()) << " -> " << shownName(to->pPath().value_or("").UTF8String()) << std::endl;
        });
    auto controller = std::make_shared<DXFileController>(files, folder, *children,
                                                         moving ? DXFileOperationTypeMove : DXFileOperationTypeCopy);
    // Empty until the controller reports its end, which is what the wait below looks for. The
    // callback is set before startProcessing, so even a batch that ends at once is noticed.
    auto ending = std::make_shared<std::optional<DXFileControllerEnding>>();
    controller->setDidFinishCallback([ending](DXFileControllerEnding end) { *ending = end; });
    controller->startProcessing();
    // There is no time limit here, unlike for the single operations: a question on the terminal
    // may wait for its answer as long as it takes. The loop is left only when the controller has
    // reported its ending.
    ns::RunLoop::main().runUntil([ending] { return ending->has_value(); }, std::numeric_limits<double>::infinity());
    // Removed before any of the returns below, so no later transfer is printed by this observer.
    center.removeObserver(done);
    // The library re-pointed its recents and favourites to moved files; as
    // the browser does after a batch, keep that.
    if (auto kit = DXDockra::sharedKit(); kit->pCoreDataInitialized() && kit->pManagedObjectContext()->hasChanges() &&
                                          !NSManagedObjectContext_NYXAdditions::save(kit->pManagedObjectContext())) {
        // Reached only if the store is set up, has changes and cannot save them. The files
        // themselves have been dealt with by then, and this failure is reported ahead of the
        // batch's own result.
        return fail("the library store could not be saved");
    }

    // The order decides which message is shown: first a failure of the answerer, then a cancelled
    // batch, and last the number of files that were passed over after a failure.
    if (auto failure = answerer.failure()) return fail(*failure);
    if (*ending == DXFileControllerEnding::Cancelled) return fail("the batch was cancelled");
    // Counts failures only, so a single one reads "1 file could not be moved" and two read "2
    // files". With none the command succeeds.
    if (int skipped = answerer.skippedFailures()) {
        return fail(std::to_string(skipped) + (skipped == 1 ? " file" : " files") + " could not be " + (moving ? "moved" : "copied"));
    }
    return 0;
}

// The last path is the destination. With an existing folder "dir", "a b dir" puts both files into
// it; "a new" gives one file a new name if "new" is no folder; "a b new" is refused, as two files
// cannot share one name.
int transfer(const StorageArguments& args, bool moving) {
    if (args.paths.size() < 2) return fail("give the files and then the destination folder");
    // The keys must match the values that --conflict accepts at registration: the lookup with at
    // throws for a name that is not in the map.
    static const std::map<std::string, AlertAnswerer::Rule> rules{{"ask", AlertAnswerer::Rule::Ask},
                                                                  {"overwrite", AlertAnswerer::Rule::Overwrite},
                                                                  {"keep-both", AlertAnswerer::Rule::KeepBoth},
                                                                  {"skip", AlertAnswerer::Rule::Skip}};
    std::vector<ns::String> paths;
    for (const std::string& path : args.paths) {
        // Checked before anything starts: no path may lead out of Documents.
        ns::ErrorPtr error;
        // absolutePath serves as a check only and its result is not kept. The relative path is
        // what the operations take.
        paths.push_back(relativePath(path));
        if (!DXLocalStorageRequest::absolutePath(paths.back(), &error)) return failWith(error);
    }
    const ns::String destination = paths.back();
    paths.pop_back();
    // The folder is tested first, so a single file aimed at an existing folder goes inside it
    // under its own name. The conflict rule and the cancel position have an effect on this branch
    // only.
    if (isFolder(destination)) return transferIntoFolder(paths, destination, rules.at(args.conflict), moving, args.cancelAt);
    if (paths.size() == 1) return transferToName(paths.front(), destination, moving);
    return fail(ns::stringWithFormat("%@ is no folder", destination).UTF8String());
}

// Resolves the path, refuses the storage's own folder, deletes the item and then announces it. A
// folder goes with everything in it and without a question.
int removeItem(const StorageArguments& args) {
    const ns::String target = relativePath(args.path);
    // "sub/../." names Documents as much as "." does.
    ns::ErrorPtr pathError;
    auto absolute = DXLocalStorageRequest::absolutePath(target, &pathError);
    if (!absolute) return failWith(pathError);
    // Compares resolved paths and not the typed text, so every spelling that resolves to Documents
    // is caught.
    if (*absolute == DXLocalStorageRequest::documentsDirectoryPath()) return fail("the storage's own folder (Documents) is never removed");
    auto outcome = std::make_shared<Outcome>();
    auto folder = isFolder(target) ? folderAt(target) : nullptr;
    auto file = folder ? nullptr : fileAt(target);
    // A folder reports success and failure through one completion, a file through two separate
    // blocks. Both end in the same outcome, so a single wait below serves either.
    if (folder) {
        folder->deleteWithCompletion([outcome](const ns::Id&, const ns::ErrorPtr& error) {
            outcome->error = error;
            outcome->done = true;
        });
    } else {
        file->deleteWithSuccessBlock_andFailureBlock([outcome] { outcome->done = true; }, failureInto(outcome));
    }
    // A failed removal returns here, and the favourites and recents keep their entries for the
    // item.
    if (int status = await(outcome, kLocalAnswerSeconds)) return status;
    if (folder) announceChange(DXDidDeleteFolderNotification, {{DXDidDeleteFolderNotificationKeyFolder, ns::Id(folder)}});
    else announceChange(DXDidDeleteFileNotification, {{DXDidDeleteFileNotificationKeyFile, ns::Id(file)}});
    return 0;
}

// Asks the storage for the file's current details and prints the file handed back by the
// completion, not the one the request was made on.
int info(const StorageArguments& args) {
    auto outcome = std::make_shared<Outcome>();
    auto fresh = std::make_shared<DXFilePtr>();
    auto file = fileAt(relativePath(args.path));
    file->loadInfoWithCompletion([outcome, fresh](const DXFilePtr& loaded, const ns::ErrorPtr& error) {
        *fresh = loaded;
        outcome->error = error;
        outcome->done = true;
    });
    if (int status = await(outcome, kLocalAnswerSeconds)) return status;
    // Only read after the wait has returned 0; before that the pointer may still be empty.
    ns::Dictionary row = describe(ns::Id(*fresh));
    // If the row cannot be turned into JSON an empty object is printed, so the output stays
    // parseable.
    if (args.json) {
        std::cout << JSONTextFromPropertyList(ns::Id(row), true).value_or("{}") << "\n";
        return 0;
    }
    for (const auto& [key, value] : row) std::cout << key.UTF8String() << ": " << shownName(value.description().UTF8String()) << "\n";
    return 0;
}

// Defines the options common to all storages, then builds the subcommands from one table. The
// table's function pointers serve the local and iCloud storages; for the accounts only the
// command's name is passed on.
void registerStorageCommands(CLI::App& app, HostContext& context) {
    auto* storage = app.add_subcommand("storage", "Files of the local storage (Documents), through the storage library");
    storage->require_subcommand(1);
    auto args = std::make_shared<StorageArguments>();
    storage->add_option("--storage", args->storage,
                        "The storage: local (Documents), icloud (the cloud container; ls only), webdav, owncloud, dropbox, gdrive or box "
                        "(paths from the account's root)")
        ->check(CLI::IsMember({"local", "icloud", "webdav", "owncloud", "dropbox", "gdrive", "box", "evernote", "onedrive"}));
    // Writes to the same field as --storage, so the code that follows need not know which of the
    // two was used. The local and iCloud storages are not accepted here.
    storage->add_option("--account", args->storage, "The account of a cloud storage (its ID, as accounts list shows it)")
        ->check(CLI::IsMember({"webdav", "owncloud", "dropbox", "gdrive", "box", "evernote", "onedrive"}));
    storage->add_option("--cacert", args->caFile,
                        "webdav, owncloud, dropbox, gdrive, box: trust the certificate authorities of this PEM file instead of the system's");
    // Describes one subcommand. A null first marks cp and mv, which take a list of paths in place
    // of a single one; second names a further required argument or is null; json tells whether
    // --json is offered.
    struct Command {
        const char* name;
        const char* help;
        const char* first;
        const char* second;
        bool json;
        int (*run)(const StorageArguments&);
    };
    static const Command commands[] = {
        {"ls", "List a folder (default: Documents)", "PATH", nullptr, true, list},
        {"cat", "Print a file's contents", "PATH", nullptr, false, cat},
        {"put", "Store a local file at PATH (replacing a file there)", "LOCALFILE", "PATH", false, put},
        {"get", "Download a file to LOCALFILE, written whole or not at all", "PATH", "LOCALFILE", false, getFile},
        {"mkdir", "Create a folder (its parent must exist)", "PATH", nullptr, false, makeFolder},
        {"rename", "Rename a file or folder", "PATH", "NAME", false, renameItem},
        {"cp", "Copy files into a folder (SRC… DESTDIR), or one file to a new name", nullptr, nullptr, false,
         [](const StorageArguments& a) { return transfer(a, false); }},
        {"mv", "Move files into a folder (SRC… DESTDIR), or one file to a new name", nullptr, nullptr, false,
         [](const StorageArguments& a) { return transfer(a, true); }},
        {"rm", "Remove a file or a folder with everything in it", "PATH", nullptr, false, removeItem},
        {"info", "Show a file's size and dates", "PATH", nullptr, true, info},
    };
    for (const Command& command : commands) {
        auto* sub = storage->add_subcommand(command.name, command.help);
        if (command.first) {
            auto* first = sub->add_option(command.first, args->path, command.first);
            // For ls alone the path may be left out; it then stays empty and is handed on as such,
            // which lists the top folder.
            if (std::string_view(command.name) != "ls") first->required();
        } else {
            sub->add_option("PATHS", args->paths, "SRC… DESTDIR: the files, then the folder (or the new name of one file)")
                ->required()
                ->expected(2, std::numeric_limits<int>::max());
            sub->add_option("--conflict", args->conflict,
                            "A name clash in DESTDIR: ask (a prompt on the terminal), overwrite, keep-both or skip")
                ->check(CLI::IsMember({"ask", "overwrite", "keep-both", "skip"}));
            // The parser accepts only positive numbers, which leaves the default 0 free to mean
            // that nothing is cancelled.
            sub->add_option("--cancel-at", args->cancelAt,
                            "Into DESTDIR: cancel the batch at the busy alert of its Nth file (from 1), as a tap on Cancel")
                ->check(CLI::PositiveNumber);
        }
        if (command.second) sub->add_option(command.second, args->second, command.second)->required();
        if (command.json) sub->add_flag("--json", args->json, "Print JSON");
        // Added for this one command; with the others the flag stays false, so the check for it in
        // the action never stops them.
        if (std::string_view(command.name) == "cat") {
            sub->add_flag("--html", args->html,
                          "evernote: the note as its preview shows it, an HTML page whose pictures are written beside it as files");
        }
        if (std::string_view(command.name) == "put") {
            sub->add_option("--expect-version", args->expectVersion,
                            "webdav, owncloud, dropbox, gdrive, box: the version (entity tag, rev, modifiedTime, etag) the file must still "
                            "have on the server (else "
                            "error 12, nothing written)");
        }
        // The function pointer and the name are copied into the callback, and the action holds the
        // arguments by shared pointer, since it runs after parsing and after this function has
        // returned.
        sub->callback([&context, args, run = command.run, name = std::string(command.name)] {
            context.action = [args, run, name] {
                // The accounts branch off before the home lock, the data set-up and the library's
                // initialisation below, so none of these steps is taken here on their behalf. Only
                // local and icloud get past this point.
                if (args->storage == "evernote" || args->storage == "onedrive" || args->storage == "webdav" || args->storage == "owncloud" ||
                    args->storage == "dropbox" || args->storage == "gdrive" || args->storage == "box") {
                    RemoteStorageArguments remote;
                    remote.account = args->storage;
                    remote.command = name;
                    remote.path = args->path;
                    remote.second = args->second;
                    remote.paths = args->paths;
                    remote.expectVersion = args->expectVersion;
                    remote.caFile = args->caFile;
                    remote.json = args->json;
                    remote.html = args->html;
                    return runRemoteStorageCommand(remote);
                }
                // Reached only for the local and iCloud storages, and refused before anything in
                // the home is touched.
                if (args->html) return fail("--html is for notes of the note service (--storage evernote)");
                // The start's set-up below may move files and stores: reading a
                // file waits for a run of the home, as `pages add` does.
                std::unique_ptr<ns::FileLock> homeLock;
                // The lock is held by the pointer until the action returns, so it covers the
                // set-up and the reading itself. Without it the command ends with status 1.
                // Commands other than cat and get do not take it here.
                if ((run == cat || run == getFile) && !(homeLock = holdHomeLock())) return 1;
                initializeDataIfNeeded();  // the layout of the app's start: the stores in Repository
                DXDockra::initializeOptionsConstants();
                // Compares the function and not the name. The iCloud test stands before the
                // library is initialised, so a refused command makes no storage.
                if (args->storage == "icloud" && run != list) return fail("only ls works on the iCloud storage");
                // The app's options (what its panels hide, its local root and
                // store folder); the local storage and the cloud container are
                // all these commands reach, so no other storage is made.
                ns::Dictionary options = appStorageLibraryOptions({});
                // Replaces the list of supported storages in the app's options with these two and
                // leaves the other options as they were. openCloudStorage depends on the second
                // entry.
                options.setObject_forKey(ns::Id(ns::Array{ns::Id(DXStorageTypeLocal), ns::Id(DXStorageTypeICloud)}),
                                         DXDockraOptionsKeySupportedStorages);
                DXDockra::initializeWithOptions(options);
                // Done before the command runs, when it has not yet made any temporary files of
                // its own.
                DXLocalStorage::removeStaleTemporaryFiles();
                return run(*args);
            };
        });
    }
}

// Makes the storage commands known to the host; registerStorageCommands is not called from
// anywhere else in the file.
CommandGroup storageCommandsGroup("storage", registerStorageCommands);

}  // namespace

}  // namespace velmora
