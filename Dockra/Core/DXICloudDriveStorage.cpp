/*
 * Gives access to single files in iCloud Drive, which are found through a bookmark or URL kept in
 * the file's extra dictionary. The storage hands out requests; a request resolves the URL, opens
 * or saves a DXDocument there and reports on the main queue unless it was cancelled. The document
 * in use is kept in pDocument_ so that cancel() can close it, and is dropped once its handler
 * runs. The create, list, rename, delete, copy and move operations here end in a "not supported"
 * error.
 */
#include "Dockra/Core/DXICloudDriveStorage.hpp"

#include "Dockra/Core/DXDocument.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFileAttributes.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/Bookmarks.hpp"
#include "Platform/Services/SecurityScopedAccess.hpp"

namespace {

using NSError_Additions::dockraErrorWithCode_andMessage;

}  // namespace

// The dictionary is ignored; this storage takes no settings from it.
DXICloudDriveStorage::DXICloudDriveStorage(const ns::Dictionary&) {}

// There is no connection to set up, so the completion runs at once, inside this call, with the
// storage itself and no error.
void DXICloudDriveStorage::openWithCompletion(OpenCompletion completion) {
    if (completion) completion(std::static_pointer_cast<DXStorage>(shared_from_this()), nullptr);
}

// The request gets a shared pointer to the storage, which it later needs to build errors. The
// storage must therefore be owned by a shared_ptr itself.
DXStorageRequestPtr DXICloudDriveStorage::createStorageRequest() {
    return std::make_shared<DXICloudDriveStorageRequest>(std::static_pointer_cast<DXICloudDriveStorage>(shared_from_this()));
}

// ---- helpers ------------------------------------------------------------------------

void DXICloudDriveStorageRequest::finishWithOutput_andError_completion(const ns::Id& output, const ns::ErrorPtr& error,
                                                                       Completion completion) {
    // The delivery keeps the request alive, so the check may read it.
    deliverOnMainQueue(output, error, std::move(completion), [this] { return !pCancelled_; });
}

// Puts the operation's name in front of a fixed text: "Rename file" gives "Rename file operation
// is not supported for iCloud Drive storage". It ends through the common finish, so it too is
// delivered on the main queue and is dropped after a cancel.
void DXICloudDriveStorageRequest::finishUnsupportedOperationWithName_andCompletion(const ns::String& name, Completion completion) {
    finishWithOutput_andError_completion(
        {},
        NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeOperationNotSupported,
                                                                "%@ operation is not supported for iCloud Drive storage", name),
        std::move(completion));
}

// Shows the part of the path below the first component that starts with "com~apple". For example,
// /private/com~apple~CloudDocs/Docs/a.txt becomes /Docs/a.txt, and a path that ends at that
// component becomes "/".
ns::String DXICloudDriveStorageRequest::humanReadablePathForURL(const ns::URL& url) {
    const std::vector<ns::String> components = url.pathComponents();
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!components[i].hasPrefix("com~apple")) continue;
        ns::String path("/");
        for (std::size_t j = i + 1; j < components.size(); ++j) path = path.stringByAppendingPathComponent(components[j]);
        return path;
    }
    // Without such a component only the last one is kept, so /data/tmp/a.txt becomes /a.txt.
    return ns::String("/").stringByAppendingPathComponent(url.lastPathComponent());
}

// Prefers the bookmark and falls back to the stored URL when there is no bookmark or it does not
// resolve. The result is null if neither yields a URL, so callers must check it. As a side effect,
// a stale bookmark is replaced in the file that was passed in.
ns::URLPtr DXICloudDriveStorageRequest::resolvedURLForFile(DXFile& file, bool renewWithAccess) {
    const ns::Dictionary extra = file.pExtra().value_or(ns::Dictionary());
    auto stored = extra.objectForKey(DXFileExtraKeyURL).objectAs<const ns::URL>();
    // Kept in a local: a lookup returns a temporary value.
    const ns::Id bookmarkValue = extra.objectForKey(DXFileExtraKeyBookmark);
    const ns::Data* bookmark = bookmarkValue.data();
    if (!bookmark) return stored;
    bool stale = false;
    ns::ErrorPtr error;
    auto url = svc::URL_Bookmarks::URLByResolvingBookmarkData_options_relativeToURL_bookmarkDataIsStale_error(*bookmark, 0, nullptr,
                                                                                                              &stale, &error);
    if (error) ns::Log("iCloudDrive Bookmark error in DXICloudDriveStorageRequest: %@", error->localizedDescription());
    if (!url) return stored;
    // A stale bookmark still gave a usable URL. From here on only its renewal is at stake, so each
    // later exit returns this url, even when the renewal fails.
    if (!stale) return url;
    // With renewWithAccess the renewal is wrapped in its own start and stop of the scoped access.
    // Without it, no access is started here and none is stopped below, which keeps the calls
    // balanced.
    const bool granted = !renewWithAccess || svc::URL_SecurityScope::startAccessingSecurityScopedResource(*url);
    if (!granted) return url;
    ns::ErrorPtr renewError;
    auto renewed = svc::URL_Bookmarks::bookmarkDataWithOptions_includingResourceValuesForKeys_relativeToURL_error(*url, 0, {}, nullptr,
                                                                                                                &renewError);
    if (renewWithAccess) svc::URL_SecurityScope::stopAccessingSecurityScopedResource(*url);
    if (!renewed) {
        ns::Log("iCloudDrive Bookmark error in DXICloudDriveStorageRequest: %@ ",
                renewError ? renewError->localizedDescription() : ns::String());
        return url;
    }
    // The change is made on a copy of the dictionary, so the stored URL and other entries are
    // carried over and only the bookmark is replaced.
    ns::Dictionary updated = extra;
    updated.setObject_forKey(ns::Id(*renewed), DXFileExtraKeyBookmark);
    // The file object is shared with the caller: the new bookmark is kept with it.
    file.setPExtra(updated);
    return url;
}

// ---- operations -----------------------------------------------------------------------

void DXICloudDriveStorageRequest::cancel() {
    // Set before the document is closed, so that a handler triggered by the close already finds
    // the request cancelled and its result is not delivered.
    pCancelled_ = true;
    if (pDocument_) pDocument_->closeWithCompletionHandler(nullptr);
    pDocument_.reset();
}

// Opens the document first and reads the attributes from the file system afterwards; the
// document's contents are not used. The result is a new file object, not the one passed in.
void DXICloudDriveStorageRequest::loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    auto url = resolvedURLForFile(*file, true);
    if (!url) return finishWithOutput_andError_completion({}, NSError_Additions::fileDoesNotExistErrorWithFile(*file), std::move(completion));
    auto document = std::make_shared<DXDocument>(url);
    pDocument_ = document;
    // The handler owns the request and the document, so both last until the open has finished even
    // if the caller lets go of the request.
    auto self = std::static_pointer_cast<DXICloudDriveStorageRequest>(shared_from_this());
    document->openWithCompletionHandler([self, document, file, url, completion = std::move(completion)](bool opened) {
        self->pDocument_.reset();
        if (!opened) {
            // A failed open does not say why, so the path is checked: a file that is present gives
            // the unknown error, a missing one gives "does not exist".
            auto error = ns::FileManager::defaultManager().fileExistsAtPath(url->path()) ? NSError_Additions::unknownErrorForStorage(*self->pStorage_)
                                                               : NSError_Additions::fileDoesNotExistErrorWithFile(*file);
            return self->finishWithOutput_andError_completion({}, error, completion);
        }
        document->closeWithCompletionHandler(nullptr);
        ns::ErrorPtr error;
        auto attributes = ns::FileManager::defaultManager().attributesOfItemAtPath_error(url->path(), &error);
        if (!attributes) {
            // Makes sure that a failure carries an error. Otherwise the completion would get
            // neither output nor error and could take it for a success.
            if (!error) error = dockraErrorWithCode_andMessage(DXErrorCodeUnknown, "Failed to fetch file attributes");
            return self->finishWithOutput_andError_completion({}, error, completion);
        }
        // The name and paths come from the resolved URL, which may differ from the stored ones
        // after the file was moved. Working on a copy leaves the caller's file with its old
        // values.
        auto fresh = file->copy();
        fresh->setPName(url->lastPathComponent());
        fresh->setPPath(url->path());
        fresh->setPHumanRedablePath(humanReadablePathForURL(*url));
        DXApplyFileAttributes(*attributes, *fresh, DXFileAttributeCreationDate | DXFileAttributeModificationDate);
        self->finishWithOutput_andError_completion(ns::Id(fresh), nullptr, completion);
    });
}

void DXICloudDriveStorageRequest::downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    auto url = resolvedURLForFile(*file, false);
    // The null check has to come first because the URL is dereferenced next. A missing URL and a
    // refused access are reported with the same error.
    if (!url || !svc::URL_SecurityScope::startAccessingSecurityScopedResource(*url)) {
        return finishWithOutput_andError_completion(
            {}, NSError_Additions::accessingSecurityScopedResourcesErrorWithStorage(*pStorage_), std::move(completion));
    }
    auto document = std::make_shared<DXDocument>(url);
    pDocument_ = document;
    auto self = std::static_pointer_cast<DXICloudDriveStorageRequest>(shared_from_this());
    document->openWithCompletionHandler([self, document, completion = std::move(completion)](bool opened) {
        // The open is over, so a later cancel() must no longer find this document. The captured
        // pointer keeps it alive for the rest of the handler.
        self->pDocument_.reset();
        if (!opened) {
            return self->finishWithOutput_andError_completion(
                {}, dockraErrorWithCode_andMessage(DXErrorCodeUnknown, "Error while opening DXDocument"), completion);
        }
        // The data is taken from the document before it is closed.
        self->finishWithOutput_andError_completion(ns::Id(document->pData()), nullptr, completion);
        document->closeWithCompletionHandler(nullptr);
    });
    svc::URL_SecurityScope::stopAccessingSecurityScopedResource(*url);
}

// Resolves the URL and obtains access as the download does, then leaves the saving to DXDocument.
// The returned document is kept so that cancel() can close it during the save.
void DXICloudDriveStorageRequest::uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file,
                                                                        Completion completion) {
    auto url = resolvedURLForFile(*file, false);
    if (!url || !svc::URL_SecurityScope::startAccessingSecurityScopedResource(*url)) {
        return finishWithOutput_andError_completion(
            {}, NSError_Additions::accessingSecurityScopedResourcesErrorWithStorage(*pStorage_), std::move(completion));
    }
    auto self = std::static_pointer_cast<DXICloudDriveStorageRequest>(shared_from_this());
    // There are two callbacks with different weight. The first concerns only the attributes read
    // after the save and just logs a warning; the second decides the outcome of the request.
    pDocument_ = DXDocument::uploadContents_toFile_atURL(
        contents, file, url, DXFileAttributeModificationDate,
        [](const ns::ErrorPtr&) {
            DXLogWarning("Error while fetching file attributes after successfuly uploading file contents. The main operation "
                         "was successful (upload), but the file will not have a correct modification date assigned");
        },
        [self, file, completion = std::move(completion)](const ns::ErrorPtr& failure) {
            self->pDocument_.reset();
            // On success the output is the same file object the caller passed in, not a copy as in
            // the info load. On failure the output is empty.
            self->finishWithOutput_andError_completion(failure ? ns::Id() : ns::Id(file), failure, completion);
        });
    // The save runs on without the access.
    svc::URL_SecurityScope::stopAccessingSecurityScopedResource(*url);
}

// From here to the end the operations touch neither the file system nor their arguments, which is
// why those are unnamed. They still call the completion, so a caller waiting for an answer gets
// the error.
void DXICloudDriveStorageRequest::createFileWithName_andData_inFolder_withCompletion(const ns::String&, const ns::Data&,
                                                                                     const DXFolderPtr&, Completion completion) {
    finishUnsupportedOperationWithName_andCompletion("Create file", std::move(completion));
}
void DXICloudDriveStorageRequest::listFolder_withCompletion(const DXFolderPtr&, Completion completion) {
    finishUnsupportedOperationWithName_andCompletion("List folder", std::move(completion));
}
void DXICloudDriveStorageRequest::renameFile_to_withCompletion(const DXFilePtr&, const ns::String&, Completion completion) {
    finishUnsupportedOperationWithName_andCompletion("Rename file", std::move(completion));
}
void DXICloudDriveStorageRequest::deleteFile_withCompletion(const DXFilePtr&, Completion completion) {
    finishUnsupportedOperationWithName_andCompletion("Delete file", std::move(completion));
}
void DXICloudDriveStorageRequest::copyFile_toFolder_withName_completion(const DXFilePtr&, const DXFolderPtr&, const ns::String&,
                                                                        Completion completion) {
    finishUnsupportedOperationWithName_andCompletion("Copy file", std::move(completion));
}
void DXICloudDriveStorageRequest::moveFile_toFolder_withName_completion(const DXFilePtr&, const DXFolderPtr&, const ns::String&,
                                                                        Completion completion) {
    finishUnsupportedOperationWithName_andCompletion("Move file", std::move(completion));
}
void DXICloudDriveStorageRequest::createFolderWithName_inFolder_withCompletion(const ns::String&, const DXFolderPtr&,
                                                                               Completion completion) {
    finishUnsupportedOperationWithName_andCompletion("Create folder", std::move(completion));
}
void DXICloudDriveStorageRequest::deleteFolder_withCompletion(const DXFolderPtr&, Completion completion) {
    finishUnsupportedOperationWithName_andCompletion("Delete folder", std::move(completion));
}
// To support one of these operations, replace its body and finish through
// finishWithOutput_andError_completion, so that the cancel check still applies.
void DXICloudDriveStorageRequest::renameFolder_to_withCompletion(const DXFolderPtr&, const ns::String&, Completion completion) {
    finishUnsupportedOperationWithName_andCompletion("Rename folder", std::move(completion));
}
