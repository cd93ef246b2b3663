// The ownCloud request's writes. Uploads carry the file's version (If-Match)
// and creates never replace (If-None-Match: *); renames never replace
// (Overwrite: F); copies and moves replace their target, as the batch
// controller reaches them only after its conflict question.
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFolder.hpp"
#include "Dockra/Providers/OwnCloud/DXOwnCloudCopy.hpp"
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorage.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVVersions.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVWeakTagCheck.hpp"

namespace {

// Each operation becomes one client call, and a write that makes or changes a file then goes
// through confirmWrite, which reads the result back before the request finishes. Uploads and
// creates meet in putSource, file copies and moves in transferTo, and both kinds of delete in
// removeItem; these differ only in the conditions they send and in how a refused status is
// translated. The client's callbacks hold the request weakly and the items strongly, so a request
// let go midway reports nothing. The caller's items are changed only after the server has accepted
// the write.
const auto joinPath = &DXWebDAVStorageRequest::joinPath;

// The rename of an item in place: its name, the last segment of its path and of its display path.
void renameInPlace(DXItem& item, const ns::String& name) {
    // The parent of each path is kept and only the last segment changes: "/docs/a.txt" renamed to
    // "b.txt" becomes "/docs/b.txt". The display path is built from its own parent, because it may
    // differ from the provider path. A missing path counts as "/".
    item.setPName(name);
    item.setPPath(joinPath(item.pPath().value_or("/").stringByDeletingLastPathComponent(), name));
    item.setPHumanRedablePath(joinPath(item.pHumanRedablePath().value_or("/").stringByDeletingLastPathComponent(), name));
}

// A rename refused because the name is taken (Overwrite: F gives 412).
ns::Block<ns::ErrorPtr(ns::Integer)> takenName(const ns::String& target) {
    // The target is captured by value, since the block runs long after the caller has returned. A
    // null answer means "not my case" and lets failWith fall back to libraryError.
    return [target](ns::Integer status) -> ns::ErrorPtr {
        return status == 412 ? dx_webdav::destinationExistsError(DXErrorCodeMoveDestinationExists, target) : nullptr;
    };
}

// A write into a folder that is not there (409 Conflict).
ns::Block<ns::ErrorPtr(ns::Integer)> missingFolder(const DXFolderPtr& folder) {
    return [folder](ns::Integer status) -> ns::ErrorPtr {
        // 409 speaks of the parent folder, while 404 is left to libraryError, which ties it to the
        // item the call was made for.
        return status == 409 ? NSError_Additions::folderDoesNotExistErrorWithFolder(*folder) : nullptr;
    };
}

// The date and version the follow-up read found; unknown when it found nothing.
void takeReadBack(const DXFilePtr& file, const ns::OwnCloudEntry* entry) {
    // The write has replaced the old version, so keeping its tag would make the next upload fail
    // its If-Match.
    if (!entry) return dx_webdav::forgetVersion(file);
    file->setPModificationDate(DXOwnCloudStorageRequest::dateForItem(*entry));
    // The next upload of this file sends this tag, so it has to be the one from after the write.
    dx_webdav::storeTag(file, entry->etag);
}

// A file written to `path` whose read-back gave nothing: known by name and place, date and version unknown.
DXFilePtr writtenFile(const ns::OwnCloudEntry* entry, const ns::String& path, const DXFolderPtr& folder, const ns::String& name) {
    // With no entry, one is made that holds just the parent folder's path. The name is passed
    // separately in both cases, because a depth-0 read gives an entry without a name.
    ns::OwnCloudEntry unknown;
    unknown.filePath = path.stringByDeletingLastPathComponent().UTF8String();
    DXFilePtr file = DXOwnCloudStorageRequest::fileForItem_withParentFolder_andFileName(entry ? *entry : unknown, folder, name);
    // Whatever size and date the blank entry led to say nothing about the real file, so they are
    // cleared here, and the path is set to the one written to.
    if (!entry) {
        file->setPPath(path);
        file->setPSizeInBytes(std::nullopt);
        dx_webdav::forgetVersion(file);
    }
    return file;
}

}  // namespace

// ---- files ----------------------------------------------------------------------------------

DXUploadSourcePtr DXOwnCloudStorageRequest::temporarySourceWithData(const ns::Data& contents) {
    // Gives in-memory bytes the same form as a local file, so both kinds of upload share one path
    // from here on.
    std::optional<std::string> temp = tempFilePath();
    if (!temp || !contents.writeToFile_atomically(ns::String(*temp), true)) {
        // tempFilePath has already created the file, so a failed write must remove it.
        if (temp) deleteTempFileAtPath(*temp);
        return nullptr;
    }
    // The length travels with the source and later becomes the file's size in putVersioned.
    return DXUploadSource::sourceWithTemporaryFile(ns::String(*temp), static_cast<ns::UInteger>(contents.length()));
}

// The one place where bytes are sent. It finishes the request itself on failure only; on success
// onSuccess must bring it to an end, which both callers do through confirmWrite. The translate
// block sees the HTTP status and the client's error, and its result is what the caller receives.
void DXOwnCloudStorageRequest::putSource(const DXUploadSourcePtr& contents, const ns::String& address,
                                         const ns::WebDAVPreconditions& conditions,
                                         ns::Block<ns::ErrorPtr(ns::Integer, const ns::ErrorPtr&)> translate,
                                         ns::Block<void()> onSuccess, const Completion& completion) {
    if (!contents) {
        // Reported through finishLater, so the completion does not run inside the call that
        // started the upload.
        return finishLater(NSError_Additions::dockraErrorWithCode_andMessageFormat(
                               DXErrorCodeWriteFailed, "ownColoud - Could not write data to temporary file"),
                           completion);
    }
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    // The source (and its temporary file) is held until the upload has answered.
    auto failed = [weak, contents, translate, completion](const ns::ErrorPtr& error, ns::Integer status) {
        // With the request gone there is nobody to report to, so the error is not even translated.
        auto request = weak.lock();
        if (!request) return;
        request->finishWithOutput_error_callback(ns::Id(), translate(status, error), completion);
    };
    // upload returns its operation, so it is stored directly for cancel() and the queue need not
    // be watched.
    pRequestOperation_ = pCommunication_->upload(
        contents->pPath().UTF8String(), address.UTF8String(), conditions,
        [weak, contents, onSuccess](const ns::WebDAVResult&) {
            if (weak.lock()) onSuccess();
        },
        [failed](ns::Integer status, const ns::ErrorPtr& error) { failed(error, status); },
        [failed](const ns::ErrorPtr& error) { failed(error, 0); });
}

void DXOwnCloudStorageRequest::uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file,
                                                                     Completion completion) {
    // A null source is passed on as it is; putSource turns it into the error.
    uploadSource_forFile(temporarySourceWithData(contents), file, completion);
}

void DXOwnCloudStorageRequest::uploadContentsOfFile_forFile_withCompletion(const ns::String& localPath, const DXFilePtr& file,
                                                                           Completion completion) {
    // Both blocks capture by reference, so they may run only while this method is still on the
    // stack; anything that outlives it is copied further down.
    DXUploadSource::withFile(
        localPath, [&](const DXUploadSourcePtr& source) { uploadSource_forFile(source, file, completion); },
        [&](const ns::ErrorPtr& error) { finishLater(error, completion); });
}

// Chooses the guard for replacing a file. A strong tag goes straight into If-Match, a missing tag
// means an upload without a condition, and a weak tag first needs reads of the server's present
// version.
void DXOwnCloudStorageRequest::uploadSource_forFile(const DXUploadSourcePtr& contents, const DXFilePtr& file,
                                                    const Completion& completion) {
    if (!contents) return putVersioned(contents, file, std::nullopt, completion);  // fails: nothing to send
    const std::optional<std::string> stored = dx_webdav::storedTagOf(*file);
    // For example "abc" is strong and is sent at once, while W/"abc" is weak and takes the longer
    // way below.
    if (!stored || !dx_webdav::isWeakTag(*stored)) return putVersioned(contents, file, stored, completion);
    // A weak tag never matches If-Match: wait for the server's tag to turn strong (see DXWebDAVWeakTagCheck).
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    // Reads the server's version for the weak tag check. If the read fails, failWith finishes the
    // whole request and answer is not called, so the check goes no further and nothing is
    // uploaded.
    auto read = [weak, file, completion](std::function<void(dx_webdav::ServerVersion)> answer) {
        auto request = weak.lock();
        if (!request) return;
        // watched runs its block before returning, so capturing by reference is fine here; the
        // client's callbacks inside run later and copy what they need.
        request->watched([&] {
            request->pCommunication_->readFile(
                request->addressOf(file->pPath().value_or("")).UTF8String(),
                [weak, answer](const std::vector<ns::OwnCloudEntry>& entries) {
                    if (!weak.lock()) return;
                    // No entry is answered as neither tag nor date, leaving the decision to the
                    // check.
                    if (entries.empty()) return answer({});
                    const auto& entry = entries.front();
                    // A date of 0 or less is passed as no date. Turned into 1 January 1970 it
                    // would, as an If-Unmodified-Since limit, refuse practically any file.
                    answer({entry.etag, entry.date > 0 ? std::optional<ns::Date>(ns::Date::dateWithTimeIntervalSince1970(
                                                             static_cast<ns::TimeInterval>(entry.date)))
                                                       : std::nullopt});
                },
                request->failWith(ItemKind::File, file, completion));
        });
    };
    // The check ends in one of two ways: the file has changed and nothing is sent, or the upload
    // goes on with the tag or date the check chose.
    dx_webdav::checkWeakTag(*stored, read, [weak, contents, file, completion](dx_webdav::CheckedUpload checked) {
        auto request = weak.lock();
        if (!request) return;
        if (checked.changedOnServer) {
            // The same error a 412 gives in putVersioned, so the caller need not know which of the
            // two noticed the change.
            return request->finishWithOutput_error_callback(ns::Id(), dx_webdav::changedOnServerError(*file), completion);
        }
        request->putVersioned(contents, file, checked.ifMatch, completion, checked.ifUnmodifiedSince);
    });
}

// Replaces the content of an existing file under the conditions given. Either may be absent, and
// an absent one is left unset.
void DXOwnCloudStorageRequest::putVersioned(const DXUploadSourcePtr& contents, const DXFilePtr& file, std::optional<std::string> ifMatch,
                                            const Completion& completion, std::optional<ns::Date> ifUnmodifiedSince) {
    const ns::String address = addressOf(file->pPath().value_or(""));
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    ns::WebDAVPreconditions conditions;
    conditions.ifMatch = std::move(ifMatch);
    conditions.ifUnmodifiedSince = ifUnmodifiedSince;
    // The size is captured when this call is built, even for a null source; it is then 0 and stays
    // unused, as putSource fails before sending.
    putSource(
        contents, address, conditions,
        [file](ns::Integer status, const ns::ErrorPtr& error) {
            // Here a 412 means that If-Match or If-Unmodified-Since did not hold, so the server
            // kept its own version.
            if (status == 412) return dx_webdav::changedOnServerError(*file);
            return libraryError(error, ItemKind::File, *file);
        },
        [weak, file, address, size = contents ? contents->pLength() : 0, completion] {
            if (auto request = weak.lock()) {
                request->confirmWrite(address, [file, size](const ns::OwnCloudEntry* entry) {
                    // The same object, with the server's date and the size just written.
                    file->setPSizeInBytes(size);
                    // The size comes from what was sent and stands even when the read-back finds
                    // nothing; date and tag come from the server or become unknown.
                    takeReadBack(file, entry);
                    return ns::Id(file);
                }, completion);
            }
        },
        completion);
}

void DXOwnCloudStorageRequest::createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                                                  const DXFolderPtr& folder, Completion completion) {
    createFileWithName_andSource_inFolder(name, temporarySourceWithData(contents), folder, completion);
}

void DXOwnCloudStorageRequest::createFileWithName_andContentsOfFile_inFolder_withCompletion(const ns::String& name,
                                                                                            const ns::String& localPath,
                                                                                            const DXFolderPtr& folder,
                                                                                            Completion completion) {
    // As in uploadContentsOfFile, the blocks borrow the arguments and must run before this method
    // returns.
    DXUploadSource::withFile(
        localPath,
        [&](const DXUploadSourcePtr& source) { createFileWithName_andSource_inFolder(name, source, folder, completion); },
        [&](const ns::ErrorPtr& error) { finishLater(error, completion); });
}

// Sends a new file under the given name and reports a new DXFile for it. A folder without a path
// counts as the root.
void DXOwnCloudStorageRequest::createFileWithName_andSource_inFolder(const ns::String& name, const DXUploadSourcePtr& contents,
                                                                     const DXFolderPtr& folder, const Completion& completion) {
    const ns::String path = joinPath(folder->pPath().value_or("/"), name);
    const ns::String address = addressOf(path);
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    ns::WebDAVPreconditions conditions;
    // There is no earlier version to compare with; the condition asks instead that nothing exists
    // at the address.
    conditions.ifNoneMatchAny = true;
    putSource(
        contents, address, conditions,
        [folder, path](ns::Integer status, const ns::ErrorPtr& error) {
            // The same 412 that means "changed on the server" for an upload means "name taken"
            // here, because the condition sent is a different one.
            if (status == 412) return dx_webdav::destinationExistsError(DXErrorCodeCopyDestinationExists, path);
            if (status == 409) return NSError_Additions::folderDoesNotExistErrorWithFolder(*folder);
            // The folder is the item handed over, so a 404 is reported as a missing folder: the
            // file itself was not expected to exist.
            return libraryError(error, ItemKind::Folder, *folder);
        },
        [weak, folder, name, path, address, completion] {
            if (auto request = weak.lock()) {
                // Unlike an upload, this builds a new object, and its size is unknown when the
                // read-back gives nothing.
                request->confirmWrite(address, [folder, name, path](const ns::OwnCloudEntry* entry) {
                    return ns::Id(writtenFile(entry, path, folder, name));
                }, completion);
            }
        },
        completion);
}

void DXOwnCloudStorageRequest::renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) {
    const ns::String path = file->pPath().value_or("");
    const ns::String target = joinPath(path.stringByDeletingLastPathComponent(), name);
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    // moveItem does not return its operation, so it runs inside watched for cancel() to find it.
    // The source is given with the base path and the target without it, as in the other moves and
    // the copy; the read-back needs the base path again.
    watched([&] {
        pCommunication_->moveItem(
            addressOf(path).UTF8String(), target.UTF8String(), ns::WebDAVOverwrite::Never,
            [weak, file, name, target, completion](const ns::WebDAVResult&) {
                auto request = weak.lock();
                if (!request) return;
                request->confirmWrite(request->addressOf(target), [file, name](const ns::OwnCloudEntry* entry) {
                    // Moved on the server: the item follows, whatever the read-back says.
                    renameInPlace(*file, name);
                    // The old tag is replaced along with the name, so the next upload is checked
                    // against the version read after the move.
                    takeReadBack(file, entry);
                    return ns::Id(file);
                }, completion);
            },
            failWith(ItemKind::File, file, completion,
                     takenName(target)),
            failBeforeRequest(completion));
    });
}

void DXOwnCloudStorageRequest::deleteFile_withCompletion(const DXFilePtr& file, Completion completion) {
    removeItem(ItemKind::File, file, ns::Id(file), completion);
}

// Shared by files and folders. The item gives the path and, with kind, the error for a 404; output
// is passed apart because it must hold the caller's own type. Nothing is left to read back, so the
// request finishes at once.
void DXOwnCloudStorageRequest::removeItem(ItemKind kind, const std::shared_ptr<DXItem>& item, const ns::Id& output,
                                          const Completion& completion) {
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    watched([&] {
        pCommunication_->deleteItem(
            addressOf(item->pPath().value_or("")).UTF8String(),
            [weak, output, completion](const ns::WebDAVResult&) {
                if (auto request = weak.lock()) request->finishWithOutput_error_callback(output, nullptr, completion);
            },
            failWith(kind, item, completion));
    });
}

void DXOwnCloudStorageRequest::copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder,
                                                                     const ns::String& name, Completion completion) {
    transferTo(file, folder, name, true, completion);
}

void DXOwnCloudStorageRequest::moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder,
                                                                     const ns::String& name, Completion completion) {
    transferTo(file, folder, name, false, completion);
}

// Copy and move differ only in the client call. With folder "/docs" and name "b.txt" the target is
// "/docs/b.txt", whatever the file was called before.
void DXOwnCloudStorageRequest::transferTo(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name, bool copying,
                                          const Completion& completion) {
    const std::string source = addressOf(file->pPath().value_or("")).UTF8String();
    const ns::String target = joinPath(folder->pPath().value_or("/"), name);
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    // The result is a new DXFile for the target; the source object is not touched, so after a move
    // it still carries its old path.
    auto success = [weak, folder, name, target, completion](const ns::WebDAVResult&) {
        auto request = weak.lock();
        if (!request) return;
        request->confirmWrite(request->addressOf(target), [folder, name, target](const ns::OwnCloudEntry* entry) {
            return ns::Id(writtenFile(entry, target, folder, name));
        }, completion);
    };
    // 409 names the destination folder and 404 the source file, so the caller can tell which of
    // the two is missing.
    auto failure = failWith(ItemKind::File, file, completion, missingFolder(folder));
    watched([&] {
        if (copying) {
            DXOwnCloudCopy::copyFileOrFolder_toDestiny_onCommunication(source, target.UTF8String(), *pCommunication_, success,
                                                                       failure, failBeforeRequest(completion));
        } else {
            // Replace has to be stated here, where the renames state Never with the same call.
            pCommunication_->moveItem(source, target.UTF8String(), ns::WebDAVOverwrite::Replace, success, failure,
                                      failBeforeRequest(completion));
        }
    });
}

// ---- folders --------------------------------------------------------------------------------

void DXOwnCloudStorageRequest::createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder,
                                                                            Completion completion) {
    // The new folder is built from its parent and name without a read-back, so the cancel rule of
    // confirmWrite does not apply. A missing parent gives the same error whether the server
    // answers 409 or 404.
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    watched([&] {
        pCommunication_->createFolder(
            addressOf(joinPath(folder->pPath().value_or("/"), name)).UTF8String(),
            [weak, folder, name, completion](const ns::WebDAVResult&) {
                if (auto request = weak.lock()) {
                    request->finishWithOutput_error_callback(ns::Id(folderInsideFolder_withNewName(folder, name)), nullptr,
                                                             completion);
                }
            },
            failWith(ItemKind::Folder, folder, completion,
                     missingFolder(folder)),
            failBeforeRequest(completion));
    });
}

void DXOwnCloudStorageRequest::deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    // Passing Folder makes a 404 come back as a missing folder instead of a missing file.
    removeItem(ItemKind::Folder, folder, ns::Id(folder), completion);
}

void DXOwnCloudStorageRequest::renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name,
                                                              Completion completion) {
    const ns::String path = folder->pPath().value_or("");
    const ns::String target = joinPath(path.stringByDeletingLastPathComponent(), name);
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    watched([&] {
        pCommunication_->moveItem(
            addressOf(path).UTF8String(), target.UTF8String(), ns::WebDAVOverwrite::Never,
            [weak, folder, name, completion](const ns::WebDAVResult&) {
                auto request = weak.lock();
                if (!request) return;
                // No date or version is read for a folder, so it is renamed as soon as the server
                // has agreed, and the caller gets the same object back.
                renameInPlace(*folder, name);
                request->finishWithOutput_error_callback(ns::Id(folder), nullptr, completion);
            },
            failWith(ItemKind::Folder, folder, completion,
                     takenName(target)),
            failBeforeRequest(completion));
    });
}
