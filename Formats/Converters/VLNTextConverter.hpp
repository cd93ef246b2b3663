// The content object of every document, end of the converter chain
// NYXTextConverter → VLNEvernote → VLNTextConverter: the document's styled
// text, the base font it was built with and its content type, archived into
// the document store, and the bytes a save writes (text in the kept or chosen
// encoding, or note markup).
//
// Invariants kept by every operation that sets content: content type 2
// implies styled text; content type 1 (preview) implies neither styled text
// nor base font.
//
// Saving, as built here:
//   - text is UTF-8 with a byte-order mark and "\n"; Mac Roman with "\r";
//     UTF-16 (10) as the mark FF FE and little-endian units; UTF-16 and
//     UTF-32 of a stated byte order (0x90000100, 0x94000100, 0x98000100,
//     0x9C000100) without a mark and with "\n"; every other encoding with
//     "\r\n" (UTF-32 with mark, 0x8C000100, writes its mark);
//   - a stored encoding 0 counts as none;
//   - the text bytes are lossy as the savers expect; the flows that can ask
//     the user first call unrepresentableRangeForEncoding;
//   - note markup is answered for every converter holding styled text.
//
// Example:
//   auto converter = std::make_shared<VLNTextConverter>();
//   converter->updateAttributedString_withBaseFont(text, font);      // now editable
//   auto bytes = converter->getDataForRemoteSaving_withEncoding(ns::WindowsCP1252StringEncoding);
#pragma once

#include "Editor/Store/VLNTextConverting.hpp"
#include "Formats/Converters/VLNEvernote.hpp"
#include "Formats/Converters/VLNImportPresenter.hpp"
#include "Formats/Converters/VLNImportResult.hpp"
#include "Formats/Converters/VLNSavingSettingsKeys.hpp"
#include "Formats/Extraction/DocumentFormat.hpp"

#include <atomic>
#include <functional>
#include <vector>

class VLNExportMetaData;
namespace ns {
class DispatchQueue;
}

// What an EPUB book gives the import: its styled text, its metadata record
// and the PNG bytes of its cover pictures, if any.
struct VLNEpubImport {
    ns::AttributedStringPtr text;
    ns::ErrorPtr failure;  // why there is no text: a limit of the book's budget
    std::shared_ptr<VLNExportMetaData> metaData;
    std::vector<ns::Data> coverImages;
};

// Archive keys of the document content.
inline const ns::String cVLN_PropertyKey_DocumentType = u"cVLN_PropertyKey_DocumentType";
inline const ns::String cVLN_PropertyKey_ContentType = u"cVLN_PropertyKey_ContentType";
inline const ns::String cVLN_PropertyKey_Attributed = u"cVLN_PropertyKey_Attributed";
inline const ns::String cVLN_PropertyKey_BaseFont = u"cVLN_PropertyKey_BaseFont";


class VLNTextConverter;
using VLNTextConverterObjectPtr = std::shared_ptr<VLNTextConverter>;

class VLNTextConverter final : public VLNEvernote, public VLNTextConverting {
public:
    VLNTextConverter() = default;
    // Reads the archive; values of a wrong type or missing keys read as the
    // defaults, and content that breaks the invariants reads as no content.
    explicit VLNTextConverter(ns::KeyedUnarchiver& coder);
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    // Makes the class decodable under "VLNTextConverter"; safe to call often.
    static void registerArchiveClass();
    // The archive class, and this class as the document store's converter
    // factory; the app's start calls it.
    static void registerAsFactory();
    ns::String className() const override { return cVLNTextConverterClassName; }

    // ---- content
    ns::Integer pContentType() const override { return pContentType_; }
    void setPContentType(ns::Integer type) { pContentType_ = type; }
    // The live styled text, not a copy; nil when there is none.
    ns::AttributedStringPtr getAttributedString() const override { return pAttributed_; }
    const ns::MutableAttributedStringPtr& pAttributed() const { return pAttributed_; }
    ui::FontPtr getBaseFont() const override { return pBaseFont_; }
    // The characters without attributes; nil (not empty) when there is no styled text.
    std::optional<ns::String> getPlainString() const;
    // A copy of the text and the font become the content; the content type becomes 2.
    void updateAttributedString_withBaseFont(const ns::AttributedStringPtr& text, const ui::FontPtr& font) override;
    // Makes the content a read-only preview: no text, no font.
    void setPreviewContent();
    // A deep copy through the archive: exactly the archived fields.
    VLNTextConverterObjectPtr copyWithZone() const;

    // ---- the import (VLNTextConverter+Import.cpp, +WordProcessor.cpp)
    // A new converter that starts importing the bytes for the document; it
    // comes back before the import settled. The completion comes once, on
    // the main thread, except after the user cancelled a DOC or DOCX import
    // while its worker ran.
    static VLNTextConverterObjectPtr initWithContent_forVLNDocument_withCompletion(const std::optional<ns::Data>& content,
                                                                                 const std::shared_ptr<VLNDocument>& document,
                                                                                 Completion completion);
    void setContent_forVLNDocument_withCompletion(const std::optional<ns::Data>& content, const std::shared_ptr<VLNDocument>& document,
                                                  Completion completion);
    // The same import for a file outside the document store (the command-line
    // conversions): the path stands for the document's local copy, and no
    // encoding is stored anywhere but in pDetectedEncoding. A format the
    // caller already decided for these bytes is taken as it is, and taken
    // over: its decoded text becomes the import's, not a copy of it.
    void setContent_forFileAtPath_withCompletion(const std::optional<ns::Data>& content, const std::optional<ns::String>& path,
                                                 Completion completion,
                                                 std::optional<formats::DocumentFormatDecision> decided = std::nullopt);
    // The same with bytes the converter keeps as they are (a DOC or DOCX
    // file is read on a worker after the call returns) instead of a copy.
    void setContent_forFileAtPath_withCompletion(std::shared_ptr<const ns::Data> content, const std::optional<ns::String>& path,
                                                 Completion completion,
                                                 std::optional<formats::DocumentFormatDecision> decided = std::nullopt);
    // The format the last import read the bytes as (the table's answer, or
    // text for a file read as text under another format's name).
    formats::DocumentFormat pImportedFormat() const { return pImportedFormat_; }
    // The record of the last import, complete once it settled: what the
    // callers report instead of reading alerts.
    const VLNImportResult& pImportResult() const { return pImportResult_; }
    // What every import shows the person: its progress, the book's questions
    // and its failure (VLNImportPresenter.hpp). Nothing is shown until one is
    // set, and again after nil: the command-line conversions and the fuzz
    // targets read the record instead.
    static void setImportPresenter(VLNImportPresenterPtr presenter);
    static const VLNImportPresenterPtr& importPresenter();
    // Turns a failed import's record into what the person sees instead of the
    // import presenter, until nil. The import calls it before its completion.
    using FailurePresenter = std::function<void(const VLNImportResult&)>;
    static void setFailurePresenter(FailurePresenter presenter);
    // The encoding the last text import detected (4 for absent bytes); nil for other formats.
    std::optional<ns::StringEncoding> pDetectedEncoding() const { return pDetectedEncoding_; }
    // Text with encoding detection; the completion is the caller's.
    void setContentWithEncodingDetection_forVLNDocument(const std::optional<ns::Data>& content,
                                                        const std::shared_ptr<VLNDocument>& document);
    void setContentFromHTML_forVLNDocument(ns::String text, const std::shared_ptr<VLNDocument>& document);
    void setContentFromRTF_forVLNDocument(const ns::String& text, const std::shared_ptr<VLNDocument>& document);
    void setContentFromEvernote_forVLNDocument(const ns::String& text, const std::shared_ptr<VLNDocument>& document);
    void setContentFromEPUBForVLNDocument(const std::shared_ptr<VLNDocument>& document);
    // The same from the book's bytes the import was given.
    void setContentFromEPUB(const ns::Data& bytes, const std::shared_ptr<VLNDocument>& document);
    // On the import worker: the extracted text (nil: none) post-processed,
    // then handed to the main thread. Nothing more after a cancel.
    // The text is taken, not copied: a long document's text is large.
    void setContentFromDOC_forVLNDocument(std::optional<ns::String> text, const std::shared_ptr<VLNDocument>& document);
    void setContentFromDOCX_forVLNDocument(std::optional<ns::String> text, const std::shared_ptr<VLNDocument>& document);
    // The progress for files over 50 KiB (at least 51201 bytes), through the import presenter.
    void showProgressAlert(ns::Integer byteCount);
    void clearProgressAlert();
    // Settles the import: a preview with the flag or after a cancel, else styled text.
    void setContentUsePreviewFallback(bool fallback);
    // Settles a worker import on the main thread; the title is the failure alert's.
    void setContentThreadFinalize(const ns::String& alertTitle);
    // Calls the held completion once, then forgets it.
    void finalizeContentSetup();
    // The RTF rewrite before reading: list levels as tabs, highlights as background colours.
    static ns::String rewriteRTFForImport(const ns::String& rtf);

    // Reads an EPUB book for the import from its bytes (the path names the
    // document's local copy); nil when it does not open. The book reader of
    // Formats/EPUB unless another is registered; nil restores it.
    using EpubReader = std::function<std::optional<VLNEpubImport>(const ns::String& path, const ns::Data& bytes)>;
    static void registerEpubReader(EpubReader reader);
    // Makes the serial queue of each DOC or DOCX import (nil: it cannot be
    // made); tests hand out queues in step mode. Nil restores the default.
    using ImportQueueFactory = std::function<std::shared_ptr<ns::DispatchQueue>(const ns::String& label)>;
    static void setImportQueueFactory(ImportQueueFactory factory);

    // Written on the main thread, read by the extraction worker.
    std::atomic<bool>& pImportCancel() { return pImportCancel_; }
    Completion& pCompletion() { return pCompletion_; }
    // The progress on screen, from its start until it is cancelled or gone.
    const VLNImportProgressPtr& pProgress() const { return pProgress_; }

    // ---- saving (VLNTextConverter+Saving.cpp)
    std::optional<ns::Data> getTXTContentFor(const std::shared_ptr<VLNDocument>& document) override;
    std::optional<ns::Data> getENML2ContentFor(const std::shared_ptr<VLNDocument>& document) override;
    // The text bytes in the document's saving encoding; lossy.
    std::optional<ns::Data> getDataForRemoteSaving(const std::shared_ptr<VLNDocument>& document);
    // The text bytes in the given encoding, with its line ends and mark; lossy.
    std::optional<ns::Data> getDataForRemoteSaving_withEncoding(ns::StringEncoding encoding);
    // The remote document's encoding when it is kept and set (not 0), else the destination setting.
    static ns::StringEncoding getEncodingForRemoteSaving(const std::shared_ptr<VLNDocument>& document);
    // The same rule for a remembered encoding (nil: no remote document or none stored).
    static ns::StringEncoding getEncodingForRemoteSaving_rememberedEncoding(std::optional<ns::UInteger> remembered);
    // The rule itself, with the two settings given: the remembered encoding
    // when kept and not 0, else the destination table (1 UTF-16, 2
    // Windows-1252, 3 Mac Roman, anything else UTF-8).
    static ns::StringEncoding encodingForSaving(std::optional<ns::UInteger> remembered, bool keepEncoding,
                                                ns::Integer destination);
    // The bytes a save writes for the text in the encoding: its line ends,
    // the UTF-8 byte-order mark, lossy.
    static std::optional<ns::Data> savingBytesForText_encoding(const ns::String& text, ns::StringEncoding encoding);
    // The line end a save writes in the encoding: "\r", "\n" or "\r\n".
    static ns::String lineEndForSavingEncoding(ns::StringEncoding encoding);
    // The note markup of the styled text as UTF-8 (no mark, "\n" line ends).
    std::optional<ns::Data> getDataForEvernote();
    // The text a save writes before encoding: the markup when styled beyond
    // the settings font, else the plain characters; nil without styled text.
    std::optional<ns::String> textForSaving() const;
    // The markup a save writes for a styled text; nil for a plain one, whose
    // characters are saved as the converter holds them (there must be a text).
    std::optional<ns::String> markupForSaving() const;
    // The first run of characters of the text (as getPlainString counts them)
    // that the encoding cannot represent; not found when it represents them
    // all, or there is no text. The saving flows ask this before writing.
    ns::Range unrepresentableRangeForEncoding(ns::StringEncoding encoding) const;

private:
    ns::Integer pContentType_ = VLNContentTypeNone;
    ns::MutableAttributedStringPtr pAttributed_;
    ui::FontPtr pBaseFont_;
    Completion pCompletion_;
    std::atomic<bool> pImportCancel_{false};
    VLNImportProgressPtr pProgress_;
    std::optional<ns::String> pImportPath_;
    std::optional<ns::StringEncoding> pDetectedEncoding_;
    formats::DocumentFormat pImportedFormat_ = formats::DocumentFormat::Text;
    VLNImportResult pImportResult_;
    // Why the worker's extraction gave no text; written by the worker before
    // the hand-over, read on the main thread after it.
    std::optional<ns::String> pExtractionFailure_;
    std::shared_ptr<ns::DispatchQueue> pImportQueue_;

    std::shared_ptr<VLNTextConverter> sharedSelf();
    // `content` (null: no bytes) is held by `owned` when the caller handed
    // the bytes over; otherwise a worker that reads them takes a copy.
    void importContent(const ns::Data* content, std::shared_ptr<const ns::Data> owned, const std::shared_ptr<VLNDocument>& document,
                       Completion completion, std::optional<formats::DocumentFormatDecision> decided = std::nullopt);
    void setContentFromDecodedText(std::optional<ns::String> decoded, ns::StringEncoding encoding, const ns::ErrorPtr& error,
                                   const std::shared_ptr<VLNDocument>& document);
    void settleStyledText(ns::MutableAttributedStringPtr text, const ns::String& failureTitle);
    void showImportFailedAlert(const ns::String& title);
    // Records a failed import and hands the record to the failure presenter.
    void failImport(VLNImportError code, const ns::String& titleKey, const ns::String& alertMessage,
                    const std::optional<ns::String>& reason = std::nullopt);
    // The last reader's error, as a reason for the record; nil without one.
    std::optional<ns::String> readerFailureReason() const;
    void completeImportResult();
    void startWordProcessorImport(const ns::Data& content, std::shared_ptr<const ns::Data> owned, bool isDOC,
                                  const std::shared_ptr<VLNDocument>& document);
    void finishWorkerImport(std::optional<std::u16string> text, bool isDOC);
    void askEpubQuestions(const VLNEpubImport& book);
};
