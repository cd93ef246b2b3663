/*
 * Puts an import's progress, questions and failures on screen as alerts and passes the user's taps
 * back through callbacks. The progress call returns a handle sharing its alert, through which the
 * importer changes the message or closes it; the presenter itself keeps no state between calls.
 */
#include "Editor/Pages/VLNImportAlertPresenter.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace {

ns::String importText(const char16_t* key) { return ns::LocalizedString(ns::String(key)); }

}  // namespace

void VLNImportProgressAlert::showFinalizing() { pAlert_->setMessage(importText(u"VLN_Import_Finalizing")); }

void VLNImportProgressAlert::dismiss() { pAlert_->dismissAnimated(true); }

VLNImportProgressPtr VLNImportAlertPresenter::showProgress(std::function<void()> cancelled) {
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        importText(u"VLN_Import_Title"), importText(u"VLN_Import_WaitMessage"), importText(u"VLN_Dialog_Cancel"));
    alert->showWithCompletion([cancelled = std::move(cancelled)](ns::Object&, ns::Integer index) {
        // Index 0 is the lone Cancel button; any other index ends the alert without reporting a
        // cancellation.
        if (index == 0 && cancelled) cancelled();
    });
    return std::make_shared<VLNImportProgressAlert>(alert);
}

void VLNImportAlertPresenter::ask(VLNImportQuestion question, std::function<void(bool yes)> answered) {
    // Every question other than TakeBookMetaData gets the cover texts, so a new kind of question
    // needs its own case here.
    const bool metaData = question == VLNImportQuestion::TakeBookMetaData;
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        importText(metaData ? u"VLN_EPUB_Title_ImportMetaData" : u"VLN_EPUB_Title_CoverFound"),
        importText(metaData ? u"VLN_EPUB_Message_ImportMetaData" : u"VLN_EPUB_Message_CoverFound"), importText(u"VLN_Dialog_No"),
        {importText(u"VLN_Dialog_Yes")});
    alert->showWithCompletion([answered = std::move(answered)](ns::Object& shown, ns::Integer index) {
        auto* view = dynamic_cast<NYXAlertView*>(&shown);
        // Matches the title instead of an index, so the button order does not matter. The callback
        // also runs for a no.
        if (answered) answered(view && view->buttonTitleAtIndex(index) == importText(u"VLN_Dialog_Yes"));
    });
}

void VLNImportAlertPresenter::presentFailure(const VLNImportResult& record) {
    NYXAlertView::showSimpleWithTitle_message_withCompletion(ns::LocalizedString(record.alertTitleKey), record.alertMessage, nullptr);
}
