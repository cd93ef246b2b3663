// The record of an import and its failure alert. The import fills the record
// as it settles; a failure goes through failImport, which keeps the reader's
// own reason (a limit, say) as the record's message and hands the record to
// the failure presenter, the one place that turns it into the app's alert.
#include "Formats/Converters/VLNTextConverter.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Text/RTFReader.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace {

ns::String oneLine(const ns::String& text) {
    return text.stringByReplacingOccurrencesOfString_withString(u"\r\n", u" ")
        .stringByReplacingOccurrencesOfString_withString(u"\n", u" ")
        .stringByReplacingOccurrencesOfString_withString(u"\r", u" ");
}

// The app's alert for a failed import: its title and message, one button.
void showFailureAlert(const VLNImportResult& result) {
    NYXAlertView::showSimpleWithTitle_message_withCompletion(ns::LocalizedString(result.alertTitleKey), result.alertMessage, nullptr);
}

VLNTextConverter::FailurePresenter& failurePresenter() {
    static VLNTextConverter::FailurePresenter presenter = showFailureAlert;
    return presenter;
}

}  // namespace

void VLNTextConverter::setFailurePresenter(FailurePresenter presenter) {
    failurePresenter() = presenter ? std::move(presenter) : FailurePresenter(showFailureAlert);
}

void VLNTextConverter::failImport(VLNImportError code, const ns::String& titleKey, const ns::String& alertMessage,
                                  const std::optional<ns::String>& reason) {
    pImportResult_.error = code;
    pImportResult_.alertTitleKey = titleKey;
    pImportResult_.alertMessage = alertMessage;
    const ns::String title = ns::LocalizedString(titleKey);
    // The reader's reason says more than the alert's general words; the
    // alert itself keeps the app's texts.
    pImportResult_.message = oneLine(reason && !reason->isEmpty() ? title.stringByAppendingString(u": ").stringByAppendingString(*reason)
                                                               : title.stringByAppendingString(u": ").stringByAppendingString(alertMessage));
    if (failurePresenter()) failurePresenter()(pImportResult_);
}

std::optional<ns::String> VLNTextConverter::readerFailureReason() const {
    const ns::ErrorPtr& error = pLastReadError();
    if (!error) return std::nullopt;
    const ns::String description = error->localizedDescription();
    const bool limit = error->domain() == ui::cRTFReaderErrorDomain &&
                       (error->code() == ui::cRTFReaderErrorInputTooLarge || error->code() == ui::cRTFReaderErrorTooDeep);
    if (limit) return ns::String(u"the document passes a limit of the reader: ").stringByAppendingString(description);
    return description;
}

void VLNTextConverter::completeImportResult() {
    pImportResult_.format = pImportedFormat_;
    pImportResult_.encoding = pDetectedEncoding_;
    pImportResult_.text = pAttributed_;
    if (pImportedFormat_ == formats::DocumentFormat::ENML) {
        if (pStyleIsLossy()) pImportResult_.warnings.push_back(u"lossy style: the note's styles do not all map onto the editor's");
        if (pContentIsLossy()) pImportResult_.warnings.push_back(u"lossy content: the note holds media or tables");
    }
    if (pImportCancel_) pImportResult_.warnings.push_back(u"unread parts: the import was cancelled");
}
