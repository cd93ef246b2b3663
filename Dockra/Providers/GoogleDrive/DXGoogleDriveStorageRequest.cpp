// The Drive request's reads (listing with its detail check, information,
// download), its single exit and cancel.
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorage.hpp"

#include <algorithm>

namespace {

// Read and cleared on the main thread only.
bool gDetailFolderListingForNextRequest = false;

// An item without a path gives an empty id. The listing also compares this value with "root" and
// with the parents of each child.
std::string idOf(const DXItem& item) { return item.pPath() ? item.pPath()->UTF8String() : std::string(); }

}  // namespace

// The flag belongs to the process, not to one request: the next listFolder on whichever request
// consumes it.
void DXGoogleDriveStorageRequest::setEnableDetailFolderListingForNextRequest() { gDetailFolderListingForNextRequest = true; }

bool DXGoogleDriveStorageRequest::isDetailFolderListingEnabled() { return gDetailFolderListingForNextRequest; }

// ---- listing --------------------------------------------------------------------------------

void DXGoogleDriveStorageRequest::listFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    // Without the flag the children are fetched straight away, and a missing folder shows only
    // through the error of that call.
    if (!gDetailFolderListingForNextRequest) return fetchChildrenForFolder_withCompletion(folder, std::move(completion));
    // Cleared before any call goes out, so exactly one listing gets the check, whether or not it
    // succeeds.
    gDetailFolderListingForNextRequest = false;
    // The completion is parked on the request during the check, so that cancel() can drop it and
    // an error can reach it.
    begin(std::move(completion));
    std::weak_ptr<DXGoogleDriveStorageRequest> weak = self();
    loadInfoForFolder_withCompletion(folder, [weak, folder](const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request) return;
        if (error) return request->finishWithOutput_andError(ns::Id(), error);
        // The parked completion is handed on, and fetchChildrenForFolder begins again with it. The
        // caller therefore hears one outcome for the two calls.
        request->fetchChildrenForFolder_withCompletion(folder, std::move(request->pCompletionCallback_));
    });
}

// Neither begins nor finishes the request; the result goes to `completion` alone. After a cancel
// that block is not called at all.
void DXGoogleDriveStorageRequest::loadInfoForFolder_withCompletion(const DXFolderPtr& folder,
                                                                   ns::Block<void(const ns::ErrorPtr& error)> completion) {
    pServiceTicket_ = pStorage_->pDriveService()->getFile(
        idOf(*folder), {{"fields", "trashed"}}, whileWanted([folder, completion](const std::string& body, const ns::ErrorPtr& error) {
            if (error) return completion(translateGoogleError_forFolder(error, *folder));
            nlohmann::json object;
            if (ns::ErrorPtr unreadable = DXGoogleDriveJSON::parseObject(body, object)) return completion(unreadable);
            const auto trashed = object.find("trashed");
            // Only an explicit true counts as trashed. A missing or non-boolean value lets the
            // folder pass, and the type check keeps get<bool>() from throwing.
            if (trashed != object.end() && trashed->is_boolean() && trashed->get<bool>()) {
                return completion(NSError_Additions::folderDoesNotExistErrorWithFolder(*folder));
            }
            completion(nullptr);
        }));
}

void DXGoogleDriveStorageRequest::fetchChildrenForFolder_withCompletion(const DXFolderPtr& folder, Completion completion) {
    begin(std::move(completion));
    std::weak_ptr<DXGoogleDriveStorageRequest> weak = self();
    pServiceTicket_ = pStorage_->pDriveService()->listFiles(
        queryForFolderId(idOf(*folder)), cListFields, [weak, folder](const std::vector<DXGoogleDriveFile>& files, const ns::ErrorPtr& error) {
            auto request = weak.lock();
            // This handler receives a list of files and not a body, so it cannot go through
            // whileWanted and repeats the same check.
            if (!request || request->cancelled_) return;
            if (error) return request->finishWithOutput_andError(ns::Id(), translateGoogleError_forFolder(error, *folder));
            ns::Array items;
            // Listing B skips a child whose parents are only A, and keeps one with A and B or with
            // no parents named.
            const std::string listed = idOf(*folder);
            for (const DXGoogleDriveFile& file : files) {
                // A resource that names its parents but not this folder was not asked for. (The root's
                // children name its real id, not the alias, so they are taken as they come.)
                if (listed != "root" && !file.parents.empty() &&
                    std::find(file.parents.begin(), file.parents.end(), listed) == file.parents.end()) {
                    DXLogWarning("Google Drive - Skipped item %@: it is not in the listed folder.", ns::String(file.id));
                    continue;
                }
                // Folders and files share one array, in the order the service delivered them.
                if (file.isFolder()) items.push_back(ns::Id(folderForDriveFile_andParentFolder(file, folder)));
                else items.push_back(ns::Id(fileForDriveFile_andParentFolder(file, folder)));
            }
            request->finishWithOutput_andError(ns::Id(items), nullptr);
        });
}

// ---- file reads -----------------------------------------------------------------------------

void DXGoogleDriveStorageRequest::loadInfoForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    begin(std::move(completion));
    // The trashed state is asked for on top of the usual item fields, because it decides below
    // whether the file still counts as existing.
    pServiceTicket_ = pStorage_->pDriveService()->getFile(
        idOf(*file), {{"fields", std::string(cItemFields) + ",trashed"}},
        whileWanted([this, file](const std::string& body, const ns::ErrorPtr& error) {
            if (error && error->code() == 404) return finishWithOutput_andError(ns::Id(), NSError_Additions::fileDoesNotExistErrorWithFile(*file));
            if (error) return finishWithOutput_andError(ns::Id(), error);
            DXGoogleDriveFile drive;
            if (ns::ErrorPtr unreadable = DXGoogleDriveJSON::parseFile(body, drive)) return finishWithOutput_andError(ns::Id(), unreadable);
            // A file in the trash counts as deleted.
            if (drive.trashed.value_or(false)) return finishWithOutput_andError(ns::Id(), NSError_Additions::fileDoesNotExistErrorWithFile(*file));
            // The output is an updated copy, so the caller can compare it with the file passed in,
            // which does not change.
            finishWithOutput_andError(ns::Id(fileByUpdatingFile_withDriveFile(file, drive)), nullptr);
        }));
}

void DXGoogleDriveStorageRequest::downloadContentsForFile_withCompletion(const DXFilePtr& file, Completion completion) {
    begin(std::move(completion));
    // alt=media makes Drive answer with the file's contents instead of its metadata, so the body
    // is not parsed.
    pServiceTicket_ = pStorage_->pDriveService()->getFile(idOf(*file), {{"alt", "media"}},
                                                          whileWanted([this](const std::string& body, const ns::ErrorPtr& error) {
                                                              if (error) return finishWithOutput_andError(ns::Id(), error);
                                                              finishWithOutput_andError(ns::Id(ns::Data::fromString(body)), nullptr);
                                                          }));
}

// ---- exit and cancel ------------------------------------------------------------------------

void DXGoogleDriveStorageRequest::finishWithOutput_andError(const ns::Id& output, const ns::ErrorPtr& error) {
    // Every end of a request that reports passes here, so a 401 from any of them signs the storage
    // out. It closes before the completion runs, which then already finds the keychain item
    // removed.
    if (error && error->code() == 401) {
        DXLogWarning("Google Drive - Received unexpected authorization error. Storage will close.");
        pStorage_->close();
    }
    // Taken out and cleared before it is called, so a second finish finds nothing to call and the
    // completion runs once.
    Completion completion = std::move(pCompletionCallback_);
    pCompletionCallback_ = nullptr;
    if (completion && !cancelled_) completion(self(), output, error);
    pServiceTicket_ = nullptr;
}

// Wraps a handler so that it runs only while the request exists and is not cancelled. Handlers
// that capture `this` depend on it: the strong pointer taken inside keeps the request alive for
// the length of the call.
DXGoogleDriveStorageRequest::BodyHandler DXGoogleDriveStorageRequest::whileWanted(BodyHandler handler) {
    std::weak_ptr<DXGoogleDriveStorageRequest> weak = self();
    return [weak, handler = std::move(handler)](const std::string& body, const ns::ErrorPtr& error) {
        auto request = weak.lock();
        if (!request || request->cancelled_) return;
        handler(body, error);
    };
}

// The common ending of calls that answer with one file resource. `make` runs only after the body
// has been parsed, so a caller's item is not altered by a failed call.
DXGoogleDriveStorageRequest::BodyHandler DXGoogleDriveStorageRequest::endWithItem(ns::Block<ns::Id(const DXGoogleDriveFile&)> make) {
    return whileWanted([this, make](const std::string& body, const ns::ErrorPtr& error) {
        if (error) return finishWithOutput_andError(ns::Id(), error);
        DXGoogleDriveFile drive;
        if (ns::ErrorPtr unreadable = DXGoogleDriveJSON::parseFile(body, drive)) return finishWithOutput_andError(ns::Id(), unreadable);
        finishWithOutput_andError(make(drive), nullptr);
    });
}

void DXGoogleDriveStorageRequest::cancel() {
    // The flag and the completion go first, so an answer that arrives while the ticket is being
    // cancelled is ignored. The completion is dropped, not called: a cancelled request reports
    // nothing.
    cancelled_ = true;
    pCompletionCallback_ = nullptr;
    // The ticket leaves the member before it is cancelled, so a nested cancel() finds none.
    if (auto ticket = std::move(pServiceTicket_)) ticket->cancel();
}
