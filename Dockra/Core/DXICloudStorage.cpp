/*
 * Opens the ubiquity container, then lists, creates, reads and writes the files in its Documents
 * folder. Opening stores the container URL in the storage, and the Documents folder is derived
 * from that one pointer, so operations that need the folder fail with the not-open error while it
 * is null. A request turns an item back into a URL through the extra dictionary that newFile
 * fills, which lets a listed item be passed to later requests. Listing waits for a query
 * notification and document work for a document's handler; both then end in
 * finishWithOutput_andError_completion.
 */
#include "Dockra/Core/DXICloudStorage.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXDocument.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFileAttributes.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/ContainedPath.hpp"
#include "Platform/Services/FileCoordinator.hpp"
#include "Platform/Services/MetadataQuery.hpp"
#include "Platform/Services/UbiquityContainer.hpp"

namespace {

using NSError_Additions::dockraErrorWithCode_andMessage;

}  // namespace

// ---- storage ----------------------------------------------------------------------

DXICloudStorage::DXICloudStorage(const ns::Dictionary&) {}

void DXICloudStorage::openWithCompletion(OpenCompletion completion) {
    // The block owns the storage, so it outlives the lookup even if the caller lets go of it
    // meanwhile.
    auto self = std::static_pointer_cast<DXICloudStorage>(shared_from_this());
    // The lookup touches the disk: the platform asks for it off the main thread.
    ns::DispatchQueue::global(ns::QualityOfService::Background).async([self, completion = std::move(completion)]() mutable {
        // A null identifier asks for the first container in the app's entitlements. The result is
        // null when no container is available, for instance when the user is not signed in to
        // iCloud.
        ns::URLPtr url = svc::UbiquityContainer::URLForUbiquityContainerIdentifier(std::nullopt);
        ns::dispatchMain([self, url, completion = std::move(completion)] {
            // The member is set on the main thread before the completion runs, so isOpen() below
            // already reflects this lookup. A null completion still leaves the storage opened.
            self->pUbiquityIdentifierUrl_ = url;
            if (!completion) return;
            completion(self, self->isOpen() ? nullptr : NSError_Additions::authorizationErrorForStorage(*self));
        });
    });
}

// Requests share this storage and ask it for the folder on use, so fileURL fails from here on
// until the storage is opened again.
void DXICloudStorage::close() { pUbiquityIdentifierUrl_.reset(); }

bool DXICloudStorage::isOpen() const { return pUbiquityIdentifierUrl_ != nullptr; }

ns::URLPtr DXICloudStorage::documentsURL() const {
    // A container at /c gives /c/Documents. Computing it on each call keeps it in step with open
    // and close without a second field.
    return pUbiquityIdentifierUrl_ ? pUbiquityIdentifierUrl_->URLByAppendingPathComponent("Documents") : nullptr;
}

DXStorageRequestPtr DXICloudStorage::createStorageRequest() {
    // The request shares ownership of the storage. shared_from_this() requires that the storage
    // itself is held by a shared_ptr.
    return std::make_shared<DXICloudStorageRequest>(std::static_pointer_cast<DXICloudStorage>(shared_from_this()));
}

// ---- request helpers ----------------------------------------------------------------

ns::Dictionary DXICloudStorageRequest::extraWithURL(const ns::URLPtr& url) {
    ns::Dictionary extra;
    // fileURL reads the same key back. An item without this entry is refused there, so each item
    // built or renamed by a request must carry it.
    extra.setObject_forKey(ns::Id(url), DXFileExtraKeyURL);
    return extra;
}

// The URL must not be null. The path is the real one on disk, while the display path is built from
// the folder: "a.txt" in a folder shown as "/Docs" becomes "/Docs/a.txt", and without a folder
// "/a.txt".
DXFilePtr DXICloudStorageRequest::newFile(const ns::String& name, const ns::URLPtr& url, const DXFolderPtr& folder) {
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeICloud);
    file->setPName(name);
    file->setPPath(url->path());
    file->setPHumanRedablePath((folder ? folder->pHumanRedablePath() : std::nullopt).value_or("/").stringByAppendingPathComponent(name));
    file->setPExtra(extraWithURL(url));
    return file;
}

DXICloudStorageRequest::~DXICloudStorageRequest() {
    // The observer's block holds only a weak reference, so the request can die while a query still
    // runs; its registration must then be taken out here.
    if (queryObserver_) ns::NotificationCenter::defaultCenter().removeObserver(queryObserver_);
}

void DXICloudStorageRequest::finishWithOutput_andError_completion(const ns::Id& output, const ns::ErrorPtr& error,
                                                                  Completion completion) {
    deliverOnMainQueue(output, error, std::move(completion));
}

// Both failures return null and write the error without checking the pointer, so callers must pass
// one. The location comes from the extra dictionary alone; the item's own path is not consulted.
ns::URLPtr DXICloudStorageRequest::fileURL(const DXFile& file, ns::ErrorPtr* error) const {
    const ns::URLPtr documents = pStorage_->documentsURL();
    if (!documents) {
        *error = NSError_Additions::storageNotOpenErrorWithStorage(*pStorage_);
        return nullptr;
    }
    const ns::Id stored = file.pExtra() ? file.pExtra()->objectForKey(DXFileExtraKeyURL) : ns::Id();
    auto url = stored.objectAs<const ns::URL>();
    // A stored item comes from an archive that may have been changed: it must still name a file in Documents.
    if (!url || !svc::isPathInsideFolder(url->path(), documents->path())) {
        *error = dockraErrorWithCode_andMessage(DXErrorCodeUnknown, "The file lies outside the iCloud storage");
        return nullptr;
    }
    return url;
}

ns::URLPtr DXICloudStorageRequest::siblingURL(const ns::URL& url, const ns::String& name, ns::ErrorPtr* error) const {
    const ns::URLPtr documents = pStorage_->documentsURL();
    // The Documents URL is dereferenced unchecked, so call this only after fileURL has succeeded,
    // as rename and copy do. For Documents/sub/a.txt and the name "b.txt" the result is
    // Documents/sub/b.txt.
    return svc::URLByAppendingContainedName(*url.URLByDeletingLastPathComponent(), name, *documents, error);
}

void DXICloudStorageRequest::unsupported(const char* message, Completion completion) {
    finishWithOutput_andError_completion(
        {}, NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeOperationNotSupported, message),
        std::move(completion));
}

void DXICloudStorageRequest::cancel() {
    // Document work keeps its completion in the document's handler; only a listing parks one in
    // the member cleared below.
    if (pDocument_) pDocument_->closeWithCompletionHandler(nullptr);
    pDocument_.reset();
    stopQuery();
    pCompletionCallback_ = nullptr;
}

void DXICloudStorageRequest::stopQuery() {
    // The observer goes first, so that stopping the query cannot call back into the request. Each
    // step tolerates an empty member, which lets cancel(), a failed start and a finished listing
    // all use this.
    if (queryObserver_) ns::NotificationCenter::defaultCenter().removeObserver(queryObserver_);
    queryObserver_.reset();
    if (pMetadataQuery_) pMetadataQuery_->stopQuery();
    pMetadataQuery_.reset();
}

// ---- listing ----------------------------------------------------------------------

void DXICloudStorageRequest::listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    pCompletionCallback_ = std::move(completion);
    pFolder_ = folder;
    auto query = std::make_shared<svc::MetadataQuery>();
    query->setSearchScopes({ns::Id(svc::NSMetadataQueryUbiquitousDocumentsScope)});
    // A metadata query does not start without a predicate, so this one matches any name. The
    // folder takes no part in the search and only shapes the display paths later.
    query->setPredicate(ns::Predicate::predicateWithFormat("%K LIKE %@", svc::NSMetadataItemFSNameKey, "*"));
    // The notification center keeps the block until the observer is removed; a strong reference in
    // it would keep the request alive just as long.
    std::weak_ptr<DXICloudStorageRequest> weak = std::static_pointer_cast<DXICloudStorageRequest>(shared_from_this());
    queryObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        svc::NSMetadataQueryDidFinishGatheringNotification, ns::Id(query), [weak](const ns::Notification& notification) {
            if (auto self = weak.lock()) self->queryDidFinishGatheringForListingChildren(notification);
        });
    // Stored before the start, because the notification handler returns at once when this member
    // is empty.
    pMetadataQuery_ = query;
    if (query->startQuery()) return;

    auto self = std::static_pointer_cast<DXICloudStorageRequest>(shared_from_this());
    // The block takes its own copy of the completion, since the member is cleared right after, and
    // holds the request through the one-second delay.
    DXDispatcher::dispatchAfter_block(1.0, [self, completion = pCompletionCallback_] {
        self->finishWithOutput_andError_completion(
            {}, dockraErrorWithCode_andMessage(DXErrorCodeUnknown, "Error while starting NSMetadataQuery"), completion);
    });
    pCompletionCallback_ = nullptr;
    stopQuery();
}

void DXICloudStorageRequest::queryDidFinishGatheringForListingChildren(const ns::Notification&) {
    // A notification that arrives after the query was stopped finds no query here and delivers
    // nothing.
    if (!pMetadataQuery_) return;
    auto query = pMetadataQuery_;
    // Updates are frozen so the results cannot change during the loop. The local pointer keeps the
    // query alive once stopQuery() has dropped the member.
    query->disableUpdates();
    stopQuery();
    ns::Array listed;
    for (const svc::MetadataItemPtr& item : query->results()) {
        auto url = item->valueForAttribute(svc::NSMetadataItemURLKey).objectAs<const ns::URL>();
        auto name = item->valueForAttribute(svc::NSMetadataItemFSNameKey).stringValue();
        // Without a URL the item could not be used by later requests, so such results are left out
        // and the list may be shorter than the query's.
        if (!url || !name) continue;
        auto file = newFile(*name, url, pFolder_);
        const ns::Id created = item->valueForAttribute(svc::NSMetadataItemFSCreationDateKey);
        const ns::Id modified = item->valueForAttribute(svc::NSMetadataItemFSContentChangeDateKey);
        if (created.date()) file->setPCreationDate(*created.date());
        if (modified.date()) file->setPModificationDate(*modified.date());
        file->setPSizeInBytes(item->valueForAttribute(svc::NSMetadataItemFSSizeKey).unsignedIntegerValue());
        listed.push_back(ns::Id(file));
    }
    // An empty container gives an empty array and no error.
    finishWithOutput_andError_completion(ns::Id(std::move(listed)), nullptr, std::move(pCompletionCallback_));
    pCompletionCallback_ = nullptr;
}

// ---- documents --------------------------------------------------------------------

void DXICloudStorageRequest::downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    ns::ErrorPtr error;
    auto url = fileURL(*file, &error);
    if (!url) return finishWithOutput_andError_completion({}, error, std::move(completion));
    auto document = std::make_shared<DXDocument>(url);
    pDocument_ = document;
    auto self = std::static_pointer_cast<DXICloudStorageRequest>(shared_from_this());
    // The handler holds the document itself, because its first step clears the member that
    // cancel() uses to reach it.
    document->openWithCompletionHandler([self, document, file, url, completion = std::move(completion)](bool opened) {
        self->pDocument_.reset();
        if (!opened) {
            // Nothing at the path is a missing file, which callers tell apart from a broken one.
            auto failure = ns::FileManager::defaultManager().fileExistsAtPath(url->path())
                               ? dockraErrorWithCode_andMessage(DXErrorCodeUnknown, "Error while opening DXDocument")
                               : NSError_Additions::fileDoesNotExistErrorWithFile(*file);
            return self->finishWithOutput_andError_completion({}, failure, completion);
        }
        // The data is taken out of the document before the document is closed.
        self->finishWithOutput_andError_completion(ns::Id(document->pData()), nullptr, completion);
        document->closeWithCompletionHandler(nullptr);
    });
}

void DXICloudStorageRequest::createFileWithName_andData_inFolder_withCompletion(const ns::String& name, const ns::Data& contents,
                                                                                const DXFolderPtr& folder, Completion completion) {
    const ns::URLPtr documents = pStorage_->documentsURL();
    ns::ErrorPtr error;
    // The file goes directly into Documents whatever the folder is, and the name is checked to
    // stay inside. The null test must come first, since the folder URL is dereferenced.
    ns::URLPtr url = documents ? svc::URLByAppendingContainedName(*documents, name, *documents, &error) : nullptr;
    if (!documents) error = NSError_Additions::storageNotOpenErrorWithStorage(*pStorage_);
    if (!url) return finishWithOutput_andError_completion({}, error, std::move(completion));

    auto document = std::make_shared<DXDocument>(url);
    // The save call below takes only a URL and an operation, so the contents must already be in
    // the document.
    document->setPData(contents);
    pDocument_ = document;
    // A file of that name is replaced, as in every storage.
    const auto operation = ns::FileManager::defaultManager().fileExistsAtPath(url->path()) ? svc::DocumentSaveOperation::ForOverwriting
                                                                  : svc::DocumentSaveOperation::ForCreating;
    auto self = std::static_pointer_cast<DXICloudStorageRequest>(shared_from_this());
    document->saveToURL_forSaveOperation_completionHandler(
        url, operation, [self, document, url, name, folder, contents, completion = std::move(completion)](bool saved) {
            self->pDocument_.reset();
            document->closeWithCompletionHandler(nullptr);
            if (!saved) {
                return self->finishWithOutput_andError_completion({}, NSError_Additions::unknownErrorForStorage(*self->pStorage_),
                                                                  completion);
            }
            auto file = newFile(name, url, folder);
            ns::ErrorPtr readError;
            // The file is saved by now, so unreadable attributes do not fail the request. Both
            // dates become the current time and the size the length of the contents: 12 bytes
            // saved give a size of 12.
            if (!DXApplyFileAttributesOfItemAtPath(url->path(), *file, DXFileAttributeAllParts, &readError)) {
                DXLogWarning("Error while fetching attributes of newly created iCloud file: %@", ns::Id(readError));
                file->setPCreationDate(ns::Date::now());
                file->setPModificationDate(ns::Date::now());
                file->setPSizeInBytes(static_cast<ns::UInteger>(contents.length()));
            }
            self->finishWithOutput_andError_completion(ns::Id(file), nullptr, completion);
        });
}

void DXICloudStorageRequest::uploadContents_forFile_withCompletion(const ns::Data& contents, const DXFilePtr& file,
                                                                   Completion completion) {
    ns::ErrorPtr error;
    auto url = fileURL(*file, &error);
    if (!url) return finishWithOutput_andError_completion({}, error, std::move(completion));
    auto self = std::static_pointer_cast<DXICloudStorageRequest>(shared_from_this());
    // Only size and modification date are requested, as replacing the contents leaves the creation
    // date alone. The document is kept so that cancel() can close it.
    pDocument_ = DXDocument::uploadContents_toFile_atURL(
        contents, file, url, DXFileAttributeSize | DXFileAttributeModificationDate,
        [file](const ns::ErrorPtr& readError) {
            // The contents were saved: the upload succeeded, only its date is unknown.
            DXLogWarning("There was an error while fetching file attributes just after the file contents were uploaded: %@",
                         readError ? readError->localizedDescription() : ns::String());
            file->setPModificationDate(ns::Date::now());
        },
        [self, file, completion = std::move(completion)](const ns::ErrorPtr& failure) {
            self->pDocument_.reset();
            // Success hands back the caller's own item, not a copy.
            self->finishWithOutput_andError_completion(failure ? ns::Id() : ns::Id(file), failure, completion);
        });
}

void DXICloudStorageRequest::loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    ns::ErrorPtr error;
    auto url = fileURL(*file, &error);
    if (!url) return finishWithOutput_andError_completion({}, error, std::move(completion));
    // Attributes are read on the calling thread, without a document; only the delivery is
    // deferred. A null result means the read failed and `error` holds the reason.
    auto fresh = DXFileCopyWithAttributesOfItemAtPath(*file, url->path(), &error);
    finishWithOutput_andError_completion(fresh ? ns::Id(fresh) : ns::Id(), fresh ? nullptr : error, std::move(completion));
}
