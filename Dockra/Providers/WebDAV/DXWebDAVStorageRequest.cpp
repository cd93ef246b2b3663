// The WebDAV request's reads (listing, information, download), its single
// exit, cancelling, the library's error codes and the confirming PROPFIND
// that every write ends with.
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/Providers/WebDAV/DXDownloadBound.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVOperation.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Net/URLError.hpp"

// The operation gets a copy of the pointer before it is moved into pStorage_. This relies on
// pOperation_ being declared before pStorage_: members are initialised in the order of their
// declaration, and the other way round the operation would be made with an empty pointer.
DXWebDAVStorageRequest::DXWebDAVStorageRequest(std::shared_ptr<DXWebDAVStorage> storage)
    : pOperation_(std::make_shared<DXWebDAVOperation>(storage)), pStorage_(std::move(storage)) {}

// ---- exit, cancel, errors -------------------------------------------------------------------

void DXWebDAVStorageRequest::finishWithOutput_error_callback(const ns::Id& output, const ns::ErrorPtr& error,
                                                             const Completion& callback) {
    // The state is cleared before the callback, so a cancel() from inside the completion finds no
    // operation left to stop. With pOperation_ gone the request cannot start another operation:
    // one request serves one call. After an honoured cancel the completion is not called at all.
    pCanCancel_ = true;
    pGetInfoRequest_ = nullptr;
    pOperation_ = nullptr;
    if (pIsCancelled_ || !callback) return;
    callback(self(), output, error);
}

// For failures found before a request is sent. The completion runs from ns::dispatchMain and not
// inside the caller's own call. The weak pointer means that a request released in the meantime
// reports nothing.
void DXWebDAVStorageRequest::finishLater(const ns::ErrorPtr& error, const Completion& completion) {
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    ns::dispatchMain([weak, error, completion] {
        if (auto request = weak.lock()) request->finishWithOutput_error_callback(ns::Id(), error, completion);
    });
}

void DXWebDAVStorageRequest::cancel() {
    // The first cancel while a finished write is being confirmed is not
    // honoured: the write happened, and the caller learns of it.
    if (!pCanCancel_) {
        // Setting the flag lets a second cancel through: it then stops the confirmation, and the
        // completion stays silent.
        pCanCancel_ = true;
        return;
    }
    pIsCancelled_ = true;
    // Moving the pointers out empties the members before cancel() runs, so a callback arriving
    // during the call finds no operation on this request.
    if (auto operation = std::move(pOperation_)) operation->cancel();
    if (auto confirmation = std::move(pGetInfoRequest_)) confirmation->cancel();
    // A moved-from optional still counts as holding a value, hence the reset below. Without it
    // releaseLock would take the lock as still held.
    if (auto held = std::move(pHeldLock_)) {
        // The lock is released on its own, so that other clients need not wait out its timeout.
        auto release = std::make_shared<DXWebDAVOperation>(pStorage_);
        // The request's own operation has just been cancelled and cannot carry the UNLOCK. The
        // callback captures release to keep the new operation alive until the answer is in; its
        // result is ignored, as nobody waits for it.
        release->unlockFile_token_callback(held->path, held->token, [release](ns::WebDAVResult, const ns::ErrorPtr&) {});
        pHeldLock_.reset();
    }
}

// Turns the client's errors into the library's. Null and errors of other domains, such as a lost
// connection, pass unchanged, and so do statuses without a case here, such as 500. A 404 says only
// that something is missing, so kind decides whether the error speaks of a file or a folder.
ns::ErrorPtr DXWebDAVStorageRequest::libraryError(const ns::ErrorPtr& error, ItemKind kind, const std::optional<ns::String>& path) {
    if (!error || error->domain() != ns::WebDAVErrorDomain) return error;
    if (error->code() == ns::WebDAVErrorCodeUnreadableAnswer) {
        return NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeUnknown, "%@", error->localizedDescription());
    }
    if (error->code() == 404) {
        return kind == ItemKind::File
                   ? NSError_Additions::dockraErrorWithCode_andMessage(
                         DXErrorCodeFileDoesNotExist, ns::stringWithFormat("File does not exist (storage: WebDAV, path: %@)", path))
                   : NSError_Additions::dockraErrorWithCode_andMessage(
                         DXErrorCodeFolderDoesNotExist, ns::stringWithFormat("Folder does not exist (storage: WebDAV, path: %@)", path));
    }
    return error;
}

// ---- confirmation ---------------------------------------------------------------------------

void DXWebDAVStorageRequest::confirmWrite(const ns::String& path, Expectation expectation, Confirmed confirmed,
                                          const Completion& completion) {
    // From here until the request finishes, the write is done and the first cancel() is held back.
    pCanCancel_ = false;
    // The read runs on a second request's operation, kept in a member so that it lives until the
    // answer and cancel() can reach it. The cast is unchecked and needs createStorageRequest to
    // return a DXWebDAVStorageRequest.
    pGetInfoRequest_ = std::static_pointer_cast<DXWebDAVStorageRequest>(pStorage_->createStorageRequest());
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    pGetInfoRequest_->pOperation_->getFile_callback(path, [weak, expectation, confirmed, completion](
                                                              const ns::WebDAVResult& result, const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        // A path counts as missing on a 404 and also on an answer that succeeds but lists nothing.
        // Past the next check, an error can only be that 404.
        const bool missing = (error && error->domain() == ns::WebDAVErrorDomain && error->code() == 404) ||
                             (!error && result.items.empty());
        if (!missing && error) {
            // The write was done; a confirmation that cannot tell does not undo that (date unknown).
            return request->finishWithOutput_error_callback(confirmed(nullptr), nullptr, completion);
        }
        // True when the server shows the opposite of what the write should have left. Present and
        // missing gives true == true, Gone and still there gives false == false: both are errors.
        // Present and found, or Gone and missing, go on to success.
        if (missing == (expectation == Expectation::Present)) {
            return request->finishWithOutput_error_callback(
                ns::Id(), NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeOperationNotSupported,
                                                                            DXLocalizedString(u"DX_ErrorOperationNotSupported")),
                completion);
        }
        // The pointer leads into result.items and is valid only during this call, so confirmed
        // must copy what it needs. After a delete it is null.
        request->finishWithOutput_error_callback(confirmed(missing ? nullptr : &result.items.front()), nullptr, completion);
    });
}

// Builds the client callback shared by the writes. On success it runs onSuccess, which starts the
// confirmation; on failure it finishes the request, asking translate first and libraryError
// second. A null translate is allowed, as the deletes show.
ns::Block<void(ns::WebDAVResult, const ns::ErrorPtr&)> DXWebDAVStorageRequest::afterWrite(
    ItemKind kind, const ns::String& path, Translate translate, ns::Block<void()> onSuccess, const Completion& completion) {
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    return [weak, kind, path, translate, onSuccess, completion](const ns::WebDAVResult&, const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        if (error) {
            ns::ErrorPtr translated;
            // Only codes of the WebDAV domain are statuses. The same number from another domain
            // means something else and must not reach translate.
            if (translate && error->domain() == ns::WebDAVErrorDomain) translated = translate(error->code());
            return request->finishWithOutput_error_callback(ns::Id(), translated ? translated : libraryError(error, kind, path),
                                                            completion);
        }
        onSuccess();
    };
}

// ---- reads ----------------------------------------------------------------------------------

void DXWebDAVStorageRequest::listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    const ns::String root = pStorage_->pRootFolderPath().value_or("/");
    // A folder made before the storage was opened finds the account's real root.
    if (folder->pPath().value_or("/") == ns::String("/")) folder->setPPath(root);
    // The path is set by now: a missing one or "/" has just been replaced by root, so it can be
    // read without a default.
    const ns::String path = *folder->pPath();
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    pOperation_->listFolder_callback(path, [weak, folder, path, root, completion](const ns::WebDAVResult& result,
                                                                                const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        if (error) return request->finishWithOutput_error_callback(ns::Id(), libraryError(error, ItemKind::Folder, path), completion);
        std::vector<ns::WebDAVItem> items = result.items;
        // A listing usually starts with the folder itself, which must not show up as its own
        // child. Only a collection in first place is compared, and both sides go through
        // pathForItem so that they have the same form. For /docs, the entries /docs/ and
        // /docs/a.txt should leave one child.
        if (!items.empty() && items.front().isCollection) {
            const ns::String first = pathForItem(items.front());
            if (first == pathForItem({path.UTF8String()}) || first == pathForItem({root.UTF8String()})) items.erase(items.begin());
        }
        ns::Array children;
        for (const ns::WebDAVItem& item : items) {
            if (item.href.empty()) continue;
            children.push_back(dockraItemForItem_withParentFolder(item, folder));
        }
        request->finishWithOutput_error_callback(ns::Id(std::move(children)), nullptr, completion);
    });
}

// The output is a new DXFile with the same parent; the one passed in is not updated. An answer
// without entries is an error here, since there is nothing to build the file from.
void DXWebDAVStorageRequest::loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    const ns::String path = file->pPath().value_or("");
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    pOperation_->getFile_callback(path, [weak, file, path, completion](const ns::WebDAVResult& result, const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        if (error) return request->finishWithOutput_error_callback(ns::Id(), libraryError(error, ItemKind::File, path), completion);
        if (result.items.empty()) {
            return request->finishWithOutput_error_callback(
                ns::Id(), NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeUnknown, "Unknown error while loading info for a file!"),
                completion);
        }
        DXFilePtr fresh = fileForItem_withParentFolder(result.items.front(), file->pParent());
        request->finishWithOutput_error_callback(ns::Id(fresh), nullptr, completion);
    });
}

// The check for the download bound comes first, as libraryError knows nothing of limits and would
// pass such an error on unchanged. It needs the allowance the download was started with.
ns::ErrorPtr DXWebDAVStorageRequest::downloadError(const ns::ErrorPtr& error, const DXFile& file, const DXDownloadAllowance& allowance) {
    if (ns::ErrorPtr bounded = dx_webdav::downloadBoundError(error, file, allowance)) return bounded;
    return libraryError(error, ItemKind::File, file.pPath().value_or(""));
}

void DXWebDAVStorageRequest::downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    const ns::String path = file->pPath().value_or("");
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    // Read once and captured, so the limit given to the client and the error explaining it rest on
    // the same allowance, even if the current one changes during the download.
    const DXDownloadAllowance allowance = DXDownloadLimit::current();
    pOperation_->downloadContentsForFile_withCompletion(path, [weak, file, allowance, completion](ns::WebDAVResult result,
                                                                                                 const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        if (error) return request->finishWithOutput_error_callback(ns::Id(), downloadError(error, *file, allowance), completion);
        // An answer without a body is a success with empty data, as for a file of zero bytes.
        request->finishWithOutput_error_callback(ns::Id(result.body ? std::move(*result.body) : ns::Data()), nullptr, completion);
    }, dx_webdav::downloadLimitForFile(*file, allowance));
}

void DXWebDAVStorageRequest::downloadContentsForFile_toPath_withCompletion(const DXFilePtr& file, const ns::String& target,
                                                                           Completion completion) {
    const ns::String path = file->pPath().value_or("");
    std::weak_ptr<DXWebDAVStorageRequest> weak = weakSelf();
    const DXDownloadAllowance allowance = DXDownloadLimit::current();
    pOperation_->downloadContentsForFile_toFile_withCompletion(path, [weak, file, target, allowance, completion](ns::WebDAVResult result,
                                                                                                                const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        if (error) return request->finishWithOutput_error_callback(ns::Id(), downloadError(error, *file, allowance), completion);
        ns::ErrorPtr placeError;
        // The client downloads to a place of its own, and the file reaches target only after the
        // whole download succeeded. Without a downloaded file the placing is skipped and
        // placeError stays null, which is why a message is supplied for that case.
        if (!result.downloadedFile || !placeDownloadedFile_atPath_error(*result.downloadedFile, target, &placeError)) {
            return request->finishWithOutput_error_callback(
                ns::Id(), DXStorageRequest::validateError_withNewErrorMessage(placeError, u"The download brought no file"), completion);
        }
        request->finishWithOutput_error_callback(ns::Id(target), nullptr, completion);
    }, dx_webdav::downloadLimitForFile(*file, allowance));
}
