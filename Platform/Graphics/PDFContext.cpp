// PDF documents on cairo's PDF surface, written through its stream callback.
#include "Platform/Graphics/PDFContext.hpp"
#include "Platform/Graphics/Private/CairoLibrary.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageContext.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <vector>

namespace ui {

using graphics_detail::cairoFunctions;

namespace {

// cairo calls this with each piece of output. `closure` is the bare pointer to the context's data
// object, which data_ keeps alive until the destructor has destroyed the surface.
cairo_status_t appendToData(void* closure, const unsigned char* bytes, unsigned int length) {
    static_cast<ns::Data*>(closure)->appendBytes(bytes, length);
    return CAIRO_STATUS_SUCCESS;
}

// False for NaN sizes too, since every comparison with NaN is false.
bool hasArea(const ns::Rect& rect) { return rect.size.width > 0 && rect.size.height > 0; }

// The open documents of this thread, innermost last, with whether each has
// its page pushed on the context stack.
struct OpenDocument {
    std::unique_ptr<PDFContext> context;
    // Records that the context stack holds a pointer to this document's page, which must be popped
    // before that page is destroyed.
    bool pagePushed = false;
};
std::vector<OpenDocument>& openDocuments() {
    thread_local std::vector<OpenDocument> documents;
    return documents;
}

}  // namespace

PDFContext::PDFContext(std::shared_ptr<ns::Data> data, const ns::Rect& bounds)
    : data_(std::move(data)),
      bounds_(hasArea(bounds) ? bounds : ns::MakeRect(0, 0, cDefaultPageWidth, cDefaultPageHeight)) {}

std::unique_ptr<PDFContext> PDFContext::contextWithData_bounds(std::shared_ptr<ns::Data> data, const ns::Rect& bounds) {
    if (!data) return nullptr;
    std::unique_ptr<PDFContext> context(new PDFContext(std::move(data), bounds));
    context->surface_ = cairoFunctions().cairo_pdf_surface_create_for_stream(appendToData, context->data_.get(),
                                                            context->bounds_.size.width, context->bounds_.size.height);
    // Returning here runs the destructor, which finishes and destroys the failed surface.
    if (cairoFunctions().cairo_surface_status(context->surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
    return context;
}

PDFContext::~PDFContext() {
    close();
    if (surface_) cairoFunctions().cairo_surface_destroy(surface_);
}

void PDFContext::beginPageWithBounds(const ns::Rect& pageBounds) {
    if (closed_) return;
    const ns::Rect bounds = hasArea(pageBounds) ? pageBounds : bounds_;
    // The old page is emitted and its context released before the resize below, because cairo
    // applies a new size only to a page that has no drawing on it yet.
    if (page_) {
        cairoFunctions().cairo_show_page(page_->cairo());
        page_.reset();
    }
    cairoFunctions().cairo_pdf_surface_set_size(surface_, bounds.size.width, bounds.size.height);
    cairo_t* cairo = cairoFunctions().cairo_create(surface_);
    // Moves the rectangle's origin to the page corner: with bounds starting at (100, 50), a point
    // drawn at (100, 50) lands at the top left.
    cairoFunctions().cairo_translate(cairo, -bounds.origin.x, -bounds.origin.y);
    page_ = std::make_unique<GraphicsContext>(cairo);
    cairoFunctions().cairo_destroy(cairo);
    ++pageCount_;
}

bool PDFContext::close() {
    // A repeated call, such as the destructor's, returns true without asking cairo, so the first
    // call's result is the one to check.
    if (closed_) return true;
    closed_ = true;
    if (page_) {
        cairoFunctions().cairo_show_page(page_->cairo());
        page_.reset();
    }
    // Finishing writes the remaining output through appendToData, so the status is read only
    // afterwards.
    cairoFunctions().cairo_surface_finish(surface_);
    return cairoFunctions().cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
}

bool GraphicsBeginPDFContextToData(std::shared_ptr<ns::Data> data, const ns::Rect& bounds) {
    auto context = PDFContext::contextWithData_bounds(std::move(data), bounds);
    if (!context) return false;
    // Nothing goes on the context stack yet; the first page call does that.
    openDocuments().push_back({std::move(context), false});
    return true;
}

void GraphicsBeginPDFPageWithInfo(const ns::Rect& bounds) {
    if (openDocuments().empty()) return;
    auto& document = openDocuments().back();
    // The stack only borrows the page, and beginPageWithBounds destroys it, so it is popped first.
    // Image contexts begun on the page must have ended by then, as GraphicsPopContext does not
    // remove anything beneath them.
    if (document.pagePushed) GraphicsPopContext();
    document.context->beginPageWithBounds(bounds);
    GraphicsPushContext(*document.context->pageContext());
    document.pagePushed = true;
}

// An empty rectangle has no area, so the page takes the document's own bounds.
void GraphicsBeginPDFPage() { GraphicsBeginPDFPageWithInfo(ns::Rect{}); }

ns::Rect GraphicsGetPDFContextBounds() {
    return openDocuments().empty() ? ns::Rect{} : openDocuments().back().context->bounds();
}

bool GraphicsEndPDFContext() {
    if (openDocuments().empty()) return false;
    // Taken off the list first, which makes an enclosing document current again. The page is then
    // popped before close() destroys it, and the document itself is freed on return.
    OpenDocument document = std::move(openDocuments().back());
    openDocuments().pop_back();
    if (document.pagePushed) GraphicsPopContext();
    return document.context->close();
}

}  // namespace ui
