// The record of an import and the presenter it goes to. The import fills the
// record as it settles; a failure goes through failImport, which keeps the
// reader's own reason (a limit, say) as the record's message and hands the
// record to the failure presenter, else to the import presenter, the one
// place that turns it into what the person sees.
#include "Formats/Converters/VLNTextConverter.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Text/RTFReader.hpp"

namespace {

ns::String oneLine(const ns::String& text) {
    return text.stringByReplacingOccurrencesOfString_withString(u"\r\n", u" ")
        .stringByReplacingOccurrencesOfString_withString(u"\n", u" ")
        .stringByReplacingOccurrencesOfString_withString(u"\r", u" ");
}

VLNImportPresenterPtr& sharedImportPresenter() {
    static VLNImportPresenterPtr presenter;
    return presenter;
}

VLNTextConverter::FailurePresenter& failurePresenter() {
    static VLNTextConverter::FailurePresenter presenter;
    return presenter;
}

}  // namespace

void VLNTextConverter::setImportPresenter(VLNImportPresenterPtr presenter) { sharedImportPresenter() = std::move(presenter); }

const VLNImportPresenterPtr& VLNTextConverter::importPresenter() { return sharedImportPresenter(); }

void VLNTextConverter::setFailurePresenter(FailurePresenter presenter) { failurePresenter() = std::move(presenter); }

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
    else if (importPresenter()) importPresenter()->presentFailure(pImportResult_);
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
