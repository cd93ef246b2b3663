// PDF data as pages: the page boxes come from the PDF reader module; nothing
// is drawn.
#include "Platform/Web/Document/WebDocument.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Web/Document/PDFPagesModule.hpp"

namespace wk {

WebDocumentPtr WebDocument::parsePDF(std::string_view bytes, ns::URLPtr url) {
    if (bytes.size() > cMaximumPageBytes * 8) return nullptr;
    std::string unavailable;
    std::optional<pdf_detail::PageSizes> pages = pdf_detail::readPDFPageSizes(bytes, unavailable);
    if (!pages) {
        // A broken or locked file is reported by the nil result alone.
        if (!unavailable.empty()) ns::Log(u"cannot read PDF pages: %@", ns::String(unavailable));
        return nullptr;
    }
    auto document = WebDocumentPtr(new WebDocument(Kind::PDF, std::move(url)));
    document->root_ = std::make_shared<DOMNode>();
    document->root_->name = "#document";
    document->pdfPages_ = std::move(*pages);
    return document;
}

}  // namespace wk
