// Items from the service's metadata, paths, error translation, and the
// request's single exit.
#include "Dockra/Providers/Dropbox/DXDropboxStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxStorage.hpp"

// Turns the service's metadata into DXFile and DXFolder objects, maps request errors to the
// storage's own errors, and holds the gate through which each operation starts and ends. An
// operation stores its completion, gets its client from clientOrFinish, wraps its response handler
// in whileWanted and reports through finish. pCompletionCallback_, runningTask_ and cancelled_ are
// the shared state: finish and cancel both empty the first two, so a completion is called at most
// once.
DXFilePtr DXDropboxStorageRequest::fileFromMetadata(const DXDropboxMetadata& metadata) {
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeDropbox);
    file->setPName(ns::String(metadata.name));
    file->setPPath(ns::String(metadata.pathDisplay));
    file->setPHumanRedablePath(ns::String(metadata.pathDisplay));
    file->setPSizeInBytes(static_cast<ns::UInteger>(metadata.size));
    // When the service's time cannot be parsed, the date is left unset and the file is still
    // returned.
    if (auto seconds = DXDropboxJSON::secondsSince1970(metadata.serverModified)) {
        file->setPModificationDate(ns::Date::dateWithTimeIntervalSince1970(*seconds));
    }
    // The upload reads the revision back from here to guard its write; a file without one costs an
    // extra metadata call first.
    file->setPExtra(ns::Dictionary{{DXDropboxStorageExtraKeyRevision, ns::Id(ns::String(metadata.rev))}});
    return file;
}

DXFolderPtr DXDropboxStorageRequest::folderFromMetadata(const DXDropboxMetadata& metadata) {
    auto folder = std::make_shared<DXFolder>();
    folder->setPStorageType(DXStorageTypeDropbox);
    folder->setPName(ns::String(metadata.name));
    folder->setPPath(ns::String(metadata.pathDisplay));
    folder->setPHumanRedablePath(ns::String(metadata.pathDisplay));
    return folder;
}

// Avoids doubled slashes: "" or "/" with "a.txt" gives "/a.txt", and both "/Docs" and "/Docs/"
// give "/Docs/a.txt".
std::string DXDropboxStorageRequest::joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == "/") return "/" + name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

ns::ErrorPtr DXDropboxStorageRequest::translatedError(const ns::ErrorPtr& requestError) const {
    // No error in means no error out. Errors of the two Dropbox domains can keep their text, while
    // those of a foreign domain become the storage's generic unknown error.
    if (!requestError) return nullptr;
    const ns::String text = requestError->localizedDescription();
    if (requestError->domain() == DXDropboxErrorDomain) return NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeUnknown, "%@", text);
    if (requestError->domain() != DXDropboxRequestErrorDomain) return NSError_Additions::unknownErrorForStorage(*pStorage_);
    switch (requestError->code()) {
    case DXDropboxRequestErrorInternalServer:
    case DXDropboxRequestErrorBadInput:
    case DXDropboxRequestErrorRateLimit:
    case DXDropboxRequestErrorHTTP:
    case DXDropboxRequestErrorClient:
    case DXDropboxRequestErrorUnreadable:
        return NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeUnknown, "%@", text);
    // Only an authorization failure gets a code of its own, so callers can tell that a new sign-in
    // is needed.
    case DXDropboxRequestErrorAuth:
        return NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeStorageNotOpen, "%@", text);
    default:
        return NSError_Additions::unknownErrorForStorage(*pStorage_);
    }
}

ns::ErrorPtr DXDropboxStorageRequest::writeFailed() const {
    return NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeWriteFailed, "Dropox - Failed to write data.");
}

// ---- client, exit, cancel -------------------------------------------------------------------

DXDropboxUserClientPtr DXDropboxStorageRequest::clientOrFinish() {
    // The completion must be stored before this runs, because a missing client finishes the
    // request here. A caller that gets null must simply return.
    DXDropboxUserClientPtr client = pStorage_->pClient()->authorizedClient();
    if (!client) finish(ns::Id(), NSError_Additions::authorizationErrorForStorage(*pStorage_));
    return client;
}

void DXDropboxStorageRequest::finish(const ns::Id& output, const ns::ErrorPtr& error) {
    // The completion is moved out and the members cleared before it is called, so it may start
    // another operation on this request without its new callback being erased. A second finish
    // finds no completion and reports nothing.
    Completion completion = std::move(pCompletionCallback_);
    pCompletionCallback_ = nullptr;
    runningTask_ = nullptr;
    if (completion && !cancelled_) completion(self(), output, error);
}

DXDropboxStorageRequest::Handler DXDropboxStorageRequest::whileWanted(Handler handler) {
    // The handlers capture a bare this. The weak pointer does not keep the request alive while the
    // call runs, but the locked one holds it until the handler returns; if the request is gone or
    // cancelled, the response is dropped.
    std::weak_ptr<DXDropboxStorageRequest> weak = self();
    return [weak, handler = std::move(handler)](const DXDropboxResponse& response) {
        auto request = weak.lock();
        if (!request || request->cancelled_) return;
        handler(response);
    };
}

void DXDropboxStorageRequest::cancel() {
    // The callback is dropped and the flag set before the task is cancelled, so anything the task
    // reports while stopping cannot reach the caller.
    pCompletionCallback_ = nullptr;
    cancelled_ = true;
    if (auto task = std::move(runningTask_)) task->cancel();
    runningTask_ = nullptr;
}
