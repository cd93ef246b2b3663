// The ownCloud request's single exit, cancelling, the watch on the client's
// operation queue, the library's error codes, the reads and the follow-up
// read every write ends with.
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFolder.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorage.hpp"
#include "Dockra/Providers/WebDAV/DXDownloadBound.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVVersions.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"

#include <algorithm>
#include <utility>

// Carries an operation from the client call to its single report, and does the reading operations
// itself. Transfers store the operation the client returns, other calls run inside watched to find
// theirs, and all of them end in finishWithOutput_error_callback, which clears that state.
// cancel() works on the same state: the known operation, the two cancel flags and the download's
// temporary file. The storage must not be null, and pStorage_ must stay declared before
// pCommunication_ and pBasePath_, which are read from it after the argument has been moved away.
DXOwnCloudStorageRequest::DXOwnCloudStorageRequest(std::shared_ptr<DXOwnCloudStorage> storage)
    : pStorage_(std::move(storage)), pCommunication_(pStorage_->pCommunication()), pBasePath_(pStorage_->pBasePath().value_or("")) {}

// Plain appending, with no slash added: "/base" and "/a.txt" give "/base/a.txt", so a path has to
// bring its own leading slash.
ns::String DXOwnCloudStorageRequest::addressOf(const ns::String& path) const { return pBasePath_.stringByAppendingString(path); }

// ---- exit, cancel, errors -------------------------------------------------------------------

void DXOwnCloudStorageRequest::finishWithOutput_error_callback(const ns::Id& output, const ns::ErrorPtr& error,
                                                               const Completion& callback) {
    // The state is cleared before the callback runs, so the callback meets a request with nothing
    // left to cancel. The temporary file is only forgotten here, not deleted; whoever finishes a
    // download must have removed or moved it first.
    pCanCancel_ = true;
    pRequestOperation_ = nullptr;
    pDownloadTempFile_.reset();
    // The cancelled flag is not cleared again, so a late answer from the client stays silent too.
    if (pIsCancelled_ || !callback) return;
    callback(self(), output, error);
}

// For errors found before any client call was made. Going through the main queue lets the starting
// method return before the completion runs. The request is held weakly, so it reports only if
// someone still keeps it.
void DXOwnCloudStorageRequest::finishLater(const ns::ErrorPtr& error, const Completion& callback) {
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    ns::dispatchMain([weak, error, callback] {
        if (auto request = weak.lock()) request->finishWithOutput_error_callback(ns::Id(), error, callback);
    });
}

void DXOwnCloudStorageRequest::cancel() {
    // confirmWrite has closed cancelling: the first call only opens it again, and a second one
    // goes on to the code below.
    if (!pCanCancel_) {
        pCanCancel_ = true;
        return;
    }
    // Before any operation is known nothing is stopped, and the operation completes normally.
    if (!pRequestOperation_) return;
    // Set before the operation is cancelled, because a failure callback running inside cancel()
    // must already find the flag and stay silent.
    pIsCancelled_ = true;
    // Moved into a local so that the operation stays alive during its own cancel, even if
    // finishing clears the member meanwhile. It also leaves the member empty, so a further cancel
    // does nothing.
    auto operation = std::move(pRequestOperation_);
    operation->cancel();
    // A cancelled download reports nothing: its temporary file goes now.
    if (auto temp = std::exchange(pDownloadTempFile_, std::nullopt)) deleteTempFileAtPath(*temp);
}

ns::ErrorPtr DXOwnCloudStorageRequest::libraryError(const ns::ErrorPtr& error, ItemKind kind, const DXItem& item) {
    // Errors from other domains, and a null one, pass through untouched; their codes must not be
    // read as HTTP statuses.
    if (!error || error->domain() != ns::WebDAVErrorDomain) return error;
    if (error->code() == ns::WebDAVErrorCodeUnreadableAnswer) {
        // The description goes in as an argument and not as the format, so a percent sign in it
        // does no harm.
        return NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeUnknown, "%@", error->localizedDescription());
    }
    if (error->code() != 404) return error;
    if (kind == ItemKind::File) {
        // The kind and the item's real type must agree; if they do not, the client's error is
        // returned as it came.
        if (auto file = dynamic_cast<const DXFile*>(&item)) return NSError_Additions::fileDoesNotExistErrorWithFile(*file);
    } else if (auto folder = dynamic_cast<const DXFolder*>(&item)) {
        return NSError_Additions::folderDoesNotExistErrorWithFolder(*folder);
    }
    return error;
}

// Builds the failure callback for one call. The call's own translate block is asked first, since a
// 409 or 412 means something different for each call, and libraryError takes whatever it leaves.
// In a rename, 412 becomes "name taken", while 404 gets null from takenName and ends as a missing
// file.
ns::OwnCloudClient::Failure DXOwnCloudStorageRequest::failWith(ItemKind kind, const std::shared_ptr<DXItem>& item,
                                                               const Completion& completion,
                                                               ns::Block<ns::ErrorPtr(ns::Integer status)> translate) {
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    return [weak, kind, item, completion, translate](ns::Integer status, const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        // Only an error of the WebDAV domain is translated, so the status beside any other error
        // is not taken for the server's answer.
        ns::ErrorPtr translated = translate && error && error->domain() == ns::WebDAVErrorDomain ? translate(status) : nullptr;
        request->finishWithOutput_error_callback(ns::Id(), translated ? translated : libraryError(error, kind, *item), completion);
    };
}

// For calls the client refuses before sending: there is no status to translate, so its error goes
// on unchanged.
ns::OwnCloudClient::BeforeRequest DXOwnCloudStorageRequest::failBeforeRequest(const Completion& completion) {
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    return [weak, completion](const ns::ErrorPtr& error) {
        if (auto request = weak.lock()) request->finishWithOutput_error_callback(ns::Id(), error, completion);
    };
}

// ---- the operation to cancel ------------------------------------------------------------------

void DXOwnCloudStorageRequest::startObservingNetworkOperationsArray() {
    ns::OwnCloudOperationQueue& queue = pCommunication_->networkOperationsQueue();
    // A copy of the queue from before the call, against which each later state is compared.
    observedOperations_ = queue.operations();
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    observerToken_ = queue.addObserver([weak] {
        auto request = weak.lock();
        if (!request) return;
        const auto& now = request->pCommunication_->networkOperationsQueue().operations();
        // The first operation the old list does not hold is the one just started.
        for (const auto& operation : now) {
            // With A in the old list and A, B in the new one, B is taken. Operations are compared
            // by pointer.
            if (std::find(request->observedOperations_.begin(), request->observedOperations_.end(), operation) ==
                request->observedOperations_.end()) {
                request->pRequestOperation_ = operation;
                break;
            }
        }
        // The next change is compared with this state, so an operation already seen is not taken
        // again, and a newer one replaces it.
        request->observedOperations_ = now;
    });
}

void DXOwnCloudStorageRequest::stopObservingNetworkOperationsArray() {
    // Watching ends as soon as the call has returned; otherwise operations started later by other
    // requests on the same client would be taken for this one's.
    pCommunication_->networkOperationsQueue().removeObserver(observerToken_);
    observerToken_ = 0;
    // Lets go of the operations the copy kept alive.
    observedOperations_.clear();
}

// Works only for calls that put their operation into the queue before they return. There is one
// token and one copy of the queue, so watched calls must not be nested. The block runs before this
// returns and may capture by reference.
void DXOwnCloudStorageRequest::watched(const ns::Block<void()>& call) {
    startObservingNetworkOperationsArray();
    call();
    stopObservingNetworkOperationsArray();
}

// ---- the follow-up read -----------------------------------------------------------------------

void DXOwnCloudStorageRequest::confirmWrite(const ns::String& address, Confirmed confirmed, const Completion& completion) {
    // Closed at once and not when the timer fires, so a cancel during the 0.1 s wait is also held
    // back once.
    pCanCancel_ = false;
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    ns::Timer::scheduledTimerWithTimeInterval_repeats_block(0.1, false, [weak, address, confirmed, completion](ns::Timer&) {
        auto request = weak.lock();
        // A second cancel during the wait ends the request here, without a read and without a
        // report.
        if (!request || request->pIsCancelled_) return;
        // Both outcomes of the read come here and are reported without an error. The entry belongs
        // to the client's answer and is valid only during this call, so the confirmed block has to
        // copy what it keeps.
        auto finish = [weak, confirmed, completion](const ns::OwnCloudEntry* entry) {
            if (auto strong = weak.lock()) strong->finishWithOutput_error_callback(confirmed(entry), nullptr, completion);
        };
        // Watched anew, so that a second cancel stops this read and not the write that is already
        // over.
        request->watched([&] {
            request->pCommunication_->readFile(
                address.UTF8String(),
                [finish](const std::vector<ns::OwnCloudEntry>& entries) { finish(entries.empty() ? nullptr : &entries.front()); },
                [finish, address](ns::Integer, const ns::ErrorPtr& error) {
                    // The write was done: a read that cannot tell does not undo that (date and version unknown).
                    DXLogStorageError(DXStorageTypeOwnCloud, "The written item could not be read back (%@): %@", address,
                                      error ? error->localizedDescription() : ns::String("no answer"));
                    finish(nullptr);
                });
        });
    });
}

// ---- reads ------------------------------------------------------------------------------------

void DXOwnCloudStorageRequest::listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    const ns::String address = addressOf(folder->pPath().value_or(""));
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    watched([&] {
        pCommunication_->readFolder(
            address.UTF8String(), pCommunication_->newCallToken(),
            [weak, folder, completion](const std::vector<ns::OwnCloudEntry>& entries) {
                auto request = weak.lock();
                if (!request) return;
                // An empty folder gives an empty array, not a null output; the children keep the
                // order of the server's answer.
                ns::Array children;
                for (const ns::OwnCloudEntry& entry : entries) {
                    if (!entry.fileName || !entry.filePath) continue;  // the listed folder itself
                    children.push_back(dockraItemForItem_withParentFolder(entry, folder));
                }
                request->finishWithOutput_error_callback(ns::Id(std::move(children)), nullptr, completion);
            },
            failWith(ItemKind::Folder, folder, completion));
    });
}

void DXOwnCloudStorageRequest::loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    // Answers are never cached here, so there is no cache to empty first.
    const ns::String address = addressOf(file->pPath().value_or(""));
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    watched([&] {
        pCommunication_->readFile(
            address.UTF8String(),
            [weak, file, completion](const std::vector<ns::OwnCloudEntry>& entries) {
                auto request = weak.lock();
                if (!request) return;
                // The changes go into a copy, so the caller's file keeps its old values until the
                // caller adopts the new ones. With no entry the copy is returned unchanged.
                DXFilePtr fresh = file->copy();
                if (!entries.empty()) {
                    // The server's size too: a size kept from before a change elsewhere would be wrong.
                    fresh->setPModificationDate(dateForItem(entries.front()));
                    // A negative size is raised to 0, because -1 turned into an unsigned number
                    // would become an enormous one.
                    fresh->setPSizeInBytes(static_cast<ns::UInteger>(std::max<std::int64_t>(entries.front().size, 0)));
                    dx_webdav::storeTag(fresh, entries.front().etag);
                }
                request->finishWithOutput_error_callback(ns::Id(fresh), nullptr, completion);
            },
            failWith(ItemKind::File, file, completion));
    });
}

// Shared by both downloads. On success the temporary file passes to take, which must move or
// delete it and then finish the request; on failure it is deleted here.
void DXOwnCloudStorageRequest::downloadToTemporaryFile(
    const DXFilePtr& file, const Completion& completion,
    ns::Block<void(const std::shared_ptr<DXOwnCloudStorageRequest>&, const std::string& path)> take) {
    std::optional<std::string> temp = tempFilePath();
    if (!temp) {
        return finishLater(NSError_Additions::dockraErrorWithCode_andMessageFormat(
                               DXErrorCodeWriteFailed, "ownCloud - Could not create a temporary file"),
                           completion);
    }
    const ns::String address = addressOf(file->pPath().value_or(""));
    std::weak_ptr<DXOwnCloudStorageRequest> weak = weakSelf();
    const std::string path = *temp;
    // Noted before the download starts, so that cancel() can delete the file at any time from then
    // on.
    pDownloadTempFile_ = path;
    // Read once, so the limit given to the client and the later check for a passed limit use the
    // same allowance even if the setting changes during the download.
    const DXDownloadAllowance allowance = DXDownloadLimit::current();
    pRequestOperation_ = pCommunication_->download(
        address.UTF8String(), path,
        [weak, path, take](const ns::WebDAVResult&) {
            auto request = weak.lock();
            // Nobody is left to take the file, so it is removed here.
            if (!request) return deleteTempFileAtPath(path);
            take(request, path);
        },
        [weak, file, completion, path, allowance, fail = failWith(ItemKind::File, file, completion)](ns::Integer status,
                                                                                                     const ns::ErrorPtr& error) {
            // Deleted before the request is looked up, so the file goes even when the request no
            // longer exists.
            deleteTempFileAtPath(path);
            auto request = weak.lock();
            if (!request) return;
            // Asked first, because failWith knows nothing of the limit and would report the stop
            // as an ordinary error.
            if (ns::ErrorPtr bounded = dx_webdav::downloadBoundError(error, *file, allowance))
                return request->finishWithOutput_error_callback(ns::Id(), bounded, completion);
            fail(status, error);
        },
        dx_webdav::downloadLimitForFile(*file, allowance));
}

void DXOwnCloudStorageRequest::downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    downloadToTemporaryFile(file, completion, [completion](const std::shared_ptr<DXOwnCloudStorageRequest>& request, const std::string& path) {
        ns::ErrorPtr readError;
        auto bytes = ns::Data::dataWithContentsOfFile_error(ns::String(path), &readError);
        // Deleted before the result is checked, so neither outcome leaves the file behind.
        deleteTempFileAtPath(path);
        // Only a failed read ends here; an empty file still gives bytes, of length 0, and counts
        // as a success.
        if (!bytes) {
            return request->finishWithOutput_error_callback(
                ns::Id(),
                NSError_Additions::dockraErrorWithCode_andMessageFormat(
                    DXErrorCodeWriteFailed, "ownCloud - Could not read the downloaded temporary file: %@",
                    readError ? readError->localizedDescription() : ns::String("unknown")),
                completion);
        }
        request->finishWithOutput_error_callback(ns::Id(std::move(*bytes)), nullptr, completion);
    });
}

void DXOwnCloudStorageRequest::downloadContentsForFile_toPath_withCompletion(const DXFilePtr& file, const ns::String& target,
                                                                             Completion completion) {
    downloadToTemporaryFile(file, completion, [target, completion](const std::shared_ptr<DXOwnCloudStorageRequest>& request,
                                                                   const std::string& path) {
        ns::ErrorPtr placeError;
        // Success has renamed the temporary file onto the target, so only a failure leaves
        // something to delete.
        if (!placeDownloadedFile_atPath_error(ns::String(path), target, &placeError)) {
            deleteTempFileAtPath(path);
            return request->finishWithOutput_error_callback(ns::Id(), placeError, completion);
        }
        // The output is the target path, where the other download hands over the bytes themselves.
        request->finishWithOutput_error_callback(ns::Id(target), nullptr, completion);
    });
}
