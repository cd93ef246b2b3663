// Writing storage documents back: the end of editing checks the file and
// uploads, or leaves a changed file to the text page and a deleted one to
// the deleted-file alert; uploads in flight start again when the app comes
// back or the network returns.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"
#include "Editor/TextView/VLNTextView.hpp"

namespace {

constexpr double cDeletedAlertDelay = 0.5;

enum DeletedFileChoice : ns::Integer { kDeletedCancel = 0, kDeletedClose = 1, kDeletedSaveAs = 2 };

void logNoUpload(ns::Integer status) {
    if (status == VLNRemoteDocumentStatusModified)
        ns::Log("Uploading document contents is not possible - the remote document was modified");
    else if (status == VLNRemoteDocumentStatusDeleted)
        ns::Log("Uploading document contents is not possible - the remote document was deleted");
    else
        ns::Log("Uploading document contents is not possible - the remote document state is unknown (%@)",
                stringFromRemoteDocumentStatus(status));
}

// The page's source name without its extension, and the extension (nil without one).
std::pair<ns::String, std::optional<ns::String>> sourceNameAndExtension(const VLNDocument& document) {
    const ns::String source = document.pSourceFileName().value_or(document.pDisplayName());
    const ns::String extension = source.pathExtension();
    return {source.stringByDeletingPathExtension(), extension.isEmpty() ? std::nullopt : std::optional<ns::String>(extension)};
}

// What the end of editing does with a file that cannot take the upload: a
// changed file goes to the page's conflict question, a deleted one to the
// deleted-file alert. A page the user has left meanwhile gets no alert; its
// document stays dirty.
void answerUnuploadableFile(VLNRootViewController& root, const std::weak_ptr<VLNTextDocumentViewController>& weakPage,
                            ns::Integer status) {
    logNoUpload(status);
    auto shown = weakPage.lock();
    if (!shown || root.pCurrentDocumentViewController() != shown) return;
    if (status == VLNRemoteDocumentStatusModified) shown->contentsUploadFailedBecauseRemoteDocumentWasModified();
    else if (status == VLNRemoteDocumentStatusDeleted) root.handleDeletedDocumentWithDocumentViewController(*shown);
}

}  // namespace

void VLNRootViewController::handleDocumentViewControllerDidFinishEditingCallback(VLNTextDocumentViewController& page) {
    pIsEditing = false;
    auto document = page.pDocument;
    auto remote = document ? document->pRemoteDocument() : nullptr;
    if (remote && remote->pDirty()) {
        std::weak_ptr<VLNRootViewController> weak = self();
        std::weak_ptr<VLNTextDocumentViewController> weakPage = std::static_pointer_cast<VLNTextDocumentViewController>(page.shared_from_this());
        remote->checkRemoteStatusWithCompletion([weak, weakPage, remote] {
            auto root = weak.lock();
            if (!root) return;
            const ns::Integer status = remote->pRemoteStatus();
            if (status != VLNRemoteDocumentStatusNotModified) return answerUnuploadableFile(*root, weakPage, status);
            // A recent check may have been trusted without asking the storage:
            // the storage itself refuses a file changed or removed since it was
            // read, and the same questions follow as after a check finding it.
            remote->uploadContentsAndAllowStorageOpening_WithCompletion(true, [weak, weakPage, remote](const ns::ErrorPtr& error) {
                auto uploaded = weak.lock();
                if (!uploaded) return;
                if (!error) return uploaded->saveContext();
                const ns::Integer found = remote->pRemoteStatus();
                if (found == VLNRemoteDocumentStatusModified || found == VLNRemoteDocumentStatusDeleted)
                    return answerUnuploadableFile(*uploaded, weakPage, found);
                // Refused for another reason (no space, an I/O error, a
                // read-only folder): the user hears of it while the page is
                // on screen; the document stays dirty for the next save.
                auto shown = weakPage.lock();
                if (shown && uploaded->pCurrentDocumentViewController() == shown)
                    uploaded->showNotSavedAlertForDocument_error(shown->pDocument, error);
            });
        });
    }
    // Swiping was cut while the page was edited.
    pPageViewController->setDataSource(self());
    if (page.pTextView) page.pTextView->reloadInputViews();
    saveContext();
}

void VLNRootViewController::handleDeletedDocumentWithDocumentViewController(VLNDocumentViewController& page) {
    auto text = std::dynamic_pointer_cast<VLNTextDocumentViewController>(page.shared_from_this());
    if (!text) return;
    std::weak_ptr<VLNRootViewController> weak = self();
    std::weak_ptr<VLNTextDocumentViewController> weakPage = text;
    ns::RunLoop::main().performAfterDelay(self(), u"showDeletedDocumentAlert", ns::Id(), cDeletedAlertDelay, [weak, weakPage] {
        auto root = weak.lock();
        auto shown = weakPage.lock();
        if (!root || !shown) return;
        auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
            ns::LocalizedString(u"VLN_Doc_DocumentError"), ns::LocalizedString(u"VLN_Doc_DeletedMessage"),
            ns::LocalizedString(u"VLN_Dialog_Cancel"), {ns::LocalizedString(u"VLN_Doc_Close"), ns::LocalizedString(u"VLN_Dialog_SaveAs")});
        alert->showWithCompletion([weak, weakPage](ns::Object&, ns::Integer index) {
            auto answered = weak.lock();
            auto chosen = weakPage.lock();
            if (!answered || !chosen || !chosen->pDocument) return;
            if (index == kDeletedClose) {
                // The file is gone: closing keeps nothing and asks nothing more.
                if (chosen->pPage) answered->finalizeDeletingPage_animated(chosen->pPage, true);
            } else if (index == kDeletedSaveAs) {
                auto document = chosen->pDocument;
                auto [name, extension] = sourceNameAndExtension(*document);
                answered->saveDocument_withName_extension_completion(document, name, extension, [weakPage, document](const DXFilePtr& file) {
                    if (!file) return;
                    auto contents = document->contentsForSavingToStorageType(file->pStorageType().value_or(ns::String()));
                    VLNAnalytics::sharedInstance().reportDXSize(contents ? contents->length() : 0);
                    if (auto saved = weakPage.lock()) saved->updatePathLabel();
                });
            }
        });
    });
}

void VLNRootViewController::saveDocumentWithDocumentViewController(VLNDocumentViewController& page) {
    auto document = page.pDocument;
    if (!document) return;
    auto [name, extension] = sourceNameAndExtension(*document);
    std::weak_ptr<VLNDocumentViewController> weakPage = std::static_pointer_cast<VLNDocumentViewController>(page.shared_from_this());
    saveDocument_withName_extension_completion(document, name, extension, [weakPage](const DXFilePtr& file) {
        if (!file) return;
        if (auto saved = weakPage.lock()) saved->updatePathLabel();
    });
}

void VLNRootViewController::uploadContentsForAllOpenAndDirtyRemoteDocuments() {
    std::weak_ptr<VLNRootViewController> weak = self();
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{})) {
        // Read without loading the documents: a remote document not yet read in
        // this run has no transfer in flight.
        auto document = page->peekValueForKey(u"pDocument").objectAs<VLNDocument>();
        auto remote = document ? document->peekValueForKey(u"pRemoteDocument").objectAs<VLNRemoteDocument>() : nullptr;
        // Only uploads in flight: a document whose upload failed waits for the next end of editing.
        if (!remote || remote->isFault() || remote->pLoadingInfo() || !remote->pUploadingContents() || !remote->pDirty()) continue;
        remote->checkRemoteStatusAndAllowStorageOpening_withCompletion(false, [weak, remote] {
            const ns::Integer status = remote->pRemoteStatus();
            if (status != VLNRemoteDocumentStatusNotModified) return logNoUpload(status);
            remote->uploadContentsAndAllowStorageOpening_WithCompletion(false, [weak](const ns::ErrorPtr& error) {
                if (auto root = weak.lock(); root && !error) root->saveContext();
            });
        });
    }
}
