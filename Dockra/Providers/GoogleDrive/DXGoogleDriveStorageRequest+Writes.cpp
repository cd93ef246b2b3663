// The Drive request's writes: upload (guarded by modifiedTime), create,
// folders, rename, copy, move, and deletion into the trash.
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorage.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

namespace {

// An item without a path gives an empty id.
std::string idOf(const DXItem& item) { return item.pPath() ? item.pPath()->UTF8String() : std::string(); }

}  // namespace

// Adds no cancel check of its own, so handlers must come wrapped by whileWanted or endWithItem.
// The ticket is kept for cancel() to reach.
void DXGoogleDriveStorageRequest::patch(const std::string& id, const nlohmann::json& metadata, const DXGoogleDriveService::Query& query,
                                        BodyHandler handler) {
    pServiceTicket_ = pStorage_->pDriveService()->send("PATCH", "/drive/v3/files/" + id, query, metadata, std::move(handler));
}

// Works in two calls: it reads the file's current state, then sends the contents only if that
// state still matches the resource stored with the item.
void DXGoogleDriveStorageRequest::uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file,
                                                                        Completion completion) {
    begin(std::move(completion));
    // The stored resource supplies the id, the modifiedTime to compare and the MIME type, so an
    // item without one cannot be uploaded.
    auto stored = storedDriveFile(*file);
    if (!stored) {
        std::weak_ptr<DXGoogleDriveStorageRequest> weak = self();
        // Reported on a later turn of the main queue, so the completion does not run inside this
        // call. The request is held weakly and may be gone by then.
        ns::dispatchMain([weak, file] {
            if (auto request = weak.lock()) {
                request->finishWithOutput_andError(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(
                                                                 DXErrorCodeUploadFailed, "Google Drive - %@ holds no file resource.",
                                                                 file->pName().value_or("")));
            }
        });
        return;
    }
    // The bytes are copied because they are sent only after the first answer, when the caller's
    // data may no longer exist. The shared pointer lets the handler be copied without copying them
    // again.
    auto bytes = std::make_shared<std::string>(contents.asStringView());
    // The file's current version first: a change made elsewhere since it was read is never overwritten.
    pServiceTicket_ = pStorage_->pDriveService()->getFile(
        stored->id, {{"fields", "modifiedTime,trashed"}},
        whileWanted([this, file, stored = *stored, bytes](const std::string& body, const ns::ErrorPtr& error) {
            // A missing file and, further down, one in the trash are both reported as a file that
            // does not exist.
            if (error && error->code() == 404) return finishWithOutput_andError(ns::Id(), NSError_Additions::fileDoesNotExistErrorWithFile(*file));
            if (error) return finishWithOutput_andError(ns::Id(), error);
            nlohmann::json current;
            if (ns::ErrorPtr unreadable = DXGoogleDriveJSON::parseObject(body, current)) return finishWithOutput_andError(ns::Id(), unreadable);
            if (current.value("trashed", false)) return finishWithOutput_andError(ns::Id(), NSError_Additions::fileDoesNotExistErrorWithFile(*file));
            const std::string now = current.value("modifiedTime", std::string());
            // The times are compared as text, so any difference stops the upload, not just a later
            // time: stored "10:00" against "10:05" ends in the write error with nothing sent. A
            // stored resource without a time skips the comparison.
            if (!stored.modifiedTime.empty() && now != stored.modifiedTime) {
                return finishWithOutput_andError(ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(
                                                               DXErrorCodeWriteFailed, "File changed on the server: %@",
                                                               file->pHumanRedablePath().value_or(file->pName().value_or(""))));
            }
            // The stored id addresses the existing file, and the empty metadata object asks for no
            // change of name or folder. The new ticket replaces that of the finished read, so
            // cancel() now reaches the upload.
            pServiceTicket_ = pStorage_->pDriveService()->upload(
                stored.id, nlohmann::json::object(), *bytes, stored.mimeType, cItemFields,
                endWithItem([file](const DXGoogleDriveFile& drive) {
                    // The caller's own object takes the new modifiedTime, so a second upload of it
                    // compares against this version and not the one before.
                    updateFile_withDriveFile(*file, drive);
                    return ns::Id(file);
                }));
        }));
}

void DXGoogleDriveStorageRequest::createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                                                    const DXFolderPtr& folder, Completion completion) {
    begin(std::move(completion));
    // The inner braces around the single id make a JSON array, the form Drive expects for parents.
    const nlohmann::json metadata = {{"name", name.UTF8String()}, {"parents", {idOf(*folder)}}};
    pServiceTicket_ = pStorage_->pDriveService()->upload(
        "", metadata, std::string(contents.asStringView()), "", cItemFields,
        endWithItem([folder](const DXGoogleDriveFile& drive) { return ns::Id(fileForDriveFile_andParentFolder(drive, folder)); }));
}

void DXGoogleDriveStorageRequest::createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder,
                                                                              Completion completion) {
    begin(std::move(completion));
    // The MIME type is what makes Drive create a folder. There are no contents, so a plain POST
    // does instead of an upload.
    const nlohmann::json metadata = {{"name", name.UTF8String()}, {"mimeType", DXGoogleDriveFolderMimeType}, {"parents", {idOf(*folder)}}};
    pServiceTicket_ = pStorage_->pDriveService()->send(
        "POST", "/drive/v3/files", {{"fields", cItemFields}}, metadata,
        endWithItem([folder](const DXGoogleDriveFile& drive) { return ns::Id(folderForDriveFile_andParentFolder(drive, folder)); }));
}

// Drive addresses files by id, so a rename changes metadata only and the id in pPath stays valid.
void DXGoogleDriveStorageRequest::renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) {
    begin(std::move(completion));
    patch(idOf(*file), {{"name", name.UTF8String()}}, {{"fields", cItemFields}}, endWithItem([file](const DXGoogleDriveFile& drive) {
              // The caller's object is updated in place and is also the output. This happens after
              // a successful answer, so a failed rename leaves it untouched.
              updateFile_withDriveFile(*file, drive);
              return ns::Id(file);
          }));
}

// Same path as renameFile. Only this folder's own fields and display path are updated here.
void DXGoogleDriveStorageRequest::renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name, Completion completion) {
    begin(std::move(completion));
    patch(idOf(*folder), {{"name", name.UTF8String()}}, {{"fields", cItemFields}}, endWithItem([folder](const DXGoogleDriveFile& drive) {
              updateFile_withDriveFile(*folder, drive);
              return ns::Id(folder);
          }));
}

void DXGoogleDriveStorageRequest::copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                                                        Completion completion) {
    begin(std::move(completion));
    // The copy gets its own id from Drive. The output is a new item under the target folder, and
    // the source object is not changed.
    pServiceTicket_ = pStorage_->pDriveService()->send(
        "POST", "/drive/v3/files/" + idOf(*file) + "/copy", {{"fields", cItemFields}},
        nlohmann::json{{"name", name.UTF8String()}, {"parents", {idOf(*folder)}}},
        endWithItem([folder](const DXGoogleDriveFile& drive) { return ns::Id(fileForDriveFile_andParentFolder(drive, folder)); }));
}

// Moves and renames in one PATCH: the folders travel in the query, the name in the body.
void DXGoogleDriveStorageRequest::moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                                                        Completion completion) {
    begin(std::move(completion));
    DXGoogleDriveService::Query query{{"fields", cItemFields}, {"addParents", idOf(*folder)}};
    // Only the first parent the file was read with is left; a file in several folders stays in the others.
    auto stored = storedDriveFile(*file);
    // With stored parents A and B and target C, the query adds C and removes A, leaving B and C.
    // Without a stored parent nothing is removed.
    if (stored && !stored->parents.empty()) query.emplace_back("removeParents", stored->parents.front());
    patch(idOf(*file), {{"name", name.UTF8String()}}, query,
          endWithItem([folder](const DXGoogleDriveFile& drive) { return ns::Id(fileForDriveFile_andParentFolder(drive, folder)); }));
}

// ---- deletion ---------------------------------------------------------------------------------

void DXGoogleDriveStorageRequest::deleteFile_withCompletion(const DXFilePtr& file, Completion completion) {
    // Deleting means moving to the trash; only the permanentlyDelete methods remove a file
    // outright.
    trashFile_withCompletion(file, std::move(completion));
}

// Goes to the trash like deleteFile, and trashFolder does the begin, so it must not be called here
// as well.
void DXGoogleDriveStorageRequest::deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    trashFolder_withCompletion(folder, std::move(completion));
}

void DXGoogleDriveStorageRequest::trashFile_withCompletion(const DXFilePtr& file, Completion completion) {
    begin(std::move(completion));
    // False selects the PATCH that marks the item as trashed.
    executeDeleteQuery(false, file);
}

void DXGoogleDriveStorageRequest::trashFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    begin(std::move(completion));
    executeDeleteQuery(false, folder);
}

// Skips the trash: true selects the DELETE call.
void DXGoogleDriveStorageRequest::permanentlyDeleteFile_withCompletion(const DXFilePtr& file, Completion completion) {
    begin(std::move(completion));
    executeDeleteQuery(true, file);
}

void DXGoogleDriveStorageRequest::permanentlyDeleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    begin(std::move(completion));
    executeDeleteQuery(true, folder);
}

// Expects begin to have been called already, since the handler ends the request through
// finishWithOutput_andError.
void DXGoogleDriveStorageRequest::executeDeleteQuery(bool permanently, const std::shared_ptr<DXItem>& item) {
    // The item is the output also when the call failed; the item layer reads the error first.
    auto handler = whileWanted([this, item](const std::string&, const ns::ErrorPtr& error) { finishWithOutput_andError(ns::Id(item), error); });
    if (permanently) {
        // DELETE goes out without a query or a body, hence the empty list and nullopt.
        pServiceTicket_ = pStorage_->pDriveService()->send("DELETE", "/drive/v3/files/" + idOf(*item), {}, std::nullopt, std::move(handler));
    } else {
        // No fields are asked for, because the handler ignores the body and looks at the error
        // alone.
        patch(idOf(*item), {{"trashed", true}}, {}, std::move(handler));
    }
}
