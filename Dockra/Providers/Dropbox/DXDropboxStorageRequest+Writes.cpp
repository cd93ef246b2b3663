// The Dropbox request's writes: upload and create (guarded by rev or add
// mode), folders, delete, rename, copy and move through the _v2 routes.
#include "Dockra/Providers/Dropbox/DXDropboxStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxStorage.hpp"

namespace {

// Changes files and folders on the service and reports each result through the request's finish.
// The public methods store the completion and the items concerned in pFile_ and pFolder_, then
// hand over to uploadWithMode, deletePath or relocate, or send the call themselves. This order
// matters, since the helpers and response handlers read those members. In the responses, a
// requestError is translated, while a routeError or an unreadable reply becomes an error specific
// to the operation. Uploading, renaming and deleting hand the caller's own object back; creating,
// copying and moving return a new one.
void logRouteError(const DXDropboxRouteError& routeError) { ns::Log("DB route error = %@", routeError.summary); }

// An item without a path yields "", so the service gets an empty path instead of the code failing
// here.
std::string pathOf(const std::optional<ns::String>& path) { return path ? path->UTF8String() : std::string(); }

// "/Docs/a.txt" gives "/Docs". "/a.txt", where the slash is at index 0, and a text without any
// slash both give "/", which joinPath turns into a path at the root.
std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The message is itself the format string, so it must not contain a percent sign. Unlike
// writeFailed, this uses the unknown code.
ns::ErrorPtr writeFailure(const char* message) { return NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeUnknown, message); }

}  // namespace

// ---- upload and create ---------------------------------------------------------------------

void DXDropboxStorageRequest::uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file, Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFile_ = file;
    auto client = clientOrFinish();
    if (!client) return;
    const std::string path = pathOf(file->pPath());
    // Both a file without pExtra and one whose pExtra lacks the key end up with no revision here.
    auto rev = file->pExtra() ? file->pExtra()->objectForKey(DXDropboxStorageExtraKeyRevision).stringValue() : std::nullopt;
    // Update mode names the revision the caller last saw. If the file has changed on the service
    // since, the write is refused as a conflict and does not replace the newer contents.
    if (rev && !rev->isEmpty()) return uploadWithMode(client, contents, path, {{".tag", "update"}, {"update", rev->UTF8String()}}, true);
    // No revision known: the file's current one guards the write, never overwrite mode.
    runningTask_ = client->rpc("files/get_metadata", {{"path", path}}, whileWanted([this, client, contents, path](const DXDropboxResponse& response) {
        if (response.requestError) {
            pFile_ = nullptr;
            return finish(ns::Id(), translatedError(response.requestError));
        }
        DXDropboxMetadata metadata;
        if (response.routeError) logRouteError(*response.routeError);
        // parseMetadata returns an error when the reply cannot be read, so a true value here means
        // failure. A folder at the path is treated like a missing file.
        if (response.routeError || DXDropboxJSON::parseMetadata(response.body, false, metadata) ||
            metadata.tag != DXDropboxMetadata::Tag::File) {
            // The error is built from *pFile_, so it must be made before the member is cleared.
            ns::ErrorPtr missing = NSError_Additions::fileDoesNotExistErrorWithFile(*pFile_);
            pFile_ = nullptr;
            return finish(ns::Id(), missing);
        }
        // The upload becomes the new runningTask_, so a cancel from here on stops the upload, not
        // the finished metadata call. The revision just read guards against changes made between
        // the two calls, not against those made before.
        uploadWithMode(client, contents, path, {{".tag", "update"}, {"update", metadata.rev}}, true);
    }));
}

void DXDropboxStorageRequest::createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                                                  const DXFolderPtr& folder, Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFolder_ = folder;
    auto client = clientOrFinish();
    if (!client) return;
    // Add mode does not overwrite: a different file already at that path is a conflict, which the
    // caller receives as a failed write. The false makes the upload return a new file object, as
    // there is no existing one to update.
    uploadWithMode(client, contents, joinPath(pathOf(folder->pPath()), name.UTF8String()), "add", false);
}

void DXDropboxStorageRequest::uploadWithMode(const DXDropboxUserClientPtr& client, const ns::Data& contents, const std::string& path,
                                             const nlohmann::json& mode, bool updating) {
    // Checked before anything is sent. Contents of exactly the maximum length still go out; one
    // byte more fails here.
    if (contents.length() > cMaximumUploadLength) {
        pFile_ = nullptr;
        return finish(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(
                                    DXErrorCodeWriteFailed, "Dropbox - The file is larger than 150 MiB, the most one upload may send."));
    }
    // With autorename off, a conflict comes back as an error and the service does not store the
    // data under another name.
    nlohmann::json arguments = {{"path", path}, {"mode", mode}, {"autorename", false}, {"mute", false}};
    runningTask_ = client->upload(arguments, contents, whileWanted([this, updating](const DXDropboxResponse& response) {
        DXDropboxMetadata metadata;
        // Request errors keep their translated code and text, whereas route errors are only logged
        // in detail and reach the caller as the general write failure.
        if (response.requestError) {
            pFile_ = nullptr;
            return finish(ns::Id(), translatedError(response.requestError));
        }
        if (response.routeError) logRouteError(*response.routeError);
        if (response.routeError || DXDropboxJSON::parseMetadata(response.body, false, metadata, "file") ||
            metadata.tag != DXDropboxMetadata::Tag::File) {
            pFile_ = nullptr;
            return finish(ns::Id(), writeFailed());
        }
        // A created file is returned as a new object; what follows is for updates, where pFile_ is
        // the caller's file and must still be set.
        if (!updating) return finish(ns::Id(fileFromMetadata(metadata)), nullptr);
        DXFilePtr file = fileFromMetadata(metadata);
        // The caller's object is refreshed in place. Taking over pExtra matters most: it holds the
        // new revision, so a second upload of the same object is checked against the version just
        // written, not the one it replaced.
        pFile_->setPName(file->pName());
        pFile_->setPExtra(file->pExtra());
        pFile_->setPModificationDate(file->pModificationDate());
        pFile_->setPSizeInBytes(file->pSizeInBytes());
        finish(ns::Id(pFile_), nullptr);
    }));
}

// ---- folders and deletes --------------------------------------------------------------------

void DXDropboxStorageRequest::createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder,
                                                                           Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFolder_ = folder;
    auto client = clientOrFinish();
    if (!client) return;
    const std::string path = joinPath(pathOf(folder->pPath()), name.UTF8String());
    runningTask_ = client->rpc("files/create_folder_v2", {{"path", path}, {"autorename", false}}, whileWanted([this](const DXDropboxResponse& response) {
        if (response.requestError) return finish(ns::Id(), translatedError(response.requestError));
        if (response.routeError) logRouteError(*response.routeError);
        DXDropboxMetadata metadata;
        // The true tells the parser that this route wraps the entry in a "metadata" field, as the
        // other _v2 routes do; get_metadata and upload return it bare and pass false.
        if (response.routeError || DXDropboxJSON::parseMetadata(response.body, true, metadata, "folder") ||
            metadata.tag != DXDropboxMetadata::Tag::Folder) {
            return finish(ns::Id(), writeFailure("Dropox - Failed to create folder."));
        }
        finish(ns::Id(folderFromMetadata(metadata)), nullptr);
    }));
}

void DXDropboxStorageRequest::deleteFile_withCompletion(const DXFilePtr& file, Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFile_ = file;
    // The false selects pFile_ for the result and the error texts, so pFile_ must be set before
    // this call; deleteFolder does the same with true and pFolder_.
    deletePath(pathOf(file->pPath()), false);
}

void DXDropboxStorageRequest::deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFolder_ = folder;
    deletePath(pathOf(folder->pPath()), true);
}

void DXDropboxStorageRequest::deletePath(const std::string& path, bool folder) {
    auto client = clientOrFinish();
    if (!client) return;
    runningTask_ = client->rpc("files/delete_v2", {{"path", path}}, whileWanted([this, folder](const DXDropboxResponse& response) {
        if (response.requestError) return finish(ns::Id(), translatedError(response.requestError));
        DXDropboxMetadata metadata;
        // The returned metadata is parsed only to confirm the deletion. The caller gets back the
        // object it passed in, unchanged.
        if (!response.routeError && !DXDropboxJSON::parseMetadata(response.body, true, metadata)) {
            return finish(folder ? ns::Id(pFolder_) : ns::Id(pFile_), nullptr);
        }
        // An unreadable reply has no route error and leaves the tag empty, so it falls through to
        // the "Error unknown" message at the end. A non-empty tag also proves that routeError is
        // present, which the next line relies on.
        const std::string tag = response.routeError ? response.routeError->tag : std::string();
        if (tag == "path_lookup" || tag == "path_write") logRouteError(*response.routeError);
        // A failed lookup means that nothing was found to delete, so it is reported as a missing
        // item and not as a failed write.
        if (tag == "path_lookup") {
            return finish(ns::Id(), folder ? NSError_Additions::folderDoesNotExistErrorWithFolder(*pFolder_)
                                           : NSError_Additions::fileDoesNotExistErrorWithFile(*pFile_));
        }
        if (tag == "path_write") {
            return finish(ns::Id(), writeFailure(folder ? "Dropox - Failed to delete existing folder." : "Dropox - Failed to delete existing file."));
        }
        finish(ns::Id(), writeFailure(folder ? "Dropox - Failed to delete folder. Error unknown." : "Dropox - Failed to delete file. Error unknown."));
    }));
}

// ---- rename, copy, move ---------------------------------------------------------------------

void DXDropboxStorageRequest::relocate(const char* route, const std::string& from, const std::string& to, const char* failureMessage,
                                       ns::Block<void(const DXDropboxMetadata&)> onMetadata) {
    // The caller must have stored its completion already. onMetadata runs only for a readable
    // reply and has to call finish itself, or the request would never report.
    auto client = clientOrFinish();
    if (!client) return;
    nlohmann::json arguments = {{"from_path", from}, {"to_path", to}, {"autorename", false}};
    // failureMessage is captured as a bare pointer and read when the reply arrives, so it must
    // outlive the call; the callers pass string literals.
    runningTask_ = client->rpc(route, arguments, whileWanted([this, failureMessage, onMetadata](const DXDropboxResponse& response) {
        if (response.requestError) return finish(ns::Id(), translatedError(response.requestError));
        if (response.routeError) logRouteError(*response.routeError);
        DXDropboxMetadata metadata;
        if (response.routeError || DXDropboxJSON::parseMetadata(response.body, true, metadata)) return finish(ns::Id(), writeFailure(failureMessage));
        onMetadata(metadata);
    }));
}

void DXDropboxStorageRequest::renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFile_ = file;
    const std::string from = pathOf(file->pPath());
    // A rename is a move within the same parent: "/Docs/a.txt" renamed to "b.txt" goes to
    // "/Docs/b.txt".
    relocate("files/move_v2", from, joinPath(parentOf(from), name.UTF8String()), "Dropox - Failed to rename file.",
             [this](const DXDropboxMetadata& metadata) {
                 if (metadata.tag != DXDropboxMetadata::Tag::File) return finish(ns::Id(), writeFailure("Dropox - Failed to rename file."));
                 // The revision and size stay: a rename changes neither.
                 DXFilePtr moved = fileFromMetadata(metadata);
                 // The caller's file is updated in place so that its path stays usable for the
                 // next operation.
                 pFile_->setPName(moved->pName());
                 pFile_->setPPath(moved->pPath());
                 pFile_->setPHumanRedablePath(moved->pHumanRedablePath());
                 pFile_->setPModificationDate(moved->pModificationDate());
                 finish(ns::Id(pFile_), nullptr);
             });
}

void DXDropboxStorageRequest::renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name, Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFolder_ = folder;
    const std::string from = pathOf(folder->pPath());
    relocate("files/move_v2", from, joinPath(parentOf(from), name.UTF8String()), "Dropox - Failed to rename folder.",
             [this](const DXDropboxMetadata& metadata) {
                 if (metadata.tag != DXDropboxMetadata::Tag::Folder) return finish(ns::Id(), writeFailure("Dropox - Failed to rename folder."));
                 // Only this folder object learns the new path. File and folder objects listed
                 // from inside it earlier still carry paths under the old name.
                 pFolder_->setPName(ns::String(metadata.name));
                 pFolder_->setPPath(ns::String(metadata.pathDisplay));
                 pFolder_->setPHumanRedablePath(ns::String(metadata.pathDisplay));
                 finish(ns::Id(pFolder_), nullptr);
             });
}

void DXDropboxStorageRequest::copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                                                    Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFile_ = file;
    pFolder_ = folder;
    // Here name is the name of the copy, so "/Docs/a.txt" copied into "/Old" as "b.txt" becomes
    // "/Old/b.txt".
    relocate("files/copy_v2", pathOf(file->pPath()), joinPath(pathOf(folder->pPath()), name.UTF8String()), "Dropox - Failed to copy file.",
             [this](const DXDropboxMetadata& metadata) {
                 if (metadata.tag != DXDropboxMetadata::Tag::File) return finish(ns::Id(), writeFailure("Dropox - Failed to copy file."));
                 // The copy is a new object with its own path and revision; the source in pFile_
                 // is left as it was.
                 finish(ns::Id(fileFromMetadata(metadata)), nullptr);
             });
}

void DXDropboxStorageRequest::moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                                                    Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFile_ = file;
    pFolder_ = folder;
    relocate("files/move_v2", pathOf(file->pPath()), joinPath(pathOf(folder->pPath()), name.UTF8String()), "Dropox - Failed to move file.",
             [this](const DXDropboxMetadata& metadata) {
                 if (metadata.tag != DXDropboxMetadata::Tag::File) return finish(ns::Id(), writeFailure("Dropox - Failed to move file."));
                 // Unlike a rename, a move leaves the caller's file object with its old path, so
                 // later operations must use the file returned here.
                 finish(ns::Id(fileFromMetadata(metadata)), nullptr);
             });
}
