// The PDF page-box reader module over poppler: reads the boxes, draws nothing.
#include "Platform/Web/Document/PDFPages/PDFPageBoxes.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <climits>
#include <memory>

extern "C" int velmora_pdf_page_boxes(const char* bytes, size_t length, VelmoraPDFPageBox page, void* context) {
    if (length > static_cast<size_t>(INT_MAX)) return VELMORA_PDF_UNREADABLE;
    // No exception may leave a C function; a reader that throws has not read the file.
    try {
        // Broken files are reported by the result, not on the console.
        poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
        std::unique_ptr<poppler::document> pdf(poppler::document::load_from_raw_data(bytes, static_cast<int>(length)));
        if (!pdf) return VELMORA_PDF_UNREADABLE;
        if (pdf->is_locked()) return VELMORA_PDF_LOCKED;
        for (int index = 0; index < pdf->pages(); ++index) {
            std::unique_ptr<poppler::page> pdfPage(pdf->create_page(index));
            if (!pdfPage) continue;
            const poppler::rectf box = pdfPage->page_rect(poppler::media_box);
            page(context, box.width(), box.height());
        }
        return VELMORA_PDF_READ;
    } catch (...) {
        return VELMORA_PDF_UNREADABLE;
    }
}
