// The operations a file starts on its storage, and their cancellation.
#include "Dockra/Core/DXFile.hpp"
#include "Dockra/Core/DXItemOperations.hpp"

using dockra_detail::KeepAliveList;
using dockra_detail::startRequest;

// These three wrappers fix the keep-alive list to the one for files. The startRequest calls below
// name the same KeepAliveList::Files, so a change of list has to be made in both places.
void DXFile::retainRequest(const DXStorageRequestPtr& request) { dockra_detail::retainRequest(KeepAliveList::Files, request); }
void DXFile::releaseRequest(const DXStorageRequestPtr& request) { dockra_detail::releaseRequest(KeepAliveList::Files, request.get()); }
std::vector<DXStorageRequestPtr> DXFile::keptRequests() { return dockra_detail::keptRequests(KeepAliveList::Files); }

// The storage is opened first and the request is started from the open's success block, while a
// failed open goes straight to failure. The waiting block holds the file weakly, so a pending open
// does not keep it alive. If the file is gone by then, the block returns and calls neither success
// nor failure.
void DXFile::downloadContentsWithSuccessBlock_andFailureBlock(DataSuccess success, Failure failure) {
    std::weak_ptr<DXFile> weak = self();
    openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, [weak, success, failure] {
        auto file = weak.lock();
        if (!file) return;
        // Done after the open, just before the slot is filled again. Both download methods use
        // pDownloadContentsRequest_, so starting a download to a path also cancels a running
        // download to memory, and the other way round.
        file->cancelContentsDownload();
        // The start block captures the file strongly, unlike the block around it: once the request
        // is being started, the file has to stay valid for it.
        startRequest<DXFile>(
            file, &DXFile::pDownloadContentsRequest_, KeepAliveList::Files, "Failed to download file contents with error: %@",
            [file](DXStorageRequest& r, DXStorageRequest::Completion done) { r.downloadContentsForFile_withCompletion(file, std::move(done)); },
            [success, failure](const ns::Id& output, const ns::ErrorPtr& error) {
                if (error) {
                    if (failure) failure(error);
                } else if (success) {
                    // An output without data is still a success and reaches the caller as an empty
                    // Data, so the null pointer from data() is not dereferenced.
                    success(output.data() ? *output.data() : ns::Data());
                }
            });
    });
}

// Takes the same course and slot as the download to memory, but hands the path to the request. The
// path is captured by value because the caller's reference may be gone when the storage has
// opened.
void DXFile::downloadContentsToPath_withSuccessBlock_andFailureBlock(const ns::String& path, Success success, Failure failure) {
    std::weak_ptr<DXFile> weak = self();
    openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, [weak, path, success, failure] {
        auto file = weak.lock();
        if (!file) return;
        file->cancelContentsDownload();
        startRequest<DXFile>(
            file, &DXFile::pDownloadContentsRequest_, KeepAliveList::Files, "Failed to download file contents with error: %@",
            [file, path](DXStorageRequest& r, DXStorageRequest::Completion done) {
                r.downloadContentsForFile_toPath_withCompletion(file, path, std::move(done));
            },
            dockra_detail::successOrFailure(success, failure));
    });
}

// Starts the load in one of two ways. With open set, the storage is opened first and the load
// follows; otherwise a storage that exists but is closed is reported as an error and no request is
// made. A file released before the block runs gets no completion call.
void DXFile::loadInfoAndOpenStorageIfNeeded_withCompletion(bool open, FileCompletion completion) {
    std::weak_ptr<DXFile> weak = self();
    // Kept as a named block because it serves both as the open's success block and as a direct
    // call at the end.
    auto run = [weak, completion] {
        auto file = weak.lock();
        if (!file) return;
        file->cancelInfoLoad();
        startRequest<DXFile>(
            file, &DXFile::pLoadInfoRequest_, KeepAliveList::Files, "Failed to load file info with error: %@",
            [file](DXStorageRequest& r, DXStorageRequest::Completion done) { r.loadInfoForFile_withCompletion(file, std::move(done)); },
            [completion](const ns::Id& output, const ns::ErrorPtr& error) {
                // An error makes the file argument null even if an output came with it. An output
                // that is not a DXFile also gives null, then with a null error, so a caller has to
                // check the file as well as the error.
                if (completion) completion(error ? nullptr : output.objectAs<DXFile>(), error);
            });
    };
    // Adapts the single completion to the failure block the open expects, so a failed open, a
    // closed storage and a failed load all arrive through the same callback.
    auto failure = [completion](const ns::ErrorPtr& error) { if (completion) completion(nullptr, error); };
    if (open) return openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, run);
    auto storage = DXDockra::sharedKit()->storageForType(pStorageType());
    if (storage && !storage->isOpen()) return failure(NSError_Additions::storageNotOpenErrorWithStorage(*storage));
    run();  // without a storage the request itself reports that none is available
}

// Both upload methods differ only in the start block they build; opening, cancelling and reporting
// are left to startUpload. The data is reached through a shared pointer because the start block is
// copied into further blocks on its way to the request.
void DXFile::uploadContents_openStorageIfNeeded_withSuccessBlock_andFailureBlock(const ns::Data& contents, bool open,
                                                                                 Success success, Failure failure) {
    auto held = std::make_shared<const ns::Data>(contents);  // one copy, however often the start is passed on
    startUpload_openStorageIfNeeded_withSuccessBlock_andFailureBlock(
        [held](DXStorageRequest& r, const DXFilePtr& file, DXStorageRequest::Completion done) {
            r.uploadContents_forFile_withCompletion(*held, file, std::move(done));
        },
        open, std::move(success), std::move(failure));
}

// The storage is opened when needed, since the flag is fixed to true. Only the local path travels
// with the block, and the request gets it when it starts.
void DXFile::uploadContentsOfFile_withSuccessBlock_andFailureBlock(const ns::String& localPath, Success success, Failure failure) {
    startUpload_openStorageIfNeeded_withSuccessBlock_andFailureBlock(
        [localPath](DXStorageRequest& r, const DXFilePtr& file, DXStorageRequest::Completion done) {
            r.uploadContentsOfFile_forFile_withCompletion(localPath, file, std::move(done));
        },
        true, std::move(success), std::move(failure));
}

// Common path of the uploads. The start block receives the request, the file and the completion,
// so a new kind of upload needs only another start block and inherits the cancel and error
// handling.
void DXFile::startUpload_openStorageIfNeeded_withSuccessBlock_andFailureBlock(StartUpload start, bool open, Success success,
                                                                              Failure failure) {
    std::weak_ptr<DXFile> weak = self();
    auto run = [weak, start, success, failure] {
        auto file = weak.lock();
        if (!file) return;
        // Either kind of upload replaces the other, since both use pUploadContentsRequest_. A
        // running download is left alone.
        file->cancelContentsUpload();
        startRequest<DXFile>(
            file, &DXFile::pUploadContentsRequest_, KeepAliveList::Files, "Failed to upload file contents with error: %@",
            [file, start](DXStorageRequest& r, DXStorageRequest::Completion done) { start(r, file, std::move(done)); },
            dockra_detail::successOrFailure(success, failure));
    };
    if (open) return openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, run);
    auto storage = DXDockra::sharedKit()->storageForType(pStorageType());
    // Only a storage that was found and is closed stops here. With no storage for the type, the
    // condition is false and run() goes on to make the request, as in the info load.
    if (storage && !storage->isOpen()) {
        if (failure) failure(NSError_Additions::storageNotOpenErrorWithStorage(*storage));
        return;
    }
    run();
}

// No file is needed to report a failed open, so failure is passed to the open directly. Success
// and failure of the request itself are told apart by the block from successOrFailure.
void DXFile::deleteWithSuccessBlock_andFailureBlock(Success success, Failure failure) {
    std::weak_ptr<DXFile> weak = self();
    openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, [weak, success, failure] {
        if (auto file = weak.lock()) {
            startRequest<DXFile>(
                file, &DXFile::pDeleteRequest_, KeepAliveList::Files, "Failed to delete file with error: %@",
                [file](DXStorageRequest& r, DXStorageRequest::Completion done) { r.deleteFile_withCompletion(file, std::move(done)); },
                dockra_detail::successOrFailure(success, failure));
        }
    });
}

// The new name is copied into both the waiting block and the start block, since each may run after
// this method has returned.
void DXFile::renameTo_withSuccessBlock_andFailureBlock(const ns::String& name, Success success, Failure failure) {
    std::weak_ptr<DXFile> weak = self();
    openStorageIfNeededWithFailureBlock_andSuccessBlock(failure, [weak, name, success, failure] {
        if (auto file = weak.lock()) {
            startRequest<DXFile>(
                file, &DXFile::pRenamRequest_, KeepAliveList::Files, "Failed to rename file with error: %@",
                [file, name](DXStorageRequest& r, DXStorageRequest::Completion done) { r.renameFile_to_withCompletion(file, name, std::move(done)); },
                dockra_detail::successOrFailure(success, failure));
        }
    });
}

// Shared by copy and move. Unlike the other operations here it does not open the storage first but
// starts the request at once, so it can hold the file strongly from the beginning.
void DXFile::transfer(bool moving, const DXFolderPtr& folder, const ns::String& name, FileCompletion completion) {
    auto file = self();
    auto finish = [folder, completion](const ns::Id& output, const ns::ErrorPtr& error) {
        DXFilePtr result = error ? nullptr : output.objectAs<DXFile>();
        // The resulting file is given the target folder as parent before the completion sees it.
        // After an error, or with an output that is not a DXFile, there is no result and no parent
        // is changed.
        if (result) result->setPParent(folder);
        if (completion) completion(result, error);
    };
    // The branches differ in slot, log message and request method but share the finish block. With
    // separate slots, a copy and a move of the same file can be cancelled independently.
    if (moving) {
        startRequest<DXFile>(
            file, &DXFile::pMoveRequest_, KeepAliveList::Files, "Failed to move file with error: %@",
            [file, folder, name](DXStorageRequest& r, DXStorageRequest::Completion done) {
                r.moveFile_toFolder_withName_completion(file, folder, name, std::move(done));
            },
            finish);
    } else {
        startRequest<DXFile>(
            file, &DXFile::pCopyRequest_, KeepAliveList::Files, "Failed to copy file with error: %@",
            [file, folder, name](DXStorageRequest& r, DXStorageRequest::Completion done) {
                r.copyFile_toFolder_withName_completion(file, folder, name, std::move(done));
            },
            finish);
    }
}

void DXFile::copyToFolder_withName_completion(const DXFolderPtr& folder, const ns::String& name, FileCompletion completion) {
    transfer(false, folder, name, std::move(completion));
}

void DXFile::moveToFolder_withName_completion(const DXFolderPtr& folder, const ns::String& name, FileCompletion completion) {
    transfer(true, folder, name, std::move(completion));
}

// Each cancel method names the slot that the matching operation fills, and the text describes that
// operation. A new operation needs its own slot and cancel method, plus an entry in the group
// cancel below.
void DXFile::cancelContentsDownload() {
    dockra_detail::cancelRequest<DXFile>(*this, &DXFile::pDownloadContentsRequest_, "Downloading file contents was cacelled");
}
void DXFile::cancelContentsUpload() {
    dockra_detail::cancelRequest<DXFile>(*this, &DXFile::pUploadContentsRequest_, "Uploading file contents was cancelled");
}
void DXFile::cancelInfoLoad() { dockra_detail::cancelRequest<DXFile>(*this, &DXFile::pLoadInfoRequest_, "Loading file info was cancelled"); }
void DXFile::cancelDelete() { dockra_detail::cancelRequest<DXFile>(*this, &DXFile::pDeleteRequest_, "Deleting file was cancelled"); }
void DXFile::cancelRename() { dockra_detail::cancelRequest<DXFile>(*this, &DXFile::pRenamRequest_, "Renaming file was cancelled"); }
void DXFile::cancelCopyRequest() { dockra_detail::cancelRequest<DXFile>(*this, &DXFile::pCopyRequest_, "Copying file was cancelled"); }
void DXFile::cancelMoveRequest() { dockra_detail::cancelRequest<DXFile>(*this, &DXFile::pMoveRequest_, "Moving file was cancelled"); }

// Stops the other operations of this file while an upload carries on, for callers that must not
// lose contents being written.
void DXFile::cancelAllRequestsExceptForContentsUpload() {
    cancelContentsDownload();
    cancelInfoLoad();
    cancelDelete();
    cancelRename();
    cancelCopyRequest();
    cancelMoveRequest();
}

// Built on the method above, so an operation added there is covered here too.
void DXFile::cancelAllRequests() {
    cancelContentsUpload();
    cancelAllRequestsExceptForContentsUpload();
}
