// Closing pages: the decision whether a page may go at once, the alerts
// that stand between a page and its close when its text exists nowhere else
// yet, the close itself (closed document or deletion, renumbering, the
// neighbour to show), the purge of old closed documents and the unpacked
// books' folders.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace {

// Follow-ups of the waiting alert run after its dismissal has settled.
constexpr double cFollowUpDelay = 0.1;
// The preview may still read from the book while the page slides away.
constexpr double cBookFolderRemovalDelay = 1.0;
// Sits below the temporary directory with one subfolder for each open book; a clean-up without a
// page removes the whole folder.
const ns::String cOpenEpubsFolderName = u"openEpubs";

// The values are button indexes: 0 is the alert's cancel button and the others follow the order in
// which the button list is built. Reordering the buttons means renumbering here.
enum SaveErrorChoice : ns::Integer { kSaveErrorRetry = 1, kSaveErrorSaveAs = 2, kSaveErrorDiscard = 3, kSaveErrorInfo = 4 };
// Same scheme: Save is the first of the other buttons, Don't Save the second, and 0 is Cancel.
enum NotSavedChoice : ns::Integer { kNotSavedSave = 1, kNotSavedDontSave = 2 };
// The progress alert's own Cancel; the code dismisses it with the other index.
enum ProgressChoice : ns::Integer { kProgressCancel = 0, kProgressFinished = 1 };

// A fault counts as gone too. Alert answers, uploads and delayed calls can arrive after the page
// was closed elsewhere, so they test their document with this before touching it.
bool isGone(const std::shared_ptr<cd::ManagedObject>& object) { return !object || object->isDeleted() || object->isFault(); }

void reportContentLength(const VLNDocumentPtr& document) {
    auto contents = document ? document->pContents() : std::nullopt;
    VLNAnalytics::sharedInstance().reportDXSize(contents ? contents->length() : 0);
}

// Measures the contents as prepared for that storage type, which can differ from the plain
// contents. Both pointers must be non-null; callers check them first.
void reportSavedLength(const VLNDocumentPtr& document, const DXFilePtr& file) {
    auto contents = document->contentsForSavingToStorageType(file->pStorageType().value_or(ns::String()));
    VLNAnalytics::sharedInstance().reportDXSize(contents ? contents->length() : 0);
}

ns::String openEpubsFolder() {
    return ns::FileManager::defaultManager().temporaryDirectory().stringByAppendingPathComponent(cOpenEpubsFolderName);
}

// A failed removal is logged and otherwise ignored, so closing a page does not depend on it.
void removeFolder(const ns::String& folder) {
    ns::ErrorPtr error;
    if (!ns::FileManager::defaultManager().removeItemAtPath_error(folder, &error))
        ns::Log("ERROR: VLNRootViewController.cleanUpTempFolderWithPage: Deleting folder: %@ with error: %@", folder,
                error ? error->localizedDescription() : ns::String());
}

// The book's own folder name must stay one plain component below openEpubs.
bool isPlainFolderName(const ns::String& name) {
    // The name is appended to the openEpubs path and the result is deleted with everything in it.
    // With ".." the path would be openEpubs/.., the temporary directory itself, and an empty name
    // would mean the folder of all books.
    return !name.isEmpty() && name != u"." && name != u".." && !name.containsString(u"/") && !name.containsString(u"\\");
}

}  // namespace

// ---- deciding

void VLNRootViewController::deletePage_animated(const VLNPagePtr& page, bool animated) {
    if (isGone(page)) {
        ns::Log("Could not delete page - the VLNPage object is nil, isDeleted or isFault");
        return;
    }
    // The start page holds nothing to save, so it skips every question below.
    if (page->pIsFirstPage() && pStartPageEnabled) return finalizeDeletingPage_animated(page, animated);
    // Text typed just now reaches the document (and its backup copy) first,
    // so the question below sees it.
    auto shown = page == currentPage() ? pCurrentDocumentViewController() : cachedDocumentViewControllerForPage(page);
    // The controller must still show this very page, since controllers can be given another one. A
    // text view that is empty does not trigger the quick save.
    if (auto textPage = std::dynamic_pointer_cast<VLNTextDocumentViewController>(shown);
        textPage && textPage->pPage == page && textPage->pTextView && textPage->pTextView->text().length() > 0) {
        // The pending timed save is cancelled first, so it cannot fire later for a page that is
        // already deleted; the save then happens right here.
        textPage->cancelScheduledQuickSave();
        textPage->quickSave(ns::Id());
    }
    // Read after the quick save, which may just have made the remote document dirty.
    auto document = page->pDocument();
    auto remote = document ? document->pRemoteDocument() : nullptr;
    if (remote && remote->pDirty()) {
        // Changes nothing has tried to write yet are written first, as the
        // end of editing does, while the waiting alert is up: the save-error
        // choices (one of them discards the text) are for a save that failed.
        if (!remote->pLoadingInfo() && !remote->pUploadingContents() && !remote->pUploadFailedSinceLastChange())
            return saveDirtyRemoteDocumentBeforeClosing(document);
        // Reached when a load or upload is still running or the last upload failed; the handler
        // chooses between waiting and asking.
        return handleClosingDirtyRemoteDocument(document);
    }
    // A clean remote document already has its text in storage, so it closes without a question.
    if (remote) {
        reportContentLength(document);
    } else if (auto path = document ? document->pPath() : std::nullopt) {
        // A path without a remote document means the text exists just in the app. If its type can
        // be edited the user is asked; any other type is logged and closed below.
        if (canEditFileWithExtension(path->pathExtension())) return handleClosingNotSavedDocument(document);
        ns::Log("Warning: Closing document in an exceptional state - this should never happen!");
    }
    finalizeDeletingPage_animated(page, animated);
}

// The central decision for a dirty document. It is entered again from delayed calls and upload
// callbacks, so the document may be gone by now, and the state is read afresh each time.
void VLNRootViewController::handleClosingDirtyRemoteDocument(const VLNDocumentPtr& document) {
    auto remote = isGone(document) ? nullptr : document->pRemoteDocument();
    if (!remote) return;
    // While a transfer is running, its result decides, so the waiting alert goes up instead of an
    // error.
    if (remote->pLoadingInfo() || remote->pUploadingContents())
        showSavingDocumentAlertForDocument(document);
    else if (remote->pRemoteStatus() != VLNRemoteDocumentStatusModified || !askAboutChangedFileOfDocument(document))
        showSaveErrorAlertForDocument(document);
}

void VLNRootViewController::saveDirtyRemoteDocumentBeforeClosing(const VLNDocumentPtr& document) {
    auto remote = document->pRemoteDocument();
    // The alert follows the check and the upload from here: a check that
    // finds the file unchanged keeps it waiting for the upload, anything else
    // brings the decision back (the changed-file question, the save-error alert).
    showSavingDocumentAlertForDocument(document);
    // The upload gets no completion of its own: the alert's observers see its notification and
    // close the page or decide again. The block holds the remote document, so it survives until
    // the check ends.
    remote->checkRemoteStatusWithCompletion([remote] {
        if (remote->pRemoteStatus() == VLNRemoteDocumentStatusNotModified) remote->uploadContentsAndAllowStorageOpening_WithCompletion(true, nullptr);
    });
}

// Returns true when the question was handed to the page's own controller, and false when the page
// has no text controller on screen or in the cache. On true the caller must show nothing more.
bool VLNRootViewController::askAboutChangedFileOfDocument(const VLNDocumentPtr& document) {
    auto page = document->pPage();
    if (!page) return false;
    auto shown = page == currentPage() ? pCurrentDocumentViewController() : cachedDocumentViewControllerForPage(page);
    auto textPage = std::dynamic_pointer_cast<VLNTextDocumentViewController>(shown);
    if (!textPage || textPage->pPage != page) return false;
    // The page's own question: load the other version, save as, or overwrite.
    textPage->contentsUploadFailedBecauseRemoteDocumentWasModified();
    return true;
}

// ---- the waiting alert

void VLNRootViewController::showSavingDocumentAlertForDocument(const VLNDocumentPtr& document) {
    auto remote = document ? document->pRemoteDocument() : nullptr;
    if (!remote) return;
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_Doc_Title_SavingDocument"), ns::LocalizedString(u"VLN_Doc_Msg_SavingDocument"), ns::LocalizedString(u"VLN_Dialog_Cancel"), {});
    // Both tokens live in one shared holder, because they are filled in after the alert is made
    // but must be removed by its completion.
    struct Observers {
        ns::ObjectPtr statusCheck, upload;
    };
    auto observers = std::make_shared<Observers>();
    std::weak_ptr<VLNRootViewController> weak = self();
    // Held weakly, so the registered observers do not keep a dismissed alert alive.
    std::weak_ptr<NYXAlertView> weakAlert = alert;
    // The observers listen to every sender, so notifications about other documents have to be
    // filtered out by the remote document in the user info.
    auto concerns = [remote](const ns::Notification& notification) {
        return notification.userInfo().objectForKey(VLNRemoteDocumentNotificationKeyDocument).object() == remote;
    };
    // The next decision may show another alert, so it waits 0.1 seconds for this one to leave. The
    // root is looked up again when the delay ends, as it may have gone meanwhile.
    auto decideAgainLater = [weak, document] {
        auto root = weak.lock();
        if (!root) return;
        ns::RunLoop::main().performAfterDelay(root, u"handleClosingDirtyRemoteDocument:", ns::Id(document), cFollowUpDelay, [weak, document] {
            if (auto later = weak.lock()) later->handleClosingDirtyRemoteDocument(document);
        });
    };
    // Uses index 0, the same as a tap on Cancel. The completion ignores the index, so both ways
    // clear the flag and remove the observers.
    auto dismiss = [weakAlert] {
        if (auto shown = weakAlert.lock()) shown->dismissWithClickedButtonIndex_animated(0, true);
    };
    auto& center = ns::NotificationCenter::defaultCenter();
    observers->statusCheck = center.addObserverForName_object_usingBlock(
        VLNRemoteDocumentFinishedRemoteStatusCheckNotification, ns::Id(), [=](const ns::Notification& notification) {
            if (!concerns(notification)) return;
            const bool failed = !notification.userInfo().objectForKey(VLNRemoteDocumentNotificationKeyError).isNil();
            // Not modified: the upload follows, keep waiting for it.
            if (!failed && remote->pRemoteStatus() == VLNRemoteDocumentStatusNotModified) return;
            // The check failed or the file is no longer unchanged, so no upload will follow and
            // waiting on would leave the alert up.
            dismiss();
            decideAgainLater();
        });
    observers->upload = center.addObserverForName_object_usingBlock(
        VLNRemoteDocumentFinishedContentsUploadNotification, ns::Id(), [=](const ns::Notification& notification) {
            if (!concerns(notification)) return;
            auto root = weak.lock();
            if (!root) return;
            const bool failed = !notification.userInfo().objectForKey(VLNRemoteDocumentNotificationKeyError).isNil();
            // Must be read before dismiss(), whose completion resets the flag. It tells whether
            // the user was still waiting or had already cancelled.
            const bool waiting = root->pWaitingForSaveAlertVisible;
            dismiss();
            // A failure goes back to the decision. A success closes the page just when the alert
            // was still waiting; after a Cancel the text is saved but the page stays.
            if (failed)
                decideAgainLater();
            else if (waiting && !isGone(document))
                root->finalizeDeletingPage_animated(document->pPage(), true);
        });
    alert->showWithCompletion([weak, observers](ns::Object&, ns::Integer) {
        // Cancel leaves the page open; the upload goes on by itself.
        if (auto root = weak.lock()) root->pWaitingForSaveAlertVisible = false;
        auto& notifications = ns::NotificationCenter::defaultCenter();
        if (observers->statusCheck) notifications.removeObserver(observers->statusCheck);
        if (observers->upload) notifications.removeObserver(observers->upload);
        observers->statusCheck = observers->upload = nullptr;
    });
    // Set for as long as the alert is up; the upload observer relies on it to decide whether
    // success may close the page.
    pWaitingForSaveAlertVisible = true;
}

// ---- the save-error alert

void VLNRootViewController::showSaveErrorAlertForDocument(const VLNDocumentPtr& document) {
    auto remote = isGone(document) ? nullptr : document->pRemoteDocument();
    if (!remote) return;
    auto file = remote->pRemoteFile();
    auto kit = DXDockra::sharedKit();
    // Stays an empty string when the file, the kit or the storage type is missing; the message
    // then appears without a storage name.
    const ns::String storage =
        file && kit && file->pStorageType() ? kit->nameForStorageType(*file->pStorageType()).value_or(ns::String()) : ns::String();
    std::vector<ns::String> buttons{ns::LocalizedString(u"VLN_Doc_Btn_Retry"), ns::LocalizedString(u"VLN_Dialog_SaveAs"), ns::LocalizedString(u"VLN_Doc_Btn_DiscardChanges")};
    auto lastError = document->pLastError();
    // Info is appended last and just when there is an error to show, so its index 4 does not shift
    // Retry, Save As and Discard at 1 to 3.
    if (lastError) buttons.push_back(ns::LocalizedString(u"VLN_Btn_Info"));
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_Doc_DocumentError"), ns::stringWithFormat(ns::LocalizedString(u"VLN_Doc_UnableToSave_Message"), storage, storage),
        ns::LocalizedString(u"VLN_Dialog_Cancel"), buttons);
    std::weak_ptr<VLNRootViewController> weak = self();
    // Keeps the error that was current when the alert appeared, so Info shows that one even if the
    // document's last error changes meanwhile.
    alert->showWithCompletion([weak, document, remote, lastError](ns::Object&, ns::Integer index) {
        auto root = weak.lock();
        if (!root || isGone(document)) return;
        switch (index) {
        case kSaveErrorRetry: {
            // Shared by the progress alert and the callbacks. Once set, a late Cancel can no
            // longer cancel an upload that has already ended.
            auto finished = std::make_shared<bool>(false);
            auto progress = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
                ns::String(), ns::LocalizedString(u"VLN_Doc_Msg_RetryingSaveOperation"), ns::LocalizedString(u"VLN_Dialog_Cancel"), {});
            // Tapping Cancel stops the upload. The dismissal from code passes index 1 instead, so
            // it is not taken for a Cancel.
            progress->showWithCompletion([remote, finished](ns::Object&, ns::Integer tapped) {
                if (tapped == kProgressCancel && !*finished) remote->cancelContentsUpload();
            });
            std::weak_ptr<NYXAlertView> weakProgress = progress;
            // Marks the end first and then dismisses on the main queue, so the callbacks need not
            // care which thread they run on.
            auto done = [finished, weakProgress] {
                *finished = true;
                ns::dispatchMain([weakProgress] {
                    if (auto shown = weakProgress.lock()) shown->dismissWithClickedButtonIndex_animated(kProgressFinished, true);
                });
            };
            // The storage file is checked again before the retry, so a version changed by someone
            // else is not overwritten unasked.
            remote->checkRemoteStatusAndAllowStorageOpening_withCompletion(false, [weak, document, remote, done] {
                // Any status but unchanged, a failed check included, returns to the central
                // decision instead of uploading.
                if (remote->pRemoteStatus() != VLNRemoteDocumentStatusNotModified) {
                    if (auto checked = weak.lock()) checked->handleClosingDirtyRemoteDocument(document);
                    return done();
                }
                remote->uploadContentsAndAllowStorageOpening_WithCompletion(true, [weak, document, done](const ns::ErrorPtr& error) {
                    // The user may have closed the page or the root may be gone during the upload;
                    // then just the progress alert is cleared away.
                    if (auto uploaded = weak.lock(); uploaded && !isGone(document)) {
                        if (error)
                            uploaded->handleClosingDirtyRemoteDocument(document);
                        else
                            uploaded->finalizeDeletingPage_animated(document->pPage(), true);
                    }
                    // Runs in every case, outside the check above, or the progress alert would
                    // stay on screen.
                    done();
                });
            });
            break;
        }
        case kSaveErrorSaveAs: {
            // A source name such as "notes.txt" is proposed as name "notes" with extension "txt".
            // A name without an extension passes nil instead of an empty string.
            const ns::String source = document->pSourceFileName().value_or(document->pDisplayName());
            const ns::String extension = source.pathExtension();
            root->saveDocument_withName_extension_completion(
                document, source.stringByDeletingPathExtension(), extension.isEmpty() ? std::nullopt : std::optional<ns::String>(extension),
                [weak, document](const DXFilePtr& saved) {
                    // A null file means nothing was written, so the page stays open with its text.
                    // It closes just after a successful save.
                    auto owner = weak.lock();
                    if (!saved || !owner || isGone(document)) return;
                    reportSavedLength(document, saved);
                    owner->finalizeDeletingPage_animated(document->pPage(), true);
                });
            break;
        }
        case kSaveErrorDiscard:
            // The storage file keeps its older contents; the closed document keeps the view state.
            remote->setPDirty(false);
            root->finalizeDeletingPage_animated(document->pPage(), true);
            break;
        // Tapping Info has closed the save-error alert, so it is shown again after the message;
        // otherwise the user would lose the choices.
        case kSaveErrorInfo:
            NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
                ns::LocalizedString(u"VLN_DialogTitle_Info"), lastError ? lastError->localizedDescription() : ns::String(), ns::LocalizedString(u"VLN_Dialog_OK"), {})
                ->showWithCompletion([weak, document](ns::Object&, ns::Integer) {
                    if (auto again = weak.lock(); again && !isGone(document)) again->showSaveErrorAlertForDocument(document);
                });
            break;
        default: break;  // Cancel: the page stays open and dirty.
        }
    });
}

// ---- the save question for an untitled text

void VLNRootViewController::handleClosingNotSavedDocument(const VLNDocumentPtr& document) {
    // Asks about a text that has no storage file. Cancel and any unexpected index leave the page
    // open.
    if (isGone(document)) return;
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_Dialog_DocumentNotSaved_Title"), ns::LocalizedString(u"VLN_Dialog_DocumentNotSaved_Message"), ns::LocalizedString(u"VLN_Dialog_Cancel"),
        {ns::LocalizedString(u"VLN_Dialog_Save"), ns::LocalizedString(u"VLN_Dialog_DontSave")});
    std::weak_ptr<VLNRootViewController> weak = self();
    alert->showWithCompletion([weak, document](ns::Object&, ns::Integer index) {
        auto root = weak.lock();
        if (!root || isGone(document)) return;
        // The document has no remote part, so the close deletes it for good instead of keeping it
        // among the closed documents.
        if (index == kNotSavedDontSave) return root->finalizeDeletingPage_animated(document->pPage(), true);
        if (index != kNotSavedSave) return;
        // The new file is not bound to the document, which goes with the page.
        root->saveDocument_withName_extension_completion(document, document->pDisplayName().stringByDeletingPathExtension(), std::nullopt,
                                                         [weak, document](const DXFilePtr& saved) {
                                                             auto owner = weak.lock();
                                                             // No file means the save did not happen. Closing now
                                                             // would delete the one copy of the text.
                                                             if (!saved || !owner || isGone(document)) return;
                                                             reportSavedLength(document, saved);
                                                             owner->finalizeDeletingPage_animated(document->pPage(), true);
                                                         });
    });
}

// ---- closing

void VLNRootViewController::finalizeDeletingPage_animated(const VLNPagePtr& page, bool animated) {
    // Repeated here although the callers check, because many calls come from alert and upload
    // callbacks that pass the document's current page, which can be nil by then.
    if (!page || page->isDeleted() || page->isFault()) {
        ns::Log("Could not delete VLNPage - the object %@", ns::String(!page ? u"is nil" : page->isDeleted() ? u"is deleted" : u"is fault"));
        return;
    }
    // Posted while the page and its document are still intact, so that observers can read them.
    ns::NotificationCenter::defaultCenter().postNotificationName_object(cVLN_PrepareDocumentClosing_Notification, ns::Id(page));
    // Has to run before the cache is cleared: it finds the book's folder through the page's
    // preview controller, which may be held just by the cache.
    cleanUpTempFolderWithPage(page);
    // Index, start-page state and whether the page is on screen are read now, as the page entity
    // is deleted below. A missing index counts as 0.
    const ns::Integer index = page->pIndex().value_or(0);
    const bool startPage = page->pIsFirstPage() && pStartPageEnabled;
    const bool wasCurrent = page == currentPage();
    if (startPage) handleStartPageClosed();
    // Done while the page is alive, so the lookup can still match it.
    clearPageViewControllerCacheForPage(page);
    // The start page's document is not kept as a closed document; any other may be, if it has a
    // remote part.
    deletePageEntity_andKeepDocumentIfPossible(page, !startPage);

    std::vector<VLNPagePtr> remaining;
    // The context is not saved yet, so the fetch can still hand out deleted pages; these and the
    // empty page are no candidates. The choice below relies on the fetch giving the pages in index
    // order.
    for (const auto& each : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{}))
        if (!each->isDeleted() && !each->pIsEmptyPage()) remaining.push_back(each);
    VLNPagePtr chosen;
    ui::PageDirection direction = ui::PageDirection::Reverse;
    // The page before the closed one is next: closing index 2 of four pages leaves three and picks
    // remaining[1]. If the index is beyond what is left, say 5 with three remaining, the last page
    // is taken.
    if (index > 0 && !remaining.empty()) {
        chosen = static_cast<std::size_t>(index) <= remaining.size() ? remaining[static_cast<std::size_t>(index - 1)] : remaining.back();
    } else if (index == 0 && !remaining.empty()) {
        // With the first page gone there is none before it, so the new first page slides in from
        // the other side.
        chosen = remaining.front();
        direction = ui::PageDirection::Forward;
    }
    // Three outcomes: no page left shows a blank one, closing the visible page moves to the chosen
    // neighbour, and closing another page leaves the visible one in place and just reloads the
    // pager.
    if (!chosen)
        showBlankPageWithDirection(direction, animated);
    else if (wasCurrent)
        showPage(chosen, chosen->pDocument(), direction, animated, nullptr);
    else
        reloadPageViewController();
    notifyVelmoraDidChange();
    // Comes last, so the deletion and the new page indexes go into the same save.
    saveContext();
}

// Deletes the page and either archives its document or deletes it too. Archiving needs both `keep`
// and a remote document, since without a storage file the contents could not be loaded again.
void VLNRootViewController::deletePageEntity_andKeepDocumentIfPossible(const VLNPagePtr& page, bool keep) {
    auto context = pManagedObjectContext();
    if (!context || isGone(page)) return;
    auto document = page->pDocument();
    // A missing document is logged, but the page itself must still go, so the work continues with
    // null.
    if (isGone(document)) {
        ns::Log("Warning: Closing a page with no Document assigned (or the assigned document isDeleted or isFault). This is an "
                "abnormal situtation that should not happen.");
        document = nullptr;
    }
    auto remote = document ? document->pRemoteDocument() : nullptr;
    if (document && keep && remote) {
        if (auto file = remote->pRemoteFile(); file && DXDockra::sharedKit()) DXDockra::sharedKit()->addRecentItem(file);
        // The contents stay in storage, so the archived record drops its local copy and text. The
        // close date marks it as closed and gives the purge its sort order.
        document->deleteLocalCopy();
        document->setPCloseDate(ns::Date::now());
        document->setPContents(std::nullopt);
    } else if (document) {
        document->deleteLocalCopy();
        // The remote document is deleted explicitly, before the document through which it was
        // reached.
        if (remote) context->deleteObject(remote);
        context->deleteObject(document);
    }
    // The thumbnail goes while the page can still be asked for it; after that the entity is
    // deleted and the remaining pages are renumbered to close the gap.
    page->deleteThumbImage();
    context->deleteObject(page);
    updatePageIndicesAfterPageWasDeleted();
}

// Trims the archive that closing pages builds up. It does not save the context, so the deletions
// wait for the next save.
void VLNRootViewController::deleteOldClosedDocuments() {
    auto context = pManagedObjectContext();
    if (!context) return;
    auto closed = VLNDocument::fetchAllClosedDocumentsSortedByCloseDateFromManagedObjectContext(context).value_or(std::vector<VLNDocumentPtr>{});
    // Exactly the limit is still allowed. With three documents more than the limit, the last three
    // in the fetched order are deleted, each with its remote part.
    if (closed.size() <= cClosedDocumentsLimit) return;
    for (std::size_t i = cClosedDocumentsLimit; i < closed.size(); ++i) {
        if (auto remote = closed[i]->pRemoteDocument()) context->deleteObject(remote);
        context->deleteObject(closed[i]);
    }
    ns::Log("Deleted %@ archived and closed documents", ns::Id(static_cast<ns::Integer>(closed.size() - cClosedDocumentsLimit)));
}

// Without a page it removes the folder of all books, so call it that way just when no book is
// open. With a page it removes that book's folder alone.
void VLNRootViewController::cleanUpTempFolderWithPage(const VLNPagePtr& page) {
    const ns::String books = openEpubsFolder();
    if (!page) {
        if (ns::FileManager::defaultManager().fileExistsAtPath(books)) removeFolder(books);
        return;
    }
    auto document = page->pDocument();
    // The extension is compared in lower case, so "Book.EPUB" counts too. Pages of other types
    // have no unpacked folder and end here.
    if (!document || document->pSourceFileName().value_or(ns::String()).pathExtension().lowercaseString() != u"epub") return;
    // The controller is on screen or in the cache, which is why the cache must still hold it when
    // this is called.
    auto shown = page == currentPage() ? pCurrentDocumentViewController() : cachedDocumentViewControllerForPage(page);
    auto preview = std::dynamic_pointer_cast<VLNWebKitDocumentViewController>(shown);
    // Pages without a controller leave their folder to the start-up clean-up.
    if (!preview || !preview->pBook) return;
    // The book's own folder, never one read back from where the preview has navigated to.
    const ns::String name = preview->pBook->pUniqueTempFoldername;
    if (!isPlainFolderName(name)) {
        ns::Log("ERROR: VLNRootViewController.cleanUpTempFolderWithPage: refusing the book folder name %@", name);
        return;
    }
    const ns::String folder = books.stringByAppendingPathComponent(name);
    // The block carries the finished path and not the page, because the page entity is deleted
    // long before the second is over.
    ns::RunLoop::main().performAfterDelay(self(), u"cleanUpTempFolderWithPage:", ns::Id(folder), cBookFolderRemovalDelay, [folder] {
        // The folder may have gone in the meantime, for instance through the full clean-up; the
        // test avoids a needless error in the log.
        if (ns::FileManager::defaultManager().fileExistsAtPath(folder)) removeFolder(folder);
    });
}
