// The import: the bytes of a file become editable styled text, a read-only
// preview, or nothing. The format table (DocumentFormat.hpp) decides the
// format once, on the bytes given: DOC and DOCX files under their own
// extensions are read on a worker queue; books are read from the same bytes;
// the text formats go on with the text the table decoded (HTML, RTF, note
// markup, else text, markup when it carries the markup tag). Nothing here
// reads the file again.
//
// Choices made here:
//   - bytes over cVLNMaxImportBytes are refused before decoding, as text
//     that cannot be read;
//   - bytes that begin with the zip signature, and files named as a book,
//     are never read as text: a
//     file named as a book, or an archive that holds a book's container, is
//     read as EPUB (a broken one fails as a book); one named as a DOCX fails
//     as a DOCX; any other archive is not readable;
//   - an EPUB without a local copy settles as a book that does not open.
#include "Formats/Converters/VLNTextConverter.hpp"

#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/TextRules/VLNTextRules.hpp"
#include "Formats/Converters/MarkupRewriting.hpp"
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Converters/VLNImportedText.hpp"
#include "Formats/EPUB/VLNEpubImport.hpp"
#include "Formats/Extraction/DocumentFormat.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/StyledTextDocument.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

namespace {

// Files up to 50 KiB import without a progress alert.
constexpr ns::Integer cVLNProgressAlertMinimumBytes = 51201;

ns::String text(const ns::String& key) { return ns::LocalizedString(key); }

VLNTextConverter::EpubReader defaultEpubReader() {
    return [](const ns::String& path, const ns::Data& bytes) { return VLNEpubImportBookFromBytes(formats::byteViewOf(bytes), path); };
}

VLNTextConverter::EpubReader& epubReader() {
    static VLNTextConverter::EpubReader reader = defaultEpubReader();
    return reader;
}

}  // namespace

void VLNTextConverter::registerEpubReader(EpubReader reader) { epubReader() = reader ? std::move(reader) : defaultEpubReader(); }

std::shared_ptr<VLNTextConverter> VLNTextConverter::sharedSelf() {
    return std::dynamic_pointer_cast<VLNTextConverter>(shared_from_this());
}

VLNTextConverterObjectPtr VLNTextConverter::initWithContent_forVLNDocument_withCompletion(const std::optional<ns::Data>& content,
                                                                                       const std::shared_ptr<VLNDocument>& document,
                                                                                       Completion completion) {
    auto converter = std::make_shared<VLNTextConverter>();
    converter->setContent_forVLNDocument_withCompletion(content, document, std::move(completion));
    return converter;
}

void VLNTextConverter::setContent_forVLNDocument_withCompletion(const std::optional<ns::Data>& content,
                                                                const std::shared_ptr<VLNDocument>& document,
                                                                Completion completion) {
    pImportPath_ = document ? document->pPath() : std::nullopt;
    importContent(content ? &*content : nullptr, nullptr, document, std::move(completion));
}

void VLNTextConverter::setContent_forFileAtPath_withCompletion(const std::optional<ns::Data>& content,
                                                               const std::optional<ns::String>& path, Completion completion,
                                                               std::optional<formats::DocumentFormatDecision> decided) {
    pImportPath_ = path;
    importContent(content ? &*content : nullptr, nullptr, nullptr, std::move(completion), std::move(decided));
}

void VLNTextConverter::setContent_forFileAtPath_withCompletion(std::shared_ptr<const ns::Data> content,
                                                               const std::optional<ns::String>& path, Completion completion,
                                                               std::optional<formats::DocumentFormatDecision> decided) {
    pImportPath_ = path;
    const ns::Data* bytes = content.get();
    importContent(bytes, std::move(content), nullptr, std::move(completion), std::move(decided));
}

void VLNTextConverter::importContent(const ns::Data* content, std::shared_ptr<const ns::Data> owned,
                                     const std::shared_ptr<VLNDocument>& document, Completion completion,
                                     std::optional<formats::DocumentFormatDecision> decided) {
    pCompletion_ = std::move(completion);
    pDetectedEncoding_.reset();
    pImportResult_ = VLNImportResult{};
    pExtractionFailure_.reset();
    pContentType_ = VLNContentTypeNone;
    pAttributed_.reset();
    pBaseFont_ = VLNEditorStyles::getUserSettingsBaseFont();

    if (!content) {
        pAttributed_ = std::make_shared<ns::MutableAttributedString>(text(u"VLN_General_EmptyPage"),
                                                                    ns::Dictionary{{ns::FontAttributeName, ns::Id(pBaseFont_)}});
        pContentType_ = VLNContentTypeStyledText;
        pDetectedEncoding_ = ns::UTF8StringEncoding;
        if (auto remote = document ? document->pRemoteDocument() : nullptr) remote->setPEncoding(ns::UTF8StringEncoding);
        finalizeContentSetup();
        return;
    }
    if (content->length() > cVLNMaxImportBytes) {
        // Too large to decode: refused as text that cannot be read.
        setContentFromDecodedText(std::nullopt, ns::UTF8StringEncoding, nullptr, document);
        finalizeContentSetup();
        return;
    }

    const ns::String name = pImportPath_.value_or(ns::String());
    formats::DocumentFormatDecision decision = decided ? std::move(*decided) : formats::decideDocumentFormat(name, *content);
    pImportedFormat_ = decision.format;
    const ns::String extension = name.pathExtension().lowercaseString();
    const bool wordName = pImportPath_ && (extension == u"docx" || extension == u"doc");
    switch (decision.format) {
    case formats::DocumentFormat::DOC:
    case formats::DocumentFormat::DOCX:
        // Word-processor files are read as such only under their own extensions.
        if (wordName) {
            startWordProcessorImport(*content, std::move(owned), decision.format == formats::DocumentFormat::DOC, document);
            return;
        }
        break;
    default: break;
    }
    const bool archive = decision.format == formats::DocumentFormat::DOCX || decision.format == formats::DocumentFormat::ODT ||
                         decision.format == formats::DocumentFormat::Zip;
    if (decision.format == formats::DocumentFormat::EPUB || (archive && !pImportPath_)) {
        pImportedFormat_ = formats::DocumentFormat::EPUB;
        showProgressAlert(content->length());
        setContentFromEPUB(*content, document);
        return;
    }
    if (archive) {
        // Not a book: a word-processor file that is not one, or an archive of something else.
        failImport(wordName ? VLNImportError::NotWordDocument : VLNImportError::Archive,
                   wordName ? u"VLN_ConversionError_DOCX_Title" : u"VLN_FileNotReadableTitle",
                   text(wordName ? u"VLN_FileErrorNotWordDocument" : u"VLN_FileErrorArchive"));
        pBaseFont_.reset();
        // The file itself stays reachable as a preview, as after any failed import.
        setContentUsePreviewFallback(true);
        return;
    }
    if (!decision.text && decision.format != formats::DocumentFormat::Unreadable) {
        // A Word 97 file under another name, or a PDF: read as text, as any other file.
        decision.text = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(content, &decision.encoding,
                                                                                       &decision.decodingError);
        pImportedFormat_ = formats::DocumentFormat::Text;
    }
    switch (decision.format) {
    case formats::DocumentFormat::HTML:
        showProgressAlert(content->length());
        // The page is decoded: bytes only the import held go, and the
        // decoded page becomes the raw markup itself, not a copy.
        owned.reset();
        setContentFromHTML_forVLNDocument(std::move(*decision.text), document);
        return;
    case formats::DocumentFormat::RTF:
        showProgressAlert(content->length());
        owned.reset();
        setContentFromRTF_forVLNDocument(*decision.text, document);
        return;
    case formats::DocumentFormat::ENML: setContentFromEvernote_forVLNDocument(*decision.text, document); return;
    default:
        // Decoded: bytes only the import held go.
        owned.reset();
        setContentFromDecodedText(std::move(decision.text), decision.encoding, decision.decodingError, document);
        finalizeContentSetup();
        return;
    }
}

void VLNTextConverter::setContentWithEncodingDetection_forVLNDocument(const std::optional<ns::Data>& content,
                                                                      const std::shared_ptr<VLNDocument>& document) {
    ns::StringEncoding encoding = ns::UTF8StringEncoding;
    ns::ErrorPtr error;
    std::optional<ns::String> decoded;
    if (content && content->length() <= cVLNMaxImportBytes)
        decoded = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&*content, &encoding, &error);
    setContentFromDecodedText(std::move(decoded), encoding, error, document);
}

void VLNTextConverter::setContentFromDecodedText(std::optional<ns::String> decoded, ns::StringEncoding encoding,
                                                 const ns::ErrorPtr& error, const std::shared_ptr<VLNDocument>& document) {
    if (!decoded || error) {
        ns::Log("Can not read encoding. (%ld: %@)", error ? error->code() : 0,
                error ? error->localizedDescription() : ns::String(u"no text"));
        const ns::String message = error && !error->localizedDescription().isEmpty() ? error->localizedDescription()
                                                                                     : text(u"VLN_FileErrorEncoding");
        failImport(VLNImportError::NotText, u"VLN_FileNotReadableTitle", message);
        pBaseFont_.reset();
        return;
    }
    const ns::Dictionary base{{ns::FontAttributeName, ns::Id(pBaseFont_)}};
    // The decoded text is taken over: a plain text becomes the document's
    // own string, a markup text loses its marker in place, never copied.
    ns::MutableString text(std::move(*decoded));
    decoded.reset();
    if (NSString_NYXAdditions::removeZVMarkdownTagInPlace(text)) {
        pAttributed_ = std::make_shared<ns::MutableAttributedString>(NSString_NYXAdditions::markdownToStyledTextWithAttributes(text, base));
    } else {
        pAttributed_ = std::make_shared<ns::MutableAttributedString>(std::move(text), base);
    }
    pContentType_ = VLNContentTypeStyledText;
    pDetectedEncoding_ = encoding;
    if (auto remote = document ? document->pRemoteDocument() : nullptr) remote->setPEncoding(encoding);
}

void VLNTextConverter::showImportFailedAlert(const ns::String& title) {
    const VLNImportError code = title == u"VLN_ConversionError_HTML_Title"   ? VLNImportError::HTMLUnreadable
                                : title == u"VLN_ConversionError_RTF_Title"  ? VLNImportError::RTFUnreadable
                                : title == u"VLN_ConversionError_EPUB_Title" ? VLNImportError::BookUnreadable
                                : title == u"VLN_ConversionError_DOC_Title"  ? VLNImportError::DOCUnreadable
                                                                              : VLNImportError::DOCXUnreadable;
    const std::optional<ns::String> reason =
        code == VLNImportError::HTMLUnreadable || code == VLNImportError::RTFUnreadable ? readerFailureReason() : pExtractionFailure_;
    failImport(code, title, text(u"VLN_ImportFailedFallbackMessage"), reason);
}

void VLNTextConverter::settleStyledText(ns::MutableAttributedStringPtr styled, const ns::String& failureTitle) {
    if (!styled) {
        showImportFailedAlert(failureTitle);
        setContentUsePreviewFallback(true);
        return;
    }
    // Handed over, so the read text goes once its markup is made.
    pAttributed_ = std::make_shared<ns::MutableAttributedString>(
        VLNTextRules::cleanupAttributedStringForZV(ns::AttributedStringPtr(std::move(styled))));
    setContentUsePreviewFallback(false);
}

void VLNTextConverter::setContentFromHTML_forVLNDocument(ns::String html, const std::shared_ptr<VLNDocument>&) {
    setPRaw(ns::MutableString(std::move(html)));
    setPDocumentType(ui::HTMLTextDocumentType);
    settleStyledText(attributedString(), u"VLN_ConversionError_HTML_Title");
}

void VLNTextConverter::setContentFromRTF_forVLNDocument(const ns::String& rtf, const std::shared_ptr<VLNDocument>&) {
    setPRaw(ns::MutableString(rewriteRTFForImport(rtf)));
    setPDocumentType(ui::RTFTextDocumentType);
    settleStyledText(attributedString(), u"VLN_ConversionError_RTF_Title");
}

void VLNTextConverter::setContentFromEvernote_forVLNDocument(const ns::String& enml, const std::shared_ptr<VLNDocument>&) {
    setPRaw(ns::MutableString(enml));
    setPDocumentType(ui::HTMLTextDocumentType);
    initConversionTables();
    auto styled = convertFromENML2();
    if (styled) pAttributed_ = std::make_shared<ns::MutableAttributedString>(*styled);
    setPRaw(std::nullopt);
    setContentUsePreviewFallback(!styled || pStyleIsLossy() || pContentIsLossy());
}

void VLNTextConverter::setContentFromEPUBForVLNDocument(const std::shared_ptr<VLNDocument>& document) {
    // The book is read from the document's local copy (the import's path).
    const auto path = document ? document->pPath() : pImportPath_;
    std::optional<ns::Data> bytes;
    if (path) bytes = ns::Data::dataWithContentsOfFile_error(*path, nullptr);
    setContentFromEPUB(bytes.value_or(ns::Data()), document);
}

void VLNTextConverter::setContentFromEPUB(const ns::Data& bytes, const std::shared_ptr<VLNDocument>& document) {
    // A book is only read for a document with a local copy (the import's path),
    // from the bytes the import was given.
    const auto path = document ? document->pPath() : pImportPath_;
    std::optional<VLNEpubImport> book;
    if (path && epubReader()) book = epubReader()(*path, bytes);
    if (book) setPDocumentType(ui::HTMLTextDocumentType);
    if (book && book->failure) {
        // Past a limit: the limit is the message, and there is no preview of the book either.
        failImport(VLNImportError::BookPastLimit, u"VLN_ConversionError_EPUB_Title", book->failure->localizedDescription(),
                   book->failure->localizedDescription());
        finalizeContentSetup();
        return;
    }
    if (!book || !book->text || book->text->length() == 0) {
        showImportFailedAlert(u"VLN_ConversionError_EPUB_Title");
        setContentUsePreviewFallback(true);
        return;
    }
    askEpubQuestions(*book);
    pAttributed_ = std::make_shared<ns::MutableAttributedString>(*book->text);
    setContentUsePreviewFallback(false);
}

void VLNTextConverter::showProgressAlert(ns::Integer byteCount) {
    pImportCancel_ = false;
    if (byteCount < cVLNProgressAlertMinimumBytes) return;
    const auto& presenter = importPresenter();
    if (!presenter) return;
    std::weak_ptr<VLNTextConverter> weak = sharedSelf();
    pProgress_ = presenter->showProgress([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->pImportCancel_ = true;
        self->pProgress_.reset();
        ns::Log("User cancelled import!");
    });
}

void VLNTextConverter::clearProgressAlert() {
    if (!pProgress_) return;
    auto progress = std::move(pProgress_);
    progress->dismiss();
}

void VLNTextConverter::setContentUsePreviewFallback(bool fallback) {
    if (fallback || pImportCancel_) setPreviewContent();
    else pContentType_ = VLNContentTypeStyledText;
    finalizeContentSetup();
    if (pProgress_) {
        pProgress_->showFinalizing();
        auto self = sharedSelf();
        ns::RunLoop::main().performAfterDelay(self, u"clearProgressAlert", ns::Id(), 1.0, [self] { self->clearProgressAlert(); });
    }
}

void VLNTextConverter::finalizeContentSetup() {
    completeImportResult();
    auto self = sharedSelf();
    ns::callOnceAndClear(pCompletion_, ConverterPtr(self));
}

ns::String VLNTextConverter::rewriteRTFForImport(const ns::String& rtf) {
    // Most documents have neither lists nor highlights: nothing to rewrite.
    if (!VLNRTFImportRewrites(rtf.view())) return rtf;
    // Each "\ilvl" owns the stretch up to the next one: its level's digits
    // get that many tabs after them, and the stretch's first "{\listtext"
    // and tab loses the tab. Stretches do not overlap, so one forward pass
    // does what rewriting them from the last to the first does.
    constexpr std::u16string_view cLevelWord = u"\\ilvl";
    constexpr std::u16string_view cListText = u"{\\listtext\t";
    const std::u16string_view in = rtf.view();
    std::u16string out;
    out.reserve(in.size());
    std::size_t at = in.find(cLevelWord);
    out.append(in.substr(0, at == std::u16string_view::npos ? in.size() : at));
    while (at != std::u16string_view::npos) {
        const std::size_t stretchStart = at + cLevelWord.size();
        const std::size_t next = in.find(cLevelWord, stretchStart);
        const std::size_t stretchEnd = next == std::u16string_view::npos ? in.size() : next;
        std::size_t digitsEnd = stretchStart;
        long long level = 0;
        for (; digitsEnd < stretchEnd && in[digitsEnd] >= u'0' && in[digitsEnd] <= u'9'; ++digitsEnd)
            level = std::min<long long>(level * 10 + (in[digitsEnd] - u'0'), 20);  // a level is small; more digits add no tabs
        const std::u16string_view stretch = in.substr(stretchStart, stretchEnd - stretchStart);
        const std::size_t listText = MarkupRewriting::find(stretch, cListText, 0, MarkupRewriting::Case::Insensitive);
        out.append(in.substr(at, digitsEnd - at));
        out.append(static_cast<std::size_t>(level), u'\t');
        for (std::size_t i = digitsEnd; i < stretchEnd; ++i)
            if (listText == std::u16string_view::npos || i != stretchStart + listText + cListText.size() - 1) out.push_back(in[i]);
        at = next;
    }
    ns::String rewritten(out);
    const ns::String placeholder = u"\u29F3\u29F2\u29F1\u29F0highlight";
    rewritten = rewritten.stringByReplacingOccurrencesOfString_withString(u"\\\\highlight", placeholder);
    rewritten = rewritten.stringByReplacingOccurrencesOfString_withString(u"\\highlight", u"\\cb");
    return rewritten.stringByReplacingOccurrencesOfString_withString(placeholder, u"\\\\highlight");
}
