// PDF data as pages: poppler reads the page boxes; nothing is drawn.
#include "Platform/Web/WebDocument.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

namespace wk {

WebDocumentPtr WebDocument::parsePDF(std::string_view bytes, ns::URLPtr url) {
    if (bytes.size() > cMaximumPageBytes * 8) return nullptr;
    // Broken files are reported by the nil result, not on the console.
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    std::unique_ptr<poppler::document> pdf(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!pdf || pdf->is_locked()) return nullptr;
    auto document = WebDocumentPtr(new WebDocument(Kind::PDF, std::move(url)));
    document->root_ = std::make_shared<DOMNode>();
    document->root_->name = "#document";
    for (int index = 0; index < pdf->pages(); ++index) {
        std::unique_ptr<poppler::page> page(pdf->create_page(index));
        if (!page) continue;
        const poppler::rectf box = page->page_rect(poppler::media_box);
        document->pdfPages_.emplace_back(box.width(), box.height());
    }
    return document;
}

}  // namespace wk
