// The storage commands on a cloud storage (WebDAV, ownCloud, Dropbox, Google Drive, Box), through DXFile and DXFolder.
#include "apps/velmora/RemoteStorage.hpp"

#include "App/CloudStorages.hpp"
#include "apps/velmora/Host.hpp"
#include "App/LocalItems.hpp"
#include "apps/velmora/RemoteDriveItems.hpp"
#include "apps/velmora/StorageOutcome.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/DXDisplayPathResolver.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Net/NetworkThread.hpp"

#include <iostream>

namespace velmora {

namespace {

constexpr double kRemoteAnswerSeconds = 300.0;  // how long an operation may take to answer

// What a display path names: the item (nil when absent) and its folder.
struct Found {
    ns::Id item;
    DXFolderPtr parent;
};

// The storage type the commands of this run work on.
DXStorageType gType = DXStorageTypeWebDAV;

int resolve(const std::string& path, Found& found) {
    const bool drive = gType == DXStorageTypeGoogleDrive;
    if (drive && path.rfind(cDriveIdPrefix, 0) == 0) {
        auto outcome = std::make_shared<Outcome>();
        resolveDriveId(path.substr(std::string(cDriveIdPrefix).size()), [outcome, &found](const ns::Id& item, const DXFolderPtr& parent, const ns::ErrorPtr& error) {
            found = {item, parent};
            outcome->error = error;
            outcome->done = true;
        });
        return await(outcome, kRemoteAnswerSeconds);
    }
    auto outcome = std::make_shared<Outcome>();
    auto done = [outcome, &found](const ns::Id& item, const DXFolderPtr& parent, const ns::ErrorPtr& error) {
        found = {item, parent};
        outcome->error = error;
        outcome->done = true;
    };
    // Two Drive children may share a name: such a path is refused, never guessed.
    if (drive) DXDisplayPathResolver::resolveRefusingAmbiguous(gType, ns::String(path), done);
    else DXDisplayPathResolver::resolve(gType, ns::String(path), done);
    ns::RunLoop::main().runUntil([outcome] { return outcome->done; }, kRemoteAnswerSeconds);
    if (outcome->error && outcome->error->domain() == DXDisplayPathAmbiguousErrorDomain) return fail(outcome->error->localizedDescription().UTF8String());
    return await(outcome, 0);
}

int notFound(const std::string& path) {
    return failWith(NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeFileDoesNotExist,
                                                                      ns::stringWithFormat("No such file or folder: %@", ns::String(path))));
}

int resolveExisting(const std::string& path, Found& found) {
    if (int status = resolve(path, found)) return status;
    return found.item.isNil() ? notFound(path) : 0;
}

// The extras key holding a file's version on this run's storage: the entity tag, the Dropbox rev, or the Box etag.
const ns::String& versionKey() {
    if (gType == DXStorageTypeBox) return DXBoxStorageExtraKeyETag;
    return gType == DXStorageTypeDropbox ? DXDropboxStorageExtraKeyRevision : DXWebDAVStorageExtraKeyETag;
}

ns::Dictionary describeWithVersion(const ns::Id& item) {
    if (gType == DXStorageTypeGoogleDrive) return describeDriveItem(item);
    ns::Dictionary row = describe(item);
    if (auto file = item.objectAs<DXFile>()) {
        if (auto version = file->pExtra() ? file->pExtra()->objectForKey(versionKey()).stringValue() : std::nullopt)
            row.setObject_forKey(ns::Id(*version), "version");
        // Box items are addressed by id: the last component of the id chain.
        if (gType == DXStorageTypeBox && file->pPath()) row.setObject_forKey(ns::Id(file->pPath()->lastPathComponent()), "id");
    }
    return row;
}

int list(const RemoteStorageArguments& args) {
    Found found;
    if (int status = resolveExisting(args.path.empty() ? "/" : args.path, found)) return status;
    auto folder = found.item.objectAs<DXFolder>();
    if (!folder) return fail(args.path + " is no folder");
    return printChildren(folder, kRemoteAnswerSeconds, args.json, describeWithVersion);
}

int existingFile(const std::string& path, DXFilePtr& file) {
    Found found;
    if (int status = resolveExisting(path, found)) return status;
    file = found.item.objectAs<DXFile>();
    return file ? 0 : fail(path + " is a folder");
}

// A note as the preview page shows it: downloaded (which brings its
// resources along), then converted by the facade.
int printNotePage(const DXFilePtr& file) {
    ns::Data contents;
    if (int status = downloadContents(file, kRemoteAnswerSeconds, contents)) return status;
    auto enml = ns::String::stringWithData_encoding(contents, ns::UTF8StringEncoding);
    if (!enml) return fail("the note is no UTF-8 text");
    auto converted = std::make_shared<Outcome>();
    auto page = std::make_shared<ns::String>();
    DXDockra::sharedKit()->convertENML_forEvernoteFile_withCompletion(
        *enml, file, [converted, page](const std::optional<ns::String>& html, const ns::ErrorPtr& error) {
            if (html) *page = *html;
            converted->error = error;
            converted->done = true;
        });
    if (int status = await(converted, kRemoteAnswerSeconds)) return status;
    std::cout << page->UTF8String();
    return 0;
}

int cat(const RemoteStorageArguments& args) {
    DXFilePtr file;
    if (int status = existingFile(args.path, file)) return status;
    if (args.html) {
        if (gType != DXStorageTypeEvernote) return fail("--html is for notes of the note service (--storage evernote)");
        return printNotePage(file);
    }
    return printContents(file, kRemoteAnswerSeconds);
}

int getFile(const RemoteStorageArguments& args) {
    DXFilePtr file;
    if (int status = existingFile(args.path, file)) return status;
    return downloadContentsToFile(file, kRemoteAnswerSeconds, args.second);
}

int put(const RemoteStorageArguments& args) {
    // The file is sent as it is read (streamed where the storage can); one
    // that cannot be read fails before any request.
    if (int status = checkReadableLocalFile(args.path)) return status;
    Found found;
    if (int status = resolve(args.second, found)) return status;
    auto outcome = std::make_shared<Outcome>();
    if (auto file = found.item.objectAs<DXFile>()) {
        // Over an existing file the upload carries the expected version, or the one just read.
        if (!args.expectVersion.empty() && gType == DXStorageTypeGoogleDrive) {
            setDriveExpectedVersion(*file, args.expectVersion);
        } else if (!args.expectVersion.empty()) {
            ns::Dictionary extra = file->pExtra().value_or(ns::Dictionary());
            extra.setObject_forKey(ns::Id(ns::String(args.expectVersion)), versionKey());
            file->setPExtra(extra);
        }
        file->uploadContentsOfFile_withSuccessBlock_andFailureBlock(ns::String(args.path), [outcome] { outcome->done = true; },
                                                                    failureInto(outcome));
        return await(outcome, kRemoteAnswerSeconds);
    }
    if (!found.item.isNil()) return fail(args.second + " is a folder");
    found.parent->createFileWithName_andContentsOfFile_withSuccessBlock_andFailureBlock(
        ns::String(args.second).lastPathComponent(), ns::String(args.path), [outcome](const DXFilePtr&) { outcome->done = true; },
        failureInto(outcome));
    return await(outcome, kRemoteAnswerSeconds);
}

int makeFolder(const RemoteStorageArguments& args) {
    Found found;
    if (int status = resolve(args.path, found)) return status;
    if (!found.item.isNil()) return fail(args.path + " exists");
    auto outcome = std::make_shared<Outcome>();
    found.parent->createChildFolderWithName_successBlock_andFailureBlock(
        ns::String(args.path).lastPathComponent(), [outcome](const DXFolderPtr&) { outcome->done = true; }, failureInto(outcome));
    return await(outcome, kRemoteAnswerSeconds);
}

int renameItem(const RemoteStorageArguments& args) {
    Found found;
    if (int status = resolveExisting(args.path, found)) return status;
    auto outcome = std::make_shared<Outcome>();
    auto done = [outcome] { outcome->done = true; };
    if (auto folder = found.item.objectAs<DXFolder>()) {
        if (!folder->pParent()) return fail("the account's root folder is never renamed");
        folder->renameTo_withSuccessBlock_andFailureBlock(ns::String(args.second), done, failureInto(outcome));
    } else {
        found.item.objectAs<DXFile>()->renameTo_withSuccessBlock_andFailureBlock(ns::String(args.second), done, failureInto(outcome));
    }
    return await(outcome, kRemoteAnswerSeconds);
}

// One file to a new name, or into a folder under its own name; never over an existing file.
int transfer(const RemoteStorageArguments& args, bool moving) {
    if (args.paths.size() != 2) return fail("give one file and its destination (a folder or a new name)");
    DXFilePtr file;
    if (int status = existingFile(args.paths[0], file)) return status;
    Found target;
    if (int status = resolve(args.paths[1], target)) return status;
    DXFolderPtr folder = target.item.objectAs<DXFolder>();
    ns::String name = folder ? *file->pName() : ns::String(args.paths[1]).lastPathComponent();
    if (!folder) folder = target.parent;
    auto outcome = std::make_shared<Outcome>();
    auto completion = [outcome](const DXFilePtr&, const ns::ErrorPtr& error) {
        outcome->error = error;
        outcome->done = true;
    };
    if (moving) file->moveToFolder_withName_completion(folder, name, completion);
    else file->copyToFolder_withName_completion(folder, name, completion);
    return await(outcome, kRemoteAnswerSeconds);
}

int removeItem(const RemoteStorageArguments& args) {
    Found found;
    if (int status = resolveExisting(args.path, found)) return status;
    auto outcome = std::make_shared<Outcome>();
    if (auto folder = found.item.objectAs<DXFolder>()) {
        if (!folder->pParent()) return fail("the account's root folder is never removed");
        folder->deleteWithCompletion([outcome](const ns::Id&, const ns::ErrorPtr& error) {
            outcome->error = error;
            outcome->done = true;
        });
    } else {
        found.item.objectAs<DXFile>()->deleteWithSuccessBlock_andFailureBlock([outcome] { outcome->done = true; }, failureInto(outcome));
    }
    if (int status = await(outcome, kRemoteAnswerSeconds)) return status;
    // Deleting on Google Drive moves to the trash: say so.
    if (gType == DXStorageTypeGoogleDrive) {
        std::cout << "trashed " << shownName(found.item.objectAs<DXItem>()->pHumanRedablePath().value_or("").UTF8String()) << "\n";
    }
    return 0;
}

int info(const RemoteStorageArguments& args) {
    DXFilePtr file;
    if (int status = existingFile(args.path, file)) return status;
    auto outcome = std::make_shared<Outcome>();
    auto fresh = std::make_shared<DXFilePtr>();
    file->loadInfoWithCompletion([outcome, fresh](const DXFilePtr& loaded, const ns::ErrorPtr& error) {
        *fresh = loaded;
        outcome->error = error;
        outcome->done = true;
    });
    if (int status = await(outcome, kRemoteAnswerSeconds)) return status;
    ns::Dictionary row = describeWithVersion(ns::Id(*fresh));
    if (args.json) {
        std::cout << JSONTextFromPropertyList(ns::Id(row), true).value_or("{}") << "\n";
        return 0;
    }
    for (const auto& [key, value] : row) std::cout << key.UTF8String() << ": " << shownName(value.description().UTF8String()) << "\n";
    return 0;
}

}  // namespace

namespace {

// Starts the library and checks that the account's storage can answer; 0
// when it can. A storage command needs no other storage than the account's;
// the library commands keep every storage (their lists name items of all).
int openAccount(const RemoteStorageArguments& args, bool everyStorage = false) {
    gType = storageTypeOfAccount(args.account);
    if (everyStorage) initializeCloudLibrary(args.caFile);
    else initializeCloudLibraryForAccount(args.caFile, gType);
    auto storage = accountStorage(args.account);
    const bool dropbox = args.account == "dropbox";
    const bool drive = args.account == "gdrive";
    const bool box = args.account == "box";
    const std::string shown = box ? "Box" : dropbox ? "Dropbox" : drive ? "Google Drive" : args.account == "owncloud" ? "ownCloud" : "WebDAV";
    if (!storage) return fail("the " + shown + " storage is not available");
    if (args.account == "evernote" && !storage->isOpen()) {
        return fail("error 1: no Evernote account; add one with: velmora accounts add evernote --endpoint URL --token-stdin (or --oauth)");
    }
    if (!storage->isOpen()) {
        return fail("error 1: no " + shown + " account; add one with: velmora accounts add " + args.account +
                    (dropbox || drive || box ? " --token-stdin (or --oauth)" : " --server URL --user U"));
    }
    // A storage that no longer accepts its sign-in says how to sign in again (Drive closes itself then).
    setSignInHint(std::string(drive ? "signed out; " : "") + "run velmora accounts add " + args.account);
    return 0;
}

}  // namespace

int findRemoteItem(const std::string& account, const std::string& caFile, const std::string& path, ns::Id& item) {
    RemoteStorageArguments args;
    args.account = account;
    args.caFile = caFile;
    if (account == "onedrive" || account == "evernote") return fail("favourites and recent files of " + account + " are not kept here");
    if (int status = openAccount(args, true)) return status;
    Found found;
    if (int status = resolveExisting(path, found)) return status;
    item = found.item;
    return 0;
}

int runRemoteStorageCommand(const RemoteStorageArguments& args) {
    // Every command here talks to the server: libcurl loads while the library starts.
    ns::startNetworkThread();
    // The retired storage is never open; its commands fail as its open does.
    if (args.account == "onedrive") {
        gType = storageTypeOfAccount(args.account);
        initializeCloudLibraryForAccount(args.caFile, gType);
        if (!accountStorage(args.account)) return fail("the WebDAV storage is not available");
        RemoteStorageArguments root = args;  // every command needs the root's listing first, which opens the storage
        root.path = "/";
        return list(root);
    }
    if (int status = openAccount(args)) return status;
    const std::string& c = args.command;
    if (c == "ls") return list(args);
    if (c == "cat") return cat(args);
    if (c == "put") return put(args);
    if (c == "get") return getFile(args);
    if (c == "mkdir") return makeFolder(args);
    if (c == "rename") return renameItem(args);
    if (c == "cp") return transfer(args, false);
    if (c == "mv") return transfer(args, true);
    if (c == "rm") return removeItem(args);
    if (c == "info") return info(args);
    return fail("unknown command " + c);
}

}  // namespace velmora
