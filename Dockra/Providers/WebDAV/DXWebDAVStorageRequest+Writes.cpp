// The WebDAV request's writes: each is one client request followed by the
// confirming PROPFIND. Uploads carry the file's version; creates never
// replace; copies and moves never overwrite.
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVOperation.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVVersions.hpp"

using dx_webdav::changedOnServerError;
using dx_webdav::destinationExistsError;
using dx_webdav::forgetVersion;
using dx_webdav::isWeakTag;
using dx_webdav::lockedOnServerError;
using dx_webdav::storedTagOf;

namespace {

// The message names the folder that is missing, so callers pass the parent of their target: for
// /docs/a.txt the path given here is /docs.
ns::ErrorPtr missingFolderError(const ns::String& path) {
    return NSError_Additions::dockraErrorWithCode_andMessage(
        DXErrorCodeFolderDoesNotExist, ns::stringWithFormat("Folder does not exist (storage: WebDAV, path: %@)", path));
}

}  // namespace

// ---- files ----------------------------------------------------------------------------------

void DXWebDAVStorageRequest::uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file,
                                                                   Completion completion) {
    uploadSource_forFile(DXUploadSource::sourceWithData(contents), file, completion);
}

// The file is opened by withFile, which answers with a source to upload or with an error. Both
// callbacks capture by reference, so this relies on withFile running them before it returns. On an
// error no request has been sent, and finishLater keeps the completion from running inside this
// call.
void DXWebDAVStorageRequest::uploadContentsOfFile_forFile_withCompletion(const ns::String& localPath, const DXFilePtr& file,
                                                                         Completion completion) {
    DXUploadSource::withFile(
        localPath, [&](const DXUploadSourcePtr& source) { uploadSource_forFile(source, file, completion); },
        [&](const ns::ErrorPtr& error) { finishLater(error, completion); });
}

// Picks the condition the upload is sent with. A strong stored tag goes out as If-Match, so a file
// changed since the read answers 412. A weak tag such as W/"5" goes through putUnderLock, which
// ends in putVersioned with a lock token or, where no lock is held, with the conditions of the tag
// check. A file with no stored tag leaves ifMatch empty.
void DXWebDAVStorageRequest::uploadSource_forFile(const DXUploadSourcePtr& contents, const DXFilePtr& file,
                                                  const Completion& completion) {
    const std::optional<std::string> stored = storedTagOf(*file);
    // A weak tag never matches If-Match: the file is locked and checked instead (+Lock.cpp).
    if (stored && isWeakTag(*stored)) return putUnderLock(contents, file, *stored, completion);
    ns::WebDAVPreconditions conditions;
    conditions.ifMatch = stored;
    putVersioned(contents, file, conditions, completion);
}

// The common last step of an upload over a file, whichever condition guards it. The order is
// upload, release of a held lock, then the error or the confirming read. The file object is
// changed only once the confirmation has run, so a refused upload leaves its stored version as it
// was.
void DXWebDAVStorageRequest::putVersioned(const DXUploadSourcePtr& contents, const DXFilePtr& file,
                                          const ns::WebDAVPreconditions& conditions, const Completion& completion) {
    const ns::String path = file->pPath().value_or("");
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    // 412 says that a condition sent with the upload did not hold, 423 that a lock stands in the
    // way. Null for other statuses makes afterWrite fall back to libraryError, which turns a 404
    // into DXErrorCodeFileDoesNotExist.
    auto translate = [file](ns::Integer status) -> ns::ErrorPtr {
        if (status == 412) return changedOnServerError(*file);
        if (status == 423) return lockedOnServerError(*file);
        return nullptr;
    };
    auto confirm = [weak, file, path, completion] {
        if (auto request = weak.lock()) {
            // A null item means the upload succeeded but its new version could not be read. The
            // old tag must go then: with "a1" stored and "b2" now on the server, the next upload
            // would send If-Match "a1" and be refused because of our own write.
            request->confirmWrite(path, Expectation::Present, [file](const ns::WebDAVItem* first) {
                if (first) refreshFile_fromItem(file, *first);
                else forgetVersion(file);
                return ns::Id(file);
            }, completion);
        }
    };
    auto answer = afterWrite(ItemKind::File, path, translate, confirm, completion);
    pOperation_->uploadSource_toDestinationFilePath_withCompletion(
        contents, path, conditions, [weak, answer](ns::WebDAVResult result, const ns::ErrorPtr& error) {
            auto request = weak.lock();
            if (!request) return;
            // The lock has to go before the answer is handled, on success and on failure alike. An
            // error in answer ends in finishWithOutput_error_callback, which clears pOperation_,
            // and releaseLock without an operation sends no UNLOCK. With no lock held, releaseLock
            // runs the block at once.
            request->releaseLock([answer, result = std::move(result), error] { answer(result, error); });
        });
}

void DXWebDAVStorageRequest::createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                                                const DXFolderPtr& folder, Completion completion) {
    createFileWithName_andSource_inFolder(name, DXUploadSource::sourceWithData(contents), folder, completion);
}

void DXWebDAVStorageRequest::createFileWithName_andContentsOfFile_inFolder_withCompletion(const ns::String& name,
                                                                                          const ns::String& localPath,
                                                                                          const DXFolderPtr& folder,
                                                                                          Completion completion) {
    DXUploadSource::withFile(
        localPath,
        [&](const DXUploadSourcePtr& source) { createFileWithName_andSource_inFolder(name, source, folder, completion); },
        [&](const ns::ErrorPtr& error) { finishLater(error, completion); });
}

// Creates the file only where nothing has that name yet. The output is a new DXFile under the
// given folder, built from the server's own entry where the confirmation could read it. A folder
// without a path counts as the root "/".
void DXWebDAVStorageRequest::createFileWithName_andSource_inFolder(const ns::String& name, const DXUploadSourcePtr& contents,
                                                                   const DXFolderPtr& folder, const Completion& completion) {
    const ns::String target = joinPath(folder->pPath().value_or("/"), name);
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    // With If-None-Match: * a 412 can only mean that the target exists. A 404 or 409 on a PUT to a
    // new path points to the parent, so the error names that folder and not the file that was to
    // be created.
    auto translate = [target](ns::Integer status) -> ns::ErrorPtr {
        if (status == 412) return destinationExistsError(DXErrorCodeCopyDestinationExists, target);
        if (status == 404 || status == 409) return missingFolderError(target.stringByDeletingLastPathComponent());
        return nullptr;
    };
    auto confirm = [weak, target, folder, name, completion] {
        if (auto request = weak.lock()) {
            request->confirmWrite(target, Expectation::Present, [target, folder, name](const ns::WebDAVItem* first) {
                // Stands in when the confirmation could not read the new file: the item carries
                // just the path. The size is then cleared, so that it reads as unknown and not as
                // the size of an item nobody filled in.
                ns::WebDAVItem unknown{target.UTF8String()};
                DXFilePtr file = fileForItem_withParentFolder_andFileName(first ? *first : unknown, folder, name);
                if (!first) file->setPSizeInBytes(std::nullopt);
                return ns::Id(file);
            }, completion);
        }
    };
    ns::WebDAVPreconditions conditions;
    // Sent as If-None-Match: *, which lets the server check and create in one step. A separate
    // look beforehand would leave a gap in which another client could create the file.
    conditions.ifNoneMatchAny = true;
    pOperation_->uploadSource_toDestinationFilePath_withCompletion(
        contents, target, conditions, afterWrite(ItemKind::Folder, target, translate, confirm, completion));
}

// A rename is a MOVE within the same parent: /docs/a.txt renamed to b.txt goes to /docs/b.txt. The
// confirmation looks at the new path, while afterWrite gets the old one, because a 404 here is
// about the source.
void DXWebDAVStorageRequest::renameFile_to_withCompletion(const DXFilePtr& file, const ns::String& name, Completion completion) {
    const ns::String path = file->pPath().value_or("");
    const ns::String target = joinPath(path.stringByDeletingLastPathComponent(), name);
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    auto translate = [target](ns::Integer status) -> ns::ErrorPtr {
        return status == 412 ? destinationExistsError(DXErrorCodeMoveDestinationExists, target) : nullptr;
    };
    auto confirm = [weak, file, name, target, completion] {
        if (auto request = weak.lock()) {
            // The caller's file object takes its new name only here, after the server has moved
            // the file, so a failed rename leaves it unchanged. The refresh comes after the
            // rename, so the server's values have the last word; without an item the stored
            // version is dropped, since it was read before the move.
            request->confirmWrite(target, Expectation::Present, [file, name](const ns::WebDAVItem* first) {
                updateFile_withName_withFolder(file, name, file->pParent());
                if (first) refreshFile_fromItem(file, *first);
                else forgetVersion(file);
                return ns::Id(file);
            }, completion);
        }
    };
    pOperation_->moveFileOrFilder_toDestination_completion(path, target,
                                                           afterWrite(ItemKind::File, path, translate, confirm, completion));
}

// Success needs the path to be gone: a file that the confirming read still finds ends in an error
// although DELETE was accepted. There is no translate, so a 404 to the DELETE itself goes to
// libraryError and is reported as a missing file, not as success. The output is the object passed
// in.
void DXWebDAVStorageRequest::deleteFile_withCompletion(const DXFilePtr& file, Completion completion) {
    const ns::String path = file->pPath().value_or("");
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    auto confirm = [weak, file, path, completion] {
        if (auto request = weak.lock()) {
            request->confirmWrite(path, Expectation::Gone, [file](const ns::WebDAVItem*) { return ns::Id(file); }, completion);
        }
    };
    pOperation_->deleteFileOrFolder_withCompletion(path, afterWrite(ItemKind::File, path, nullptr, confirm, completion));
}

void DXWebDAVStorageRequest::copyFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder,
                                                                   const ns::String& name, Completion completion) {
    transferTo(file, folder, name, DXErrorCodeCopyDestinationExists, completion);
}

void DXWebDAVStorageRequest::moveFile_toFolder_withName_completion(const DXFilePtr& file, const DXFolderPtr& folder,
                                                                   const ns::String& name, Completion completion) {
    transferTo(file, folder, name, DXErrorCodeMoveDestinationExists, completion);
}

// Copy and move differ in one argument: existsCode is the error for an occupied target and also
// selects the client call at the end. A new caller must therefore pass one of the two codes used
// above, as a value other than DXErrorCodeCopyDestinationExists moves the file.
void DXWebDAVStorageRequest::transferTo(const DXFilePtr& file, const DXFolderPtr& folder, const ns::String& name,
                                        ns::Integer existsCode, const Completion& completion) {
    const ns::String path = file->pPath().value_or("");
    const ns::String target = joinPath(folder->pPath().value_or("/"), name);
    // Onto itself: the destination exists (the server would refuse it with a less telling status).
    if (pOperation_->checkCorrectFolderOrFile(path) == pOperation_->checkCorrectFolderOrFile(target)) {
        // No request goes out here, so nothing would answer later. finishLater gives the caller
        // the same order as a server's refusal: first this call returns, then the completion runs.
        return finishLater(destinationExistsError(existsCode, target), completion);
    }
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    // 409 is the status for a missing parent of the destination. 404 is left out on purpose: in a
    // COPY or MOVE it concerns the source, and libraryError reports it with the source's path.
    auto translate = [target, existsCode](ns::Integer status) -> ns::ErrorPtr {
        if (status == 412) return destinationExistsError(existsCode, target);
        if (status == 409) return missingFolderError(target.stringByDeletingLastPathComponent());
        return nullptr;
    };
    auto confirm = [weak, target, folder, name, completion] {
        if (auto request = weak.lock()) {
            // The output is a new object for the target, for a move as well: the file passed in
            // keeps its old path and parent, and callers go on with the returned one.
            request->confirmWrite(target, Expectation::Present, [target, folder, name](const ns::WebDAVItem* first) {
                ns::WebDAVItem unknown{target.UTF8String()};
                DXFilePtr copy = fileForItem_withParentFolder_andFileName(first ? *first : unknown, folder, name);
                if (!first) copy->setPSizeInBytes(std::nullopt);
                return ns::Id(copy);
            }, completion);
        }
    };
    auto answer = afterWrite(ItemKind::File, path, translate, confirm, completion);
    if (existsCode == DXErrorCodeCopyDestinationExists) pOperation_->copyFile_toDestination_completion(path, target, answer);
    else pOperation_->moveFileOrFilder_toDestination_completion(path, target, answer);
}

// ---- folders --------------------------------------------------------------------------------

void DXWebDAVStorageRequest::createFolderWithName_inFolder_withCompletion(const ns::String& name, const DXFolderPtr& folder,
                                                                          Completion completion) {
    // The client takes parent and name apart, while the confirmation needs the joined path. For
    // parent /docs and name new, the check reads /docs/new.
    const ns::String parent = folder->pPath().value_or("/");
    const ns::String target = joinPath(parent, name);
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    auto translate = [parent](ns::Integer status) -> ns::ErrorPtr {
        return status == 404 || status == 409 ? missingFolderError(parent) : nullptr;
    };
    auto confirm = [weak, target, folder, name, completion] {
        if (auto request = weak.lock()) {
            // The path from the server's entry replaces the locally built one, so later requests
            // use the form the server gave. Without an entry the local path stays.
            request->confirmWrite(target, Expectation::Present, [folder, name](const ns::WebDAVItem* first) {
                DXFolderPtr created = folderInsideFolder_withNewName(folder, name);
                if (first) created->setPPath(pathForItem(*first));
                return ns::Id(created);
            }, completion);
        }
    };
    pOperation_->createFolderWithName_inFolder_withCompletion(name, parent,
                                                              afterWrite(ItemKind::Folder, parent, translate, confirm, completion));
}

// Works as deleteFile does, with ItemKind::Folder so that a 404 to the DELETE is reported as a
// missing folder.
void DXWebDAVStorageRequest::deleteFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    const ns::String path = folder->pPath().value_or("");
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    auto confirm = [weak, folder, path, completion] {
        if (auto request = weak.lock()) {
            request->confirmWrite(path, Expectation::Gone, [folder](const ns::WebDAVItem*) { return ns::Id(folder); }, completion);
        }
    };
    pOperation_->deleteFileOrFolder_withCompletion(path, afterWrite(ItemKind::Folder, path, nullptr, confirm, completion));
}

void DXWebDAVStorageRequest::renameFolder_to_withCompletion(const DXFolderPtr& folder, const ns::String& name,
                                                            Completion completion) {
    const ns::String path = folder->pPath().value_or("");
    const ns::String target = joinPath(path.stringByDeletingLastPathComponent(), name);
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    auto translate = [target](ns::Integer status) -> ns::ErrorPtr {
        return status == 412 ? destinationExistsError(DXErrorCodeMoveDestinationExists, target) : nullptr;
    };
    auto confirm = [weak, folder, name, target, completion] {
        if (auto request = weak.lock()) {
            // The item is not used, so the object is renamed as well when the confirmation could
            // not tell. It stays untouched when MOVE failed or the new path is missing afterwards,
            // because this block does not run then.
            request->confirmWrite(target, Expectation::Present, [folder, name](const ns::WebDAVItem*) {
                updateFolder_withName(folder, name);
                return ns::Id(folder);
            }, completion);
        }
    };
    pOperation_->moveFileOrFilder_toDestination_completion(path, target,
                                                           afterWrite(ItemKind::Folder, path, translate, confirm, completion));
}
