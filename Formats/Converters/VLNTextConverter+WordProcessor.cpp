// DOC and DOCX imports: extraction and post-processing on one serial queue
// per import, then the hand-over to the main thread. The worker writes only
// pAttributed and reads pBaseFont and the cancel flag; the main thread does
// not touch them until the hand-over.
#include "Formats/Converters/VLNTextConverter.hpp"

#include "Formats/Converters/WordPostProcessing.hpp"
#include "Formats/Extraction/ReadBudget.hpp"
#include "Formats/Extraction/TextParser.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"

namespace {

const ns::String cImportQueueLabel = u"org.velmora.pindle.importqueue";
const ns::String cDOCFailureTitle = u"VLN_ConversionError_DOC_Title";
const ns::String cDOCXFailureTitle = u"VLN_ConversionError_DOCX_Title";

VLNTextConverter::ImportQueueFactory& importQueueFactory() {
    static VLNTextConverter::ImportQueueFactory factory;
    return factory;
}

// The units of a string that is no longer needed, moved out of it: the
// post-processing rewrites them in place.
std::u16string unitsTakenFrom(ns::String&& text) {
    ns::MutableString owner;
    static_cast<ns::String&>(owner) = std::move(text);
    return std::move(owner.mutableUTF16());
}

}  // namespace

void VLNTextConverter::setImportQueueFactory(ImportQueueFactory factory) { importQueueFactory() = std::move(factory); }

void VLNTextConverter::startWordProcessorImport(const ns::Data& content, std::shared_ptr<const ns::Data> owned, bool isDOC,
                                                const std::shared_ptr<VLNDocument>& document) {
    const ns::Integer byteCount = content.length();
    pImportQueue_ = importQueueFactory() ? importQueueFactory()(cImportQueueLabel) : ns::DispatchQueue::serial(cImportQueueLabel);
    if (!pImportQueue_) {
        setContentThreadFinalize(isDOC ? cDOCFailureTitle : cDOCXFailureTitle);
        return;
    }
    showProgressAlert(byteCount);
    auto self = sharedSelf();
    // The worker reads the bytes the import was given, not the file again:
    // those handed over, else a copy, since the caller's may go first.
    auto bytes = owned ? std::move(owned) : std::make_shared<const ns::Data>(content);
    const ns::String name = pImportPath_.value_or(ns::String());
    formats::DocumentFormatDecision decided;
    decided.format = isDOC ? formats::DocumentFormat::DOC : formats::DocumentFormat::DOCX;
    pImportQueue_->async([self, bytes, name, isDOC, document, decided] {
        formats::TextParser parser;
        formats::TextExtraction extracted = parser.extractTextOfBytes(*bytes, name, &decided);
        std::optional<ns::String> text;
        // Moved, not copied: a long document's text is large.
        if (!extracted.text.isEmpty()) text = std::move(extracted.text);
        // The extractor's reason (a limit, say) goes into the import's record.
        if (extracted.error) self->pExtractionFailure_ = extracted.error->localizedDescription();
        if (isDOC) self->setContentFromDOC_forVLNDocument(std::move(text), document);
        else self->setContentFromDOCX_forVLNDocument(std::move(text), document);
    });
}

void VLNTextConverter::setContentFromDOC_forVLNDocument(std::optional<ns::String> text, const std::shared_ptr<VLNDocument>&) {
    if (!text) return finishWorkerImport(std::nullopt, true);
    finishWorkerImport(VLNWordPostProcessing::processDOC(unitsTakenFrom(std::move(*text)), VLNWordMarkers::localized(), pImportCancel_),
                       true);
}

void VLNTextConverter::setContentFromDOCX_forVLNDocument(std::optional<ns::String> text, const std::shared_ptr<VLNDocument>&) {
    if (!text) return finishWorkerImport(std::nullopt, false);
    auto made = VLNWordPostProcessing::processDOCX(unitsTakenFrom(std::move(*text)), VLNWordMarkers::localized(), pImportCancel_);
    // The extraction charged the text between the tags; the markers and
    // prefixes made of the tags are charged here, with the whole text.
    if (made && made->size() > formats::cDocumentTextLimit) {
        made.reset();
        pExtractionFailure_ = ns::String(formats::textLimitText());
    }
    finishWorkerImport(std::move(made), false);
}

void VLNTextConverter::finishWorkerImport(std::optional<std::u16string> text, bool isDOC) {
    auto self = sharedSelf();
    if (pImportCancel_) {
        ns::Log("Leaving thread!");
        // The converter and its queue are let go on the main thread, never on the queue's own worker.
        ns::dispatchMain([self] { self->pImportQueue_.reset(); });
        return;
    }
    if (text)
        pAttributed_ = std::make_shared<ns::MutableAttributedString>(ns::String(std::move(*text)),
                                                                    ns::Dictionary{{ns::FontAttributeName, ns::Id(pBaseFont_)}});
    ns::dispatchMain([self, isDOC] { self->setContentThreadFinalize(isDOC ? cDOCFailureTitle : cDOCXFailureTitle); });
}

void VLNTextConverter::setContentThreadFinalize(const ns::String& alertTitle) {
    pImportQueue_.reset();
    ns::Log("setContentThreadFinalize: Cancel = %@", ns::String(pImportCancel_ ? u"YES" : u"NO"));
    if (!pAttributed_) {
        showImportFailedAlert(alertTitle);
        setContentUsePreviewFallback(true);
        return;
    }
    setContentUsePreviewFallback(false);
}
