// The text page's answer to a linked file that changed on its storage: a
// silent download when nothing local is pending, otherwise the choice between
// downloading, saving under another name and overwriting, kept back while the
// keyboard moves.
#include "Editor/Pages/VLNTextDocumentViewController.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace {

// Names the postponed retry in the run loop. handleRemoteDocumentChanged cancels and schedules
// with this same selector, target and empty object, so a new postponement replaces the pending
// one.
const ns::String kHandleRemoteSelector = u"handleRemoteDocumentChanged";

// The values are the button indexes the alert's completion receives: 0 is the cancel button, 1 to
// 3 follow the order of the other titles. Reordering the titles without these values would make a
// button run another button's action.
enum RemoteChangeChoice : ns::Integer { kCancel = 0, kDownload = 1, kSaveAs = 2, kOverwrite = 3 };

// The question each page has on screen: a page asks once until it is
// answered (two stacked questions could be answered both ways, one
// overwriting what the other loaded).
std::vector<std::pair<std::weak_ptr<VLNTextDocumentViewController>, std::weak_ptr<NYXAlertView>>>& remoteChangeQuestions() {
    // One list shared by all pages. Both halves of an entry are weak, so the list keeps neither a
    // page nor an alert alive.
    static std::vector<std::pair<std::weak_ptr<VLNTextDocumentViewController>, std::weak_ptr<NYXAlertView>>> questions;
    return questions;
}

// An entry alone does not mean the question is open: an answered alert may still be held
// somewhere. The page counts as asking only if its alert is also among the visible ones.
bool isAskingAboutRemoteChange(const VLNTextDocumentViewController& page) {
    auto& questions = remoteChangeQuestions();
    // The only place where old entries leave the list; one goes as soon as its page or its alert
    // is gone.
    std::erase_if(questions, [](const auto& entry) { return entry.first.expired() || entry.second.expired(); });
    const auto visible = NYXAlertView::visibleAlertViews();
    for (const auto& [asker, alert] : questions) {
        // The search goes on past a page's first entry, since it may have several: with a
        // dismissed alert still alive and a newer one on screen, only the second entry gives true.
        if (asker.lock().get() != &page) continue;
        auto shown = alert.lock();
        for (const auto& each : visible)
            if (each.get() == shown.get()) return true;
    }
    return false;
}

}  // namespace

// Outside editing the change is only remembered, and several changes collapse into one flag.
// textViewDidBeginEditing clears it and then handles the change.
void VLNTextDocumentViewController::remoteDocumentWasChanged() {
    if (pIsEditing)
        handleRemoteDocumentChanged();
    else
        pRemoteDocumentChanged = true;
}

void VLNTextDocumentViewController::handleRemoteDocumentChanged() {
    auto remote = pDocument ? pDocument->pRemoteDocument() : nullptr;
    if (!remote) return;
    // With no local change there is nothing to lose, so the download starts without a question.
    // This comes before the keyboard check and is therefore not postponed.
    if (!remote->pDirty()) {
        synchronizeWithRemoteContents();
        return;
    }
    auto& loop = ns::RunLoop::main();
    auto me = std::static_pointer_cast<VLNTextDocumentViewController>(shared_from_this());
    std::weak_ptr<VLNTextDocumentViewController> weak = me;
    // The limit keeps a keyboard that goes on reporting movement from holding the question back
    // for good: 16 postponements of 0.2 s make about 3.2 s, then the alert is shown anyway.
    if (VLNPageServicesRegistry::shared().isKeyboardMoving() && pAlertPostponed < cMostAlertPostpones) {
        ++pAlertPostponed;
        loop.cancelPreviousPerformRequestsWithTarget_selector_object(me, kHandleRemoteSelector, ns::Id());
        // The retry runs the whole method again, so it decides on the state of that moment: a
        // document no longer dirty is then downloaded silently.
        loop.performAfterDelay(me, kHandleRemoteSelector, ns::Id(), cAlertPostponeDelay, [weak] {
            if (auto page = weak.lock()) page->handleRemoteDocumentChanged();
        });
        return;
    }
    if (isAskingAboutRemoteChange(*this)) return;
    ns::Log("Ready for alert after %@ postpones!", ns::Id(pAlertPostponed));
    // The next question gets its full number of postponements again.
    pAlertPostponed = 0;
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_Doc_RemoteModification_Title"), ns::LocalizedString(u"VLN_Doc_RemoteModification_Message"),
        ns::LocalizedString(u"VLN_Dialog_Cancel"),
        {ns::LocalizedString(u"VLN_Doc_DownloadNewContents"), ns::LocalizedString(u"VLN_Dialog_SaveAs"),
         ns::LocalizedString(u"VLN_Doc_Btn_OverwriteContents")});
    remoteChangeQuestions().emplace_back(weak, alert);
    alert->showWithCompletion([weak](ns::Object&, ns::Integer index) {
        auto page = weak.lock();
        if (!page) return;
        switch (index) {
        case kDownload: page->synchronizeWithRemoteContents(); break;
        case kSaveAs:
            // False leaves out the did-finish callback. The call still writes the view's text into
            // the document, so saving under another name starts from what is on screen.
            page->finishEditingAndNotifyCallback(false);
            VLNPageServicesRegistry::shared().saveDocumentWithDocumentViewController(*page);
            break;
        case kOverwrite: page->overwriteRemoteDocumentContents(); break;
        // Cancel ends here: nothing is downloaded and the dirty flag stays, so the next report of
        // a change can ask again.
        default: break;
        }
    });
}

// The alert is given no button titles, so the caller must dismiss the returned alert on each way
// out.
std::shared_ptr<NYXAlertView> VLNTextDocumentViewController::showSynchronizingAlertView() {
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(ns::LocalizedString(u"VLN_Doc_SynchronizingTitle"),
                                                                                         std::nullopt, std::nullopt);
    alert->show();
    return alert;
}

// Works in two steps, file information first and contents second. The remote document already
// points to the fresh file during the download, so each later failure has to put the old one back.
void VLNTextDocumentViewController::synchronizeWithRemoteContents() {
    auto remote = pDocument ? pDocument->pRemoteDocument() : nullptr;
    auto file = remote ? remote->pRemoteFile() : nullptr;
    auto alert = showSynchronizingAlertView();
    auto weak = weakSelf<VLNTextDocumentViewController>();
    if (!file) {
        alert->dismissWithClickedButtonIndex_animated(0, false);
        showSynchronizationErrorAlert();
        return;
    }
    // Text typed while the download runs is never replaced by it: the page
    // keeps it and asks instead, as for any change on both sides.
    const ns::UInteger changesBefore = remote->pChangeCount();
    // The count is taken before the first request, so typing during either step shows: 5 at the
    // start and 7 on arrival means two changes were made meanwhile.
    file->loadInfoWithCompletion([weak, alert, remote, file, changesBefore](const DXFilePtr& fresh, const ns::ErrorPtr& error) {
        auto informed = weak.lock();
        if (!informed) return;
        if (error || !fresh) {
            alert->dismissWithClickedButtonIndex_animated(0, false);
            informed->showSynchronizationErrorAlert();
            return;
        }
        auto oldFile = remote->pRemoteFile();
        remote->setPRemoteFile(fresh);
        file->downloadContentsWithSuccessBlock_andFailureBlock(
            [weak, alert, remote, oldFile, changesBefore](const ns::Data& bytes) {
                auto downloaded = weak.lock();
                if (!downloaded) return;
                auto document = downloaded->pDocument;
                // Both must be read before setPContents below replaces the contents, as restore
                // puts them back.
                auto oldContents = document->pContents();
                auto oldConverter = document->pTextConverter();
                // Put back what the page had; then either the failure is shown,
                // or (text typed meanwhile) the question about both versions.
                auto restore = [weak, alert, remote, oldFile, oldContents, oldConverter](bool failed) {
                    auto restored = weak.lock();
                    if (!restored) return;
                    restored->pDocument->setPTextConverter(oldConverter);
                    restored->pDocument->setPContents(oldContents);
                    remote->setPRemoteFile(oldFile);
                    alert->dismissAnimated(true);
                    if (failed)
                        restored->showSynchronizationErrorAlert();
                    else
                        restored->handleRemoteDocumentChanged();
                };
                auto typedMeanwhile = [remote, changesBefore] { return remote->pChangeCount() != changesBefore; };
                if (typedMeanwhile()) return restore(false);
                document->setPContents(bytes);
                // The import may finish before the factory returns: then its result stands.
                auto settled = std::make_shared<bool>(false);
                auto converter = VLNTextConverting::initWithContent_forVLNDocument_withCompletion(
                    bytes, document, [weak, alert, remote, restore, typedMeanwhile, settled](const VLNTextConverterPtr& result) {
                        *settled = true;
                        auto converted = weak.lock();
                        if (!converted) return;
                        // Typing outweighs a failed import: if both happened, restore gets false
                        // and asks about the two versions; without typing it gets true and shows
                        // the error.
                        if (!result || result->pContentType() != VLNContentTypeStyledText || typedMeanwhile()) {
                            restore(!typedMeanwhile());
                            return;
                        }
                        // Only from here on does the remote document count as unmodified and
                        // clean, after the last check for typed text.
                        remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
                        remote->setPRemoteStatusCheckDate(ns::Date::now());
                        remote->setPDirty(false);
                        // The converter goes in first because assignDocumentContentsToTextViewText
                        // reads the text from the document's converter.
                        converted->pDocument->setPTextConverter(result);
                        converted->pDocument->saveLocalCopy();
                        converted->assignDocumentContentsToTextViewText();
                        // Must follow the new text, since the stored range is checked against it:
                        // a caret stored at 120 moves to 80 when the new text has 80 characters.
                        converted->setupTextSelectedRange();
                        converted->saveStore();
                        alert->dismissAnimated(true);
                    });
                if (!converter) {
                    restore(!typedMeanwhile());
                    return;
                }
                // While the import is still running, the document holds the returned converter.
                // Once it has settled, this assignment would replace the result, or the old
                // converter that restore put back.
                if (!*settled) document->setPTextConverter(converter);
            },
            [weak, alert, remote, oldFile](const ns::ErrorPtr&) {
                auto failed = weak.lock();
                if (!failed) return;
                // The contents and the converter were not touched yet, so the file is all that has
                // to be put back.
                remote->setPRemoteFile(oldFile);
                alert->dismissAnimated(true);
                failed->showSynchronizationErrorAlert();
            });
    });
}

// Replaces the stored file with the local version. The store is saved only after success; an error
// closes the progress alert first and then shows its own.
void VLNTextDocumentViewController::overwriteRemoteDocumentContents() {
    auto remote = pDocument ? pDocument->pRemoteDocument() : nullptr;
    if (!remote) return;
    auto alert = showSynchronizingAlertView();
    auto weak = weakSelf<VLNTextDocumentViewController>();
    remote->overwriteContentsWithCompletion([weak, alert](const ns::ErrorPtr& error) {
        auto page = weak.lock();
        if (!page) return;
        if (error) {
            alert->dismissWithClickedButtonIndex_animated(0, false);
            page->showSynchronizationErrorAlert();
            return;
        }
        alert->dismissAnimated(true);
        page->saveStore();
    });
}
