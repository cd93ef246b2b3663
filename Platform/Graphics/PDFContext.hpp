// PDF documents drawn page by page into a data object: the bytes are
// appended to the data as cairo writes them, and the document is complete
// once the context is closed. Each page starts with a fresh drawing state
// (identity transform, no clip, black fill) in points from the page's
// top-left corner.
//
// Example:
//   auto data = std::make_shared<ns::Data>();
//   ui::GraphicsBeginPDFContextToData(data, ns::Rect{});   // US Letter pages
//   ui::GraphicsBeginPDFPage();
//   ui::GraphicsGetCurrentContext()->fillRect(ui::MakeRect(72, 72, 100, 20));
//   ui::GraphicsEndPDFContext();                           // *data holds the PDF
#pragma once

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Range.hpp"

#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class GraphicsContext;

class PDFContext {
public:
    // The page size of a context opened without bounds: US Letter.
    static constexpr double cDefaultPageWidth = 612;
    static constexpr double cDefaultPageHeight = 792;

    // A document writing into `data`; bounds with no area give US-Letter
    // pages. Nil when data is nil or cairo cannot make the surface.
    static std::unique_ptr<PDFContext> contextWithData_bounds(std::shared_ptr<ns::Data> data, const ns::Rect& bounds);
    ~PDFContext();
    PDFContext(const PDFContext&) = delete;
    PDFContext& operator=(const PDFContext&) = delete;

    ns::Rect bounds() const { return bounds_; }
    // Ends the page being drawn and begins one of the given size (the
    // context's bounds when it has no area).
    void beginPageWithBounds(const ns::Rect& pageBounds);
    // The current page's drawing context; nil before the first page and after close.
    GraphicsContext* pageContext() const { return page_.get(); }
    ns::Integer pageCount() const { return pageCount_; }
    // Ends the last page and finishes the document. NO when cairo reported
    // an error (the data then holds no usable PDF). Later calls do nothing.
    bool close();

private:
    PDFContext(std::shared_ptr<ns::Data> data, const ns::Rect& bounds);

    std::shared_ptr<ns::Data> data_;
    ns::Rect bounds_;
    cairo_surface_t* surface_ = nullptr;
    std::unique_ptr<GraphicsContext> page_;
    ns::Integer pageCount_ = 0;
    bool closed_ = false;
};

// The same as the platform's PDF functions on this thread's context stack:
// begin opens the document (it offers no drawing context before its first
// page), each page call makes its page the current drawing context, end
// closes the document and pops its page.
// NO when the context cannot be made (nothing is pushed then).
bool GraphicsBeginPDFContextToData(std::shared_ptr<ns::Data> data, const ns::Rect& bounds);
void GraphicsBeginPDFPage();
void GraphicsBeginPDFPageWithInfo(const ns::Rect& bounds);
// The bounds of the innermost open PDF document; empty without one.
ns::Rect GraphicsGetPDFContextBounds();
// NO when there is no open document or cairo failed.
bool GraphicsEndPDFContext();

}  // namespace ui
