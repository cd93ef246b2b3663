// The upload of unsaved documents when the app leaves the foreground: one
// background task for all of them, the current document first. A file that
// changed or went away on its storage is left for the foreground flows.
#include "Shell/App/VLNAppDelegate.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>

namespace {

const ns::String cBackgroundTaskName = u"com.velmora.pindle.waiting";

}  // namespace

// Collects the dirty documents, opens one background task for them and gives each a status check
// followed by an upload. Each document leaves pUploads_ through finishUpload, and the task ends
// when that list is empty.
void VLNAppDelegate::startBackgroundContentsUploadTaskWithApplication(ui::Application& application) {
    (void)application;
    // Uses the member rather than managedObjectContext(), so going to the background never opens
    // the store. Without a context there is nothing to upload.
    auto context = pManagedObjectContext_;
    if (!context) return;
    auto app = VLNApplication::fetchFromManagedObjectContext(context);
    auto currentPage = app ? app->pCurrentPage() : nullptr;
    auto currentDocument = currentPage ? currentPage->pDocument() : nullptr;
    std::vector<VLNRemoteDocumentPtr> uploads;
    if (currentDocument)
        if (auto remote = currentDocument->pRemoteDocument(); remote && remote->pDirty()) uploads.push_back(remote);
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{})) {
        auto document = page->pDocument();
        // The current document was already considered above; skipping it here keeps it from being
        // queued twice.
        if (!document || document == currentDocument) continue;
        if (auto remote = document->pRemoteDocument(); remote && remote->pDirty()) uploads.push_back(remote);
    }
    // Returns before a background task is begun, since no completion would come to end it.
    if (uploads.empty()) return;
    ns::Log("Background task started");
    // The whole list is in place before the first check starts, so an early completion cannot
    // empty it and end the task too soon. The loop walks the local copy, which finishUpload does
    // not touch.
    pUploads_ = uploads;
    pBackgroundTaskWaiting_ = ui::BackgroundTasks::shared().beginBackgroundTaskWithName_expirationHandler(
        cBackgroundTaskName, [this] { expireUploads(); });
    for (auto it = uploads.rbegin(); it != uploads.rend(); ++it) {
        auto remote = *it;
        remote->checkRemoteStatusAndAllowStorageOpening_withCompletion(false, [this, remote, context] {
            if (std::find(pUploads_.begin(), pUploads_.end(), remote) == pUploads_.end()) return;  // expired meanwhile
            const ns::Integer status = remote->pRemoteStatus();
            // Just an unmodified remote file is overwritten. Any other status ends this document's
            // turn without an upload, so a change made elsewhere is not lost.
            if (status != VLNRemoteDocumentStatusNotModified) {
                ns::Log("Unable to upload document contents - remote document status = %@", stringFromRemoteDocumentStatus(status));
                finishUpload(remote);
                return;
            }
            remote->uploadContentsAndAllowStorageOpening_WithCompletion(false, [this, remote, context](const ns::ErrorPtr& error) {
                // The context is saved after a successful upload; after a failure the document
                // still has to leave the list, or the task would stay open until it expires.
                if (!error) {
                    ns::ErrorPtr saveError;
                    context->save(&saveError);
                }
                finishUpload(remote);
            });
        });
    }
}

// A document no longer in the list is ignored, so a completion that arrives after the expiry
// cannot end the task a second time. With three uploads the first two calls shrink the list to 2
// and 1, and the third ends the task.
void VLNAppDelegate::finishUpload(const VLNRemoteDocumentPtr& remote) {
    auto found = std::find(pUploads_.begin(), pUploads_.end(), remote);
    if (found == pUploads_.end()) return;
    pUploads_.erase(found);
    if (!pUploads_.empty()) return;
    ns::Log("Background task completed");
    ui::BackgroundTasks::shared().endBackgroundTask(pBackgroundTaskWaiting_);
    pBackgroundTaskWaiting_ = ui::cInvalidBackgroundTask;
}

// Runs when the system's time for the task is up. It cancels both stages, because a document may
// be in its status check or in its upload, and empties the list so that late completions do
// nothing. The task must be ended here too, or the system may terminate the app.
void VLNAppDelegate::expireUploads() {
    for (const auto& remote : pUploads_) {
        if (auto file = remote->pRemoteFile()) {
            file->cancelInfoLoad();
            file->cancelContentsUpload();
        }
    }
    pUploads_.clear();
    ns::Log("Background task finished - waiting was too long!");
    ui::BackgroundTasks::shared().endBackgroundTask(pBackgroundTaskWaiting_);
    pBackgroundTaskWaiting_ = ui::cInvalidBackgroundTask;
}
